// TEMPORARY: empty definitions of engine components whose real implementations are written in
// other branches (physics, navigation, animation, audio, input). They exist only so that the
// scene-file tests link on this branch; delete this whole file when those branches are merged.
// Nothing here behaves: setters store their value, every hook does nothing.

#include "engine/placeholders_for_scenefiles.h"

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace lh {

Collider::~Collider() = default;
void Collider::OnEnable() {}
void Collider::OnDisable() {}
void Collider::OnDestroy() {}

Rigidbody::~Rigidbody() = default;
void Rigidbody::SetKinematic(bool kinematic) {
  kinematic_ = kinematic;
}
void Rigidbody::OnEnable() {}
void Rigidbody::OnDisable() {}
void Rigidbody::OnDestroy() {}

NavAgent::~NavAgent() = default;
void NavAgent::SetSpeed(float speed) {
  speed_ = speed;
}
void NavAgent::OnEnable() {}
void NavAgent::OnDisable() {}

void AnimationController::Awake() {}

void AudioSource::Start() {}
void AudioSource::OnDisable() {}

void RigidbodyFirstPersonController::Update() {}

}  // namespace lh
