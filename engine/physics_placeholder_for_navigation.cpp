// TEMPORARY, for the navigation branch only: the collider and rigid-body members are written on the
// physics branch. The navigation system reads only the colliders' public fields, but its code
// and tests need these classes to link. Delete this file when the physics branch is merged (its
// definitions replace these; a duplicate-symbol error at link time means this file is still here).

#include "platform/physics.h"

namespace lh {

struct Collider::Impl {};
Collider::Collider() = default;
Collider::~Collider() = default;
void Collider::OnEnable() {}
void Collider::OnDisable() {}
void Collider::OnDestroy() {}
void Collider::MarkShapeChanged() {}
void Collider::SetEngineData(std::unique_ptr<Impl> impl) {
  impl_ = std::move(impl);
}

struct Rigidbody::Impl {};
Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;
void Rigidbody::OnEnable() {}
void Rigidbody::OnDisable() {}
void Rigidbody::OnDestroy() {}
void Rigidbody::SetKinematic(bool kinematic) {
  kinematic_ = kinematic;
}
void Rigidbody::SetEngineData(std::unique_ptr<Impl> impl) {
  impl_ = std::move(impl);
}

}  // namespace lh
