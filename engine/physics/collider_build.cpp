/*
 * Builds the Bullet side of each collider and takes it down again. Build first detaches what was
 * there, makes and checks a new shape, then gives the collider one of three roles: a trigger with
 * its own object, a part of its Rigidbody's shape, or static geometry. A part has no object of its
 * own; it is listed on its owner, and RelativeFrame tells where it sits in the body. Detach reads
 * the role to know which of these ties to undo, so the role is cleared last.
 */
#include "engine/physics/physics_core.h"

namespace lh {

using namespace physics_detail;

namespace {

const char* KindName(const Collider& c) {
  switch (c.Shape()) {
    case ColliderShape::kBox:
      return "BoxCollider";
    case ColliderShape::kSphere:
      return "SphereCollider";
    case ColliderShape::kCapsule:
      return "CapsuleCollider";
    case ColliderShape::kMesh:
      return "MeshCollider";
  }
  return "Collider";
}

}  // namespace

void PhysicsWorld::Core::Complain(const Collider& c, const std::string& what) {
  log_.Write(std::string("Physics: ") + KindName(c) + " on \"" + c.Object().Path() + "\" " + what +
             "; it takes no part in collisions");
}

// Sets `d.shape` and returns true. On bad dimensions it logs the reason and returns false with no
// shape set.
bool PhysicsWorld::Core::MakeShape(const Collider& c, Collider::Impl& d) {
  if (!Finite(c.center)) {
    Complain(c, "has a center that is not a number " + Text(c.center));
    return false;
  }
  switch (c.Shape()) {
    case ColliderShape::kBox: {
      const Vec3 size = static_cast<const BoxCollider&>(c).size;
      // Zero is allowed here, unlike a sphere's radius, so a box may be flat.
      if (!Finite(size) || size.x < 0 || size.y < 0 || size.z < 0) {
        Complain(c, "has an invalid size " + Text(size));
        return false;
      }
      // Bullet wants half extents: a size of (2, 1, 4) becomes (1, 0.5, 2).
      d.shape = std::make_unique<btBoxShape>(ToBt(size * 0.5f));
      return true;
    }
    case ColliderShape::kSphere: {
      const float r = static_cast<const SphereCollider&>(c).radius;
      if (!Finite(r) || r <= 0) {
        Complain(c, "has an invalid radius " + FormatFloat(r));
        return false;
      }
      d.shape = std::make_unique<btSphereShape>(r);
      return true;
    }
    case ColliderShape::kCapsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      // Height is tip to tip, while Bullet wants only the straight part between the caps: radius
      // 0.5 and height 2 give 1, and height 0.6 gives max(0, -0.4) = 0.
      const float r = cap.radius, h = cap.Height();
      if (!Finite(r) || r <= 0 || !Finite(h) || h < 0) {
        Complain(c, "has an invalid radius " + FormatFloat(r) + " or height " + FormatFloat(h));
        return false;
      }
      // Heights below two radii make a sphere.
      d.shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
      return true;
    }
    case ColliderShape::kMesh:
      return MakeMesh(static_cast<const MeshCollider&>(c), d);
  }
  return false;
}

// Every index and vertex is checked first, since Bullet follows them without checks. With no
// vertices even index 0 is refused.
bool PhysicsWorld::Core::MakeMesh(const MeshCollider& m, Collider::Impl& d) {
  if (m.indices.empty() || m.indices.size() % 3 != 0) {
    Complain(m, "has " + std::to_string(m.indices.size()) +
                    " indices, which is not a whole number of triangles");
    return false;
  }
  const int count = static_cast<int>(m.vertices.size());
  for (std::size_t i = 0; i < m.indices.size(); ++i)
    if (m.indices[i] < 0 || m.indices[i] >= count) {
      Complain(m, "has index " + std::to_string(m.indices[i]) + " at position " +
                      std::to_string(i) + ", outside its " + std::to_string(count) + " vertices");
      return false;
    }
  for (std::size_t i = 0; i < m.vertices.size(); ++i)
    if (!Finite(m.vertices[i])) {
      Complain(m, "has vertex " + std::to_string(i) + " that is not a number");
      return false;
    }
  // Bullet's index-vertex array keeps pointers to this data and copies nothing, so the collider
  // holds its own copy, which must stay unresized while the shape lives.
  d.meshIndices = m.indices;
  d.meshVertices.reserve(m.vertices.size() * 3);
  for (const Vec3& v : m.vertices) d.meshVertices.insert(d.meshVertices.end(), {v.x, v.y, v.z});
  d.mesh = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(d.meshIndices.size() / 3), d.meshIndices.data(),
      static_cast<int>(3 * sizeof(int)), count, d.meshVertices.data(),
      static_cast<int>(3 * sizeof(btScalar)));
  // The constructor builds its bounding tree from the arrays at once, so they must be filled by
  // now; `true` asks for compressed bounds.
  d.shape = std::make_unique<btBvhTriangleMeshShape>(d.mesh.get(), true);
  return true;
}

