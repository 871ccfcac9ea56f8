// The physics component types a scene file may name, with their fields: colliders and bodies.

#include "engine/physics/physics_world.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace lh {

namespace {

// The fields every collider shape shares.
template <class T>
TypeBuilder<T> AddCollider(Registry& registry, const char* name) {
  // The pointers are to members of Collider itself, so the same four fields serve each shape
  // derived from it.
  TypeBuilder<T> type = registry.Add<T>(name);
  type.Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center)
      .Field("navigationStatic", &Collider::navigationStatic)
      .Field("navigationWalkable", &Collider::navigationWalkable);
  // Handing back the builder lets the caller chain the shape's own fields onto the shared ones.
  return type;
}

}  // namespace

void RegisterPhysicsTypes(Registry& registry) {
  AddCollider<BoxCollider>(registry, "BoxCollider").Field("size", &BoxCollider::size);
  AddCollider<SphereCollider>(registry, "SphereCollider").Field("radius", &SphereCollider::radius);
  AddCollider<CapsuleCollider>(registry, "CapsuleCollider")
      .Field("radius", &CapsuleCollider::radius)
      .Property("height", &CapsuleCollider::InitHeight);
  AddCollider<MeshCollider>(registry, "MeshCollider")
      .Field("vertices", &MeshCollider::vertices)
      .Field("indices", &MeshCollider::indices);
  // isKinematic goes through SetKinematic so that a live body is marked for rebuilding. The other
  // three are plain writes: BeforeStep compares them with the values a dynamic body was last given
  // and applies any difference.
  registry.Add<Rigidbody>("Rigidbody")
      .Field("mass", &Rigidbody::mass)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("freezeRotation", &Rigidbody::freezeRotation)
      .Property("isKinematic", &Rigidbody::SetKinematic);
}

}  // namespace lh