// The shape's frame as seen from the body. Without rotation, a body at x = 2 and a collider at x =
// 5 with center x = 1 give x = 4. It reads the center stored by Build, not the component's live
// one.
btTransform PhysicsWorld::Core::RelativeFrame(const Collider& c, const Rigidbody& rb) {
  const btTransform center = Translation(c.EngineData()->center);
  if (&c.Object() == &rb.Object()) return center;
  return ToBt(WorldPose(rb.Object())).inverse() * ToBt(WorldPose(c.Object())) * center;
}

void PhysicsWorld::Core::Build(Collider& c) {
  Collider::Impl& d = *c.EngineData();
  Detach(c, true);
  // After a failure the collider stays as Detach left it: no role and out of the world.
  if (!MakeShape(c, d)) return;
  d.center = c.center;
  Rigidbody* owner = FindOwner(c);
  if (c.isTrigger) {
    d.role = ColliderRole::kTrigger;
    d.owner = owner;
    // The owner only lists the trigger; its shape and mass are untouched, so it need not leave the
    // world.
    if (owner) owner->EngineData()->triggers.push_back(&c);
    d.object = std::make_unique<btCollisionObject>();
    d.object->setCollisionShape(d.shape.get());
    d.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
    d.object->setUserPointer(&c);
    d.object->setUserIndex(kTagTrigger);
    d.placed = WorldPose(c.Object());
    d.object->setWorldTransform(ToBt(d.placed) * Translation(d.center));
    world_->addCollisionObject(d.object.get(), owner ? kGroupBodyTrigger : kGroupTrigger,
                               owner ? kMaskBodyTrigger : kMaskTrigger);
    d.placedOnce = false;  // the next step places it and keeps it awake for that step
    triggers_.push_back(&c);
    d.inWorld = true;
    return;
  }
  if (owner && c.Shape() != ColliderShape::kMesh) {
    d.role = ColliderRole::kBodyPart;
    d.owner = owner;
    // The body leaves the world before its list of parts changes, and Rebuild is what adds it
    // again with the new shape.
    TakeOut(*owner);
    owner->EngineData()->parts.push_back(&c);
    MarkDirty(*owner);
    d.inWorld = true;
    return;
  }
  // Bullet's triangle mesh shape is for static geometry only. `d.owner` stays null here, so a
  // later Detach leaves the Rigidbody alone.
  if (owner)
    log_.Write("Physics: MeshCollider on \"" + c.Object().Path() +
               "\" is static geometry; it does not move with the Rigidbody on \"" +
               owner->Object().Path() + "\"");
  d.role = ColliderRole::kStatic;
  d.object = std::make_unique<btCollisionObject>();
  d.object->setCollisionShape(d.shape.get());
  d.object->setUserPointer(&c);
  d.object->setUserIndex(kTagCollider);
  d.object->setWorldTransform(ToBt(WorldPose(c.Object())) * Translation(d.center));
  world_->addCollisionObject(d.object.get(), kGroupStatic, kMaskStatic);
  d.object->setActivationState(ISLAND_SLEEPING);  // static geometry never moves
  d.inWorld = true;
  // Bodies asleep where the new geometry appears would not otherwise notice it.
  btVector3 lo, hi;
  d.object->getCollisionShape()->getAabb(d.object->getWorldTransform(), lo, hi);
  WakeTouching(lo, hi);
}

// Works on a collider that was never built too, as each step checks what exists. With `wake`
// false, nothing around removed static geometry is woken.
void PhysicsWorld::Core::Detach(Collider& c, bool wake) {
  Collider::Impl& d = *c.EngineData();
  if (d.object) {
    // The bounds are taken while the object still exists, but used only after it has left the
    // world.
    btVector3 lo, hi;
    d.object->getCollisionShape()->getAabb(d.object->getWorldTransform(), lo, hi);
    world_->removeCollisionObject(d.object.get());
    d.object.reset();
    if (d.role == ColliderRole::kTrigger) Erase(triggers_, &c);
    if (wake && d.role == ColliderRole::kStatic) WakeTouching(lo, hi);
  }
  if (d.owner) {
    Rigidbody::Impl& od = *d.owner->EngineData();
    if (d.role == ColliderRole::kTrigger) {
      Erase(od.triggers, &c);
    } else {
      TakeOut(*d.owner);  // before the shape it holds goes
      Erase(od.parts, &c);
      MarkDirty(*d.owner);
    }
    d.owner = nullptr;
  }
  // Freed from the user down to the data: the shape points to the mesh, and the mesh to the two
  // arrays.
  d.shape.reset();
  d.mesh.reset();
  d.meshVertices.clear();
  d.meshIndices.clear();
  d.role = ColliderRole::kNone;
  d.inWorld = false;
}

}  // namespace lh
