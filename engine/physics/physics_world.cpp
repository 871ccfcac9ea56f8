#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/capsule_box_collision.h"
#include "engine/physics/physics_overlap.h"
#include "engine/physics/physics_ray.h"
#include "platform/text.h"

namespace lh {
namespace {

// Collision groups, and what each may touch. Static geometry never meets static geometry or
// kinematic bodies; triggers meet only bodies and the triggers that bodies carry (so a trigger
// volume in a wall runs no narrow phase against it).
constexpr int kGroupStatic = 1 << 0;
constexpr int kGroupDynamic = 1 << 1;
constexpr int kGroupKinematic = 1 << 2;
constexpr int kGroupTrigger = 1 << 3;      // a trigger that belongs to no body
constexpr int kGroupBodyTrigger = 1 << 4;  // a trigger that belongs to a body
constexpr int kMaskStatic = kGroupDynamic;
constexpr int kMaskDynamic =
    kGroupStatic | kGroupDynamic | kGroupKinematic | kGroupTrigger | kGroupBodyTrigger;
constexpr int kMaskKinematic = kGroupDynamic | kGroupTrigger | kGroupBodyTrigger;
constexpr int kMaskTrigger = kGroupDynamic | kGroupKinematic | kGroupBodyTrigger;
constexpr int kMaskBodyTrigger =
    kGroupDynamic | kGroupKinematic | kGroupTrigger | kGroupBodyTrigger;
constexpr int kRayMask = kGroupStatic | kGroupDynamic | kGroupKinematic;

// What a Bullet object stands for (its user index). The user pointer is the Collider of a static
// collider or trigger, and the Rigidbody of a body.
constexpr int kTagCollider = 1;
constexpr int kTagTrigger = 2;
constexpr int kTagBody = 3;

constexpr float kMaxRayDistance = 1.0e4f;
constexpr float kWakeMargin = 0.05f;

struct Pose {
  Vec3 p{};
  Quat q{};
  bool operator==(const Pose&) const = default;
};

// The object's pose in the world, composed up the parent chain.
Pose WorldPose(const SceneObject& o) {
  Pose pose{o.LocalPosition(), o.LocalRotation()};
  for (const SceneObject* a = o.Parent(); a; a = a->Parent()) {
    pose.p = a->LocalPosition() + a->LocalRotation() * pose.p;
    pose.q = a->LocalRotation() * pose.q;
  }
  pose.q = pose.q.Normalized();
  return pose;
}

btVector3 ToBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btTransform ToBt(const Pose& pose) {
  return btTransform(btQuaternion(pose.q.x, pose.q.y, pose.q.z, pose.q.w), ToBt(pose.p));
}
Pose FromBt(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return {FromBt(t.getOrigin()), Quat{q.x(), q.y(), q.z(), q.w()}.Normalized()};
}
btTransform Translation(const Vec3& v) {
  return btTransform(btQuaternion::getIdentity(), ToBt(v));
}

bool Finite(float f) {
  return std::isfinite(f);
}
bool Finite(const Vec3& v) {
  return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

std::string Text(const Vec3& v) {
  return "(" + FormatFloat(v.x) + ", " + FormatFloat(v.y) + ", " + FormatFloat(v.z) + ")";
}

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

template <class T>
void Erase(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

bool Overlap(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin,
             const btVector3& bMax) {
  return aMin.x() <= bMax.x() && aMax.x() >= bMin.x() && aMin.y() <= bMax.y() &&
         aMax.y() >= bMin.y() && aMin.z() <= bMax.z() && aMax.z() >= bMin.z();
}

enum class Contact { kEnter, kStay, kExit };

// Bullet's working arrays only ever grow; they are sized up front for a house (a few hundred
// contact pairs among a few dozen bodies), so that play never stops to allocate.
constexpr int kReservedPairs = 1024;
constexpr int kReservedManifolds = 512;
constexpr int kReservedBodies = 256;
constexpr int kReservedContacts = 1024;

// Trigger pairs need no contact points, only whether they overlap: the dispatcher hands them to
// the world (`TriggerNear`, after the world's class), which tests them without Bullet's contact
// algorithms (a trigger volume around a body is a deep penetration, the costliest case).
void TriggerAwareNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info);

class Dispatcher final : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, PhysicsWorld::Core& core)
      : btCollisionDispatcher(config), core_(core) {
    m_manifoldsPtr.reserve(kReservedManifolds);
    setNearCallback(TriggerAwareNearCallback);
  }
  PhysicsWorld::Core& Owner() const { return core_; }

 private:
  PhysicsWorld::Core& core_;
};

class Solver final : public btSequentialImpulseConstraintSolver {
 public:
  Solver() {
    m_tmpSolverBodyPool.reserve(kReservedBodies);
    m_tmpSolverContactConstraintPool.reserve(kReservedContacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * kReservedContacts);
    m_orderTmpConstraintPool.reserve(kReservedContacts);
    m_orderFrictionConstraintPool.reserve(2 * kReservedContacts);
  }
};

// The pair cache's hash table grows with its pair array, so it is grown the public way: by
// adding pairs of stand-in proxies and taking them out again.
void ReservePairs(btHashedOverlappingPairCache& cache) {
  std::vector<btBroadphaseProxy> proxies(2 * kReservedPairs);
  for (std::size_t i = 0; i < proxies.size(); ++i) {
    proxies[i].m_uniqueId = static_cast<int>(i) + 1;
    proxies[i].m_collisionFilterGroup = -1;
    proxies[i].m_collisionFilterMask = -1;
  }
  for (std::size_t i = 0; i < proxies.size(); i += 2)
    cache.addOverlappingPair(&proxies[i], &proxies[i + 1]);
  for (std::size_t i = proxies.size(); i > 0; i -= 2)
    cache.removeOverlappingPair(&proxies[i - 2], &proxies[i - 1], nullptr);
}

}  // namespace

// ---- engine data of the components ----

enum class ColliderRole { kNone, kStatic, kTrigger, kBodyPart };

struct Collider::Impl {
  PhysicsWorld::Core* core = nullptr;  // set while live
  bool live = false;                   // between OnEnable and OnDisable
  bool dirty = false;                  // waiting to be (re)built
  bool inWorld = false;                // its shape takes part in the world
  std::uint32_t serial = 0;            // new each time it goes live; orders trigger pairs
  ColliderRole role = ColliderRole::kNone;
  Rigidbody* owner = nullptr;  // the body whose shape holds it, or that a trigger belongs to
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btCollisionObject> object;     // static collider or trigger
  btTransform rel = btTransform::getIdentity();  // body part: its frame in the body's object
  Vec3 center{};                                 // as built
  Pose placed{};                                 // trigger: the object pose it follows
  std::uint64_t poseStamp = ~std::uint64_t{0};   // trigger: the object's stamp at `placed`
  bool placedOnce = false;
  bool awake = false;  // trigger kept awake for the step after it moved
};

struct Rigidbody::Impl {
  PhysicsWorld::Core* core = nullptr;
  bool live = false;
  bool dirty = false;
  bool inWorld = false;
  bool kinematic = false;  // the mode it was built in
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::vector<Collider*> parts;     // its solid colliders; with several, child i of the compound
  std::vector<Collider*> triggers;  // the triggers that belong to it
  btTransform offset = btTransform::getIdentity();  // the Bullet body's frame in its object
  Pose last{};                                      // the object's pose as last seen or written
  std::uint64_t poseStamp = ~std::uint64_t{0};      // the object's pose stamp when last seen
  int stillSteps = 0;                               // kinematic: steps since it last moved
  bool wasActive = false;                           // dynamic: awake when the step began
  float mass = 1;
  bool gravity = true;
  bool freeze = false;
  Vec3 pendingVelocity{};  // asked for while there was no dynamic body
  bool keptVelocity = false;
  btVector3 keptLinear{0, 0, 0};
  btVector3 keptAngular{0, 0, 0};
};

// ---- the world ----

class PhysicsWorld::Core {
 public:
  explicit Core(Log& log) : log_(log) {
    pairs_.reserve(64);
    nextPairs_.reserve(64);
    events_.reserve(64);
    MakeWorld();
  }
  ~Core() {
    DetachAll();
    DestroyWorld();
  }
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  btDiscreteDynamicsWorld& World() { return *world_; }
  const btVector3& GravityVector() const { return gravity_; }

  // ---- components ----

  void Live(Collider& c) {
    if (!c.EngineData()) c.SetEngineData(std::make_unique<Collider::Impl>());
    Collider::Impl& d = *c.EngineData();
    if (d.live) return;
    d.core = this;
    d.live = true;
    d.serial = ++serials_;
    colliders_.push_back(&c);
    MarkDirty(c);
  }

  // The collider leaves the world; with `notify`, its trigger contacts end with OnTriggerExit.
  void Gone(Collider& c, bool notify) {
    Collider::Impl& d = *c.EngineData();
    if (!d.live) return;
    SceneObject* body = d.owner ? &d.owner->Object() : nullptr;
    d.live = false;
    Erase(colliders_, &c);
    if (d.dirty) Erase(dirtyColliders_, &c);
    d.dirty = false;
    Detach(c, true);
    d.core = nullptr;

    std::vector<Pair> ended;
    const auto involves = [&](const Pair& p) { return p.a == &c || p.b == &c; };
    for (const Pair& p : pairs_)
      if (involves(p)) ended.push_back(p);
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), involves), pairs_.end());
    if (!notify) return;
    for (const Pair& p : ended) {
      SceneObject* bodyA = p.a == &c ? body : BodyObject(*p.a);
      SceneObject* bodyB = p.b == &c ? body : BodyObject(*p.b);
      Deliver(*p.a, bodyA, *p.b, bodyB, Contact::kExit, true);
    }
  }

  void ShapeChanged(Collider& c) {
    if (c.EngineData() && c.EngineData()->live) MarkDirty(c);
  }

  void Live(Rigidbody& rb) {
    if (!rb.EngineData()) rb.SetEngineData(std::make_unique<Rigidbody::Impl>());
    Rigidbody::Impl& d = *rb.EngineData();
    if (d.live) return;
    d.core = this;
    d.live = true;
    bodies_.push_back(&rb);
    MarkDirty(rb);
    // Colliders below it that went live earlier now belong to it.
    std::vector<Collider*> below;
    rb.Object().GetComponentsInChildren(below);
    for (Collider* c : below)
      if (c->EngineData() && c->EngineData()->live) MarkDirty(*c);
  }

  void Gone(Rigidbody& rb) {
    Rigidbody::Impl& d = *rb.EngineData();
    if (!d.live) return;
    d.live = false;
    Erase(bodies_, &rb);
    if (d.dirty) Erase(dirtyBodies_, &rb);
    d.dirty = false;
    if (d.inWorld) {
      btVector3 lo, hi;
      d.body->getAabb(lo, hi);
      world_->removeRigidBody(d.body.get());
      d.inWorld = false;
      WakeTouching(lo, hi);
    }
    // Its colliders fall back to another body or become static.
    for (Collider* c : d.parts) {
      c->EngineData()->owner = nullptr;
      c->EngineData()->inWorld = false;
      MarkDirty(*c);
    }
    for (Collider* c : d.triggers) {
      c->EngineData()->owner = nullptr;
      MarkDirty(*c);
    }
    d.parts.clear();
    d.triggers.clear();
    d.body.reset();
    d.compound.reset();
    d.keptVelocity = false;
    d.core = nullptr;
  }

  void ModeChanged(Rigidbody& rb) {
    if (rb.EngineData() && rb.EngineData()->live) MarkDirty(rb);
  }

  // ---- stepping ----

  // Builds what went live or changed since the last step or query.
  void Flush() {
    if (dirtyColliders_.empty() && dirtyBodies_.empty()) return;
    for (std::size_t i = 0; i < dirtyColliders_.size(); ++i) {
      Collider& c = *dirtyColliders_[i];
      c.EngineData()->dirty = false;
      if (c.EngineData()->live) Build(c);
    }
    dirtyColliders_.clear();
    for (std::size_t i = 0; i < dirtyBodies_.size(); ++i) {
      Rigidbody& rb = *dirtyBodies_[i];
      rb.EngineData()->dirty = false;
      if (rb.EngineData()->live) Rebuild(rb);
    }
    dirtyBodies_.clear();
  }

  void Step(double dt) {
    Flush();
    BeforeStep();
    nextPairs_.clear();  // the step's trigger overlaps are gathered while Bullet steps
    world_->stepSimulation(static_cast<btScalar>(dt), 0);
    AfterStep();
    ReportTriggers();
  }

  // Forgets everything without notifications (the scene is ending) and starts a fresh world, so
  // that the next scene runs exactly as it would in a new runtime.
  void Reset() {
    DetachAll();
    DestroyWorld();
    MakeWorld();
  }

 private:
  struct Pair {
    std::uint64_t key;
    Collider* a;  // the side that went live first
    Collider* b;
  };
  struct Event {
    Contact kind;
    Pair pair;
    std::uint32_t serialA, serialB;
  };

  void MakeWorld() {
    // Bullet's pools of contact manifolds and pair algorithms are sized for a house (its own
    // defaults hold 4 096 of each, several megabytes that Bullet clears at every scene start).
    btDefaultCollisionConstructionInfo sizes;
    sizes.m_defaultMaxPersistentManifoldPoolSize = kReservedManifolds;
    sizes.m_defaultMaxCollisionAlgorithmPoolSize = kReservedPairs;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(sizes);
    dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
    RegisterCapsuleBox(*dispatcher_, capsuleBox_, boxCapsule_);
    pairCache_ = std::make_unique<btHashedOverlappingPairCache>();
    ReservePairs(*pairCache_);
    broadphase_ = std::make_unique<btDbvtBroadphase>(pairCache_.get());
    solver_ = std::make_unique<Solver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get());
    world_->setGravity(gravity_);
    // Only objects that are awake get their bounds refreshed; static geometry sleeps.
    world_->setForceUpdateAllAabbs(false);
  }

  void DestroyWorld() {
    world_.reset();
    solver_.reset();
    broadphase_.reset();
    pairCache_.reset();
    dispatcher_.reset();
    config_.reset();
  }

  // Takes every object out of the world; the components keep their data but are no longer live.
  void DetachAll() {
    for (Rigidbody* rb : bodies_) {
      Rigidbody::Impl& d = *rb->EngineData();
      if (d.inWorld) world_->removeRigidBody(d.body.get());
      d = Rigidbody::Impl{};
    }
    for (Collider* c : colliders_) {
      Collider::Impl& d = *c->EngineData();
      if (d.object) world_->removeCollisionObject(d.object.get());
      d = Collider::Impl{};
    }
    bodies_.clear();
    colliders_.clear();
    triggers_.clear();
    dirtyBodies_.clear();
    dirtyColliders_.clear();
    pairs_.clear();
    nextPairs_.clear();
    events_.clear();
  }

  void MarkDirty(Collider& c) {
    if (c.EngineData()->dirty) return;
    c.EngineData()->dirty = true;
    dirtyColliders_.push_back(&c);
  }
  void MarkDirty(Rigidbody& rb) {
    if (rb.EngineData()->dirty) return;
    rb.EngineData()->dirty = true;
    dirtyBodies_.push_back(&rb);
  }

  static Rigidbody* FindOwner(const Collider& c) {
    for (const SceneObject* o = &c.Object(); o; o = o->Parent())
      for (const auto& comp : o->Components())
        if (auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            rb && rb->EngineData() && rb->EngineData()->live)
          return rb;
    return nullptr;
  }

  static SceneObject* BodyObject(const Collider& c) {
    const Rigidbody* owner = c.EngineData()->owner;
    return owner ? &owner->Object() : nullptr;
  }

  void Complain(const Collider& c, const std::string& what) {
    log_.Write(std::string("Physics: ") + KindName(c) + " on \"" + c.Object().Path() + "\" " +
               what + "; it takes no part in collisions");
  }

  // Makes the collider's Bullet shape from its fields; false (and a log line) when they are bad.
  bool MakeShape(const Collider& c, Collider::Impl& d) {
    if (!Finite(c.center)) {
      Complain(c, "has a center that is not a number " + Text(c.center));
      return false;
    }
    switch (c.Shape()) {
      case ColliderShape::kBox: {
        const Vec3 size = static_cast<const BoxCollider&>(c).size;
        if (!Finite(size) || size.x < 0 || size.y < 0 || size.z < 0) {
          Complain(c, "has an invalid size " + Text(size));
          return false;
        }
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

  bool MakeMesh(const MeshCollider& m, Collider::Impl& d) {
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
    d.meshIndices = m.indices;
    d.meshVertices.reserve(m.vertices.size() * 3);
    for (const Vec3& v : m.vertices) d.meshVertices.insert(d.meshVertices.end(), {v.x, v.y, v.z});
    d.mesh = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(d.meshIndices.size() / 3), d.meshIndices.data(),
        static_cast<int>(3 * sizeof(int)), count, d.meshVertices.data(),
        static_cast<int>(3 * sizeof(btScalar)));
    d.shape = std::make_unique<btBvhTriangleMeshShape>(d.mesh.get(), true);
    return true;
  }

  // The collider's frame (its object's pose and its center) in the frame of the body's object.
  static btTransform RelativeFrame(const Collider& c, const Rigidbody& rb) {
    const btTransform center = Translation(c.EngineData()->center);
    if (&c.Object() == &rb.Object()) return center;
    return ToBt(WorldPose(rb.Object())).inverse() * ToBt(WorldPose(c.Object())) * center;
  }

  // (Re)places a live collider: as a trigger volume, a part of its body, or static geometry.
  void Build(Collider& c) {
    Collider::Impl& d = *c.EngineData();
    Detach(c, true);
    if (!MakeShape(c, d)) return;
    d.center = c.center;
    Rigidbody* owner = FindOwner(c);
    if (c.isTrigger) {
      d.role = ColliderRole::kTrigger;
      d.owner = owner;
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
      TakeOut(*owner);
      owner->EngineData()->parts.push_back(&c);
      MarkDirty(*owner);
      d.inWorld = true;
      return;
    }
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
    btVector3 lo, hi;
    d.object->getCollisionShape()->getAabb(d.object->getWorldTransform(), lo, hi);
    WakeTouching(lo, hi);
  }

  // Takes the collider's shape out of the world and frees it.
  void Detach(Collider& c, bool wake) {
    Collider::Impl& d = *c.EngineData();
    if (d.object) {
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
    d.shape.reset();
    d.mesh.reset();
    d.meshVertices.clear();
    d.meshIndices.clear();
    d.role = ColliderRole::kNone;
    d.inWorld = false;
  }

  // Takes a body out of the world until its rebuild, keeping its motion.
  void TakeOut(Rigidbody& rb) {
    Rigidbody::Impl& d = *rb.EngineData();
    if (!d.inWorld) return;
    if (!d.kinematic) {
      d.keptVelocity = true;
      d.keptLinear = d.body->getLinearVelocity();
      d.keptAngular = d.body->getAngularVelocity();
    }
    world_->removeRigidBody(d.body.get());
    d.inWorld = false;
  }

  float ValidMass(const Rigidbody& rb) {
    if (Finite(rb.mass) && rb.mass > 0) return rb.mass;
    log_.Write("Physics: Rigidbody on \"" + rb.Object().Path() + "\" has mass " +
               FormatFloat(rb.mass) + "; it is simulated with mass 1");
    return 1;
  }

  void ApplyMassAndGravity(Rigidbody& rb, btCollisionShape& shape, bool hasShape) {
    Rigidbody::Impl& d = *rb.EngineData();
    btRigidBody& body = *d.body;
    if (d.kinematic) {
      body.setMassProps(0, btVector3(0, 0, 0));  // marks it static-or-kinematic for the solver
      body.setGravity(btVector3(0, 0, 0));
    } else {
      const float mass = ValidMass(rb);
      btVector3 inertia(0, 0, 0);
      if (hasShape) shape.calculateLocalInertia(mass, inertia);
      body.setMassProps(mass, inertia);
      body.setGravity(rb.useGravity ? gravity_ : btVector3(0, 0, 0));
    }
    body.updateInertiaTensor();
    body.setAngularFactor(rb.freezeRotation ? btScalar(0) : btScalar(1));
    d.mass = rb.mass;
    d.gravity = rb.useGravity;
    d.freeze = rb.freezeRotation;
  }

  // (Re)builds a live body from its parts and puts it in the world at its object's pose.
  void Rebuild(Rigidbody& rb) {
    Rigidbody::Impl& d = *rb.EngineData();
    TakeOut(rb);
    d.compound.reset();
    btCollisionShape* shape = nullptr;
    if (d.parts.empty()) {
      if (!d.empty) d.empty = std::make_unique<btEmptyShape>();
      shape = d.empty.get();
      d.offset = btTransform::getIdentity();
    } else if (d.parts.size() == 1) {
      Collider::Impl& cd = *d.parts[0]->EngineData();
      cd.rel = RelativeFrame(*d.parts[0], rb);
      d.offset = cd.rel;  // the body is the shape: its frame is the collider's
      shape = cd.shape.get();
    } else {
      d.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(d.parts.size()));
      for (Collider* c : d.parts) {
        Collider::Impl& cd = *c->EngineData();
        cd.rel = RelativeFrame(*c, rb);
        d.compound->addChildShape(cd.rel, cd.shape.get());
      }
      d.offset = btTransform::getIdentity();
      shape = d.compound.get();
    }

    const bool wasKinematic = d.kinematic;
    d.kinematic = rb.IsKinematic();
    if (!d.body) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape);
      d.body = std::make_unique<btRigidBody>(info);
      d.body->setUserPointer(&rb);
      d.body->setUserIndex(kTagBody);
      d.body->setFlags(d.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    } else {
      d.body->setCollisionShape(shape);
    }
    int flags = d.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (d.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    d.body->setCollisionFlags(flags);
    ApplyMassAndGravity(rb, *shape, !d.parts.empty());

    d.last = WorldPose(rb.Object());
    const btTransform t = ToBt(d.last) * d.offset;
    d.body->setWorldTransform(t);
    d.body->setInterpolationWorldTransform(t);
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    if (!d.kinematic) {
      if (d.keptVelocity && !wasKinematic) {
        linear = d.keptLinear;
        angular = d.keptAngular;
      } else {
        linear = ToBt(d.pendingVelocity);
      }
    }
    d.keptVelocity = false;
    d.pendingVelocity = {};
    d.body->setLinearVelocity(linear);
    d.body->setAngularVelocity(angular);
    d.body->setInterpolationLinearVelocity(linear);
    d.body->setInterpolationAngularVelocity(angular);
    d.body->clearForces();
    world_->addRigidBody(d.body.get(), d.kinematic ? kGroupKinematic : kGroupDynamic,
                         d.kinematic ? kMaskKinematic : kMaskDynamic);
    d.body->forceActivationState(ACTIVE_TAG);
    d.body->activate(true);
    d.stillSteps = 0;
    d.inWorld = true;
  }

  // Wakes the dynamic bodies whose bounds touch these (something under or beside them changed).
  void WakeTouching(btVector3 lo, btVector3 hi) {
    const btVector3 margin(kWakeMargin, kWakeMargin, kWakeMargin);
    lo -= margin;
    hi += margin;
    for (Rigidbody* rb : bodies_) {
      Rigidbody::Impl& d = *rb->EngineData();
      if (!d.inWorld || d.kinematic || d.body->isActive()) continue;
      btVector3 blo, bhi;
      d.body->getAabb(blo, bhi);
      if (Overlap(lo, hi, blo, bhi)) d.body->activate(true);
    }
  }

  void BeforeStep() {
    for (Rigidbody* rb : bodies_) {
      Rigidbody::Impl& d = *rb->EngineData();
      if (!d.inWorld) continue;
      // The world pose is worked out again only when the object's stamp says it may differ.
      const std::uint64_t stamp = rb->Object().PoseStamp();
      Pose pose = d.last;
      if (stamp != d.poseStamp) {
        d.poseStamp = stamp;
        pose = WorldPose(rb->Object());
      }
      const bool moved = !(pose == d.last);
      if (d.kinematic) {
        // A kinematic body follows its object; Bullet derives its velocity from the move, so
        // it pushes what it meets. After a still step (which brings its velocity to zero) it
        // goes to sleep until it moves again.
        if (moved) {
          d.last = pose;
          d.body->setWorldTransform(ToBt(pose) * d.offset);
          d.body->activate(true);
          d.stillSteps = 0;
        } else if (d.body->isActive() && ++d.stillSteps >= 2) {
          d.body->setActivationState(ISLAND_SLEEPING);
        }
        continue;
      }
      if (rb->mass != d.mass || rb->useGravity != d.gravity || rb->freezeRotation != d.freeze) {
        ApplyMassAndGravity(*rb, *d.body->getCollisionShape(), !d.parts.empty());
        d.body->activate(true);
      }
      if (moved) {  // moved by code: the body goes with it, keeping its velocity
        d.last = pose;
        const btTransform t = ToBt(pose) * d.offset;
        d.body->setWorldTransform(t);
        d.body->setInterpolationWorldTransform(t);
        d.body->activate(true);
      }
      d.wasActive = d.body->isActive();
    }
    for (Collider* c : triggers_) {
      Collider::Impl& d = *c->EngineData();
      const std::uint64_t stamp = c->Object().PoseStamp();
      Pose pose = d.placed;
      if (!d.placedOnce || stamp != d.poseStamp) {
        d.poseStamp = stamp;
        pose = WorldPose(c->Object());
      }
      if (!d.placedOnce || !(pose == d.placed)) {
        d.placed = pose;
        d.placedOnce = true;
        d.object->setWorldTransform(ToBt(pose) * Translation(d.center));
        world_->updateSingleAabb(d.object.get());
        d.object->setActivationState(ACTIVE_TAG);  // so that sleeping bodies are tested too
        d.awake = true;
      } else if (d.awake) {
        d.object->setActivationState(ISLAND_SLEEPING);
        d.awake = false;
      }
    }
  }

  void AfterStep() {
    for (Rigidbody* rb : bodies_) {
      Rigidbody::Impl& d = *rb->EngineData();
      // A body that fell asleep in this step still moved in it.
      if (!d.inWorld || d.kinematic || !(d.wasActive || d.body->isActive())) continue;
      const Pose pose = FromBt(d.body->getWorldTransform() * d.offset.inverse());
      SceneObject& o = rb->Object();
      o.SetPosition(pose.p);
      o.SetRotation(pose.q);
      d.last = WorldPose(o);
    }
  }

 public:
  // The collider a Bullet object (and, in a compound, child `part`) stands for.
  static Collider* ColliderOf(const btCollisionObject& o, int part) {
    switch (o.getUserIndex()) {
      case kTagCollider:
      case kTagTrigger:
        return static_cast<Collider*>(o.getUserPointer());
      case kTagBody: {
        const auto& parts = static_cast<Rigidbody*>(o.getUserPointer())->EngineData()->parts;
        if (parts.size() == 1) return parts[0];
        if (part >= 0 && static_cast<std::size_t>(part) < parts.size())
          return parts[static_cast<std::size_t>(part)];
        return nullptr;
      }
      default:
        return nullptr;
    }
  }

  // A collider that is the only shape of its Bullet object, or null (a compound).
  static const Collider* SoleCollider(const btCollisionObject& o) {
    if (o.getUserIndex() != kTagBody) return ColliderOf(o, -1);
    const auto& parts = static_cast<Rigidbody*>(o.getUserPointer())->EngineData()->parts;
    return parts.size() == 1 ? parts[0] : nullptr;
  }

 private:
  // A pair's key: the two sides' serials, the lower one first.
  static std::uint64_t PairKey(const Collider& x, const Collider& y) {
    const std::uint32_t sx = x.EngineData()->serial, sy = y.EngineData()->serial;
    return (static_cast<std::uint64_t>(std::min(sx, sy)) << 32) | std::max(sx, sy);
  }

  void AddPair(Collider* x, Collider* y) {
    if (y->EngineData()->serial < x->EngineData()->serial) std::swap(x, y);
    nextPairs_.push_back(Pair{PairKey(*x, *y), x, y});
  }

 public:
  // A broad-phase pair with a trigger on at least one side, met in this step. When neither side
  // is awake, nothing has moved and what overlapped in the last step still does.
  void TriggerNear(const btCollisionObject& a, const btCollisionObject& b, bool awake) {
    const int na = PartCount(a), nb = PartCount(b);
    for (int i = 0; i < na; ++i) {
      Collider* ca = ColliderOf(a, na > 1 ? i : -1);
      for (int j = 0; ca && j < nb; ++j) {
        Collider* cb = ColliderOf(b, nb > 1 ? j : -1);
        if (!cb || ca == cb) continue;
        const Rigidbody* ra = ca->EngineData()->owner;
        const Rigidbody* rb = cb->EngineData()->owner;
        if (ra ? ra == rb : !rb) continue;  // a body never meets itself; one side has a body
        if (awake ? PartsTouch(a, na > 1 ? i : -1, b, nb > 1 ? j : -1) : Overlapped(*ca, *cb))
          AddPair(ca, cb);
      }
    }
  }

 private:
  static int PartCount(const btCollisionObject& o) {
    const btCollisionShape* shape = o.getCollisionShape();
    return shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getNumChildShapes()
                               : 1;
  }

  // The shape of part `part` (-1: the whole object) and where it is.
  static const btCollisionShape* Part(const btCollisionObject& o, int part, btTransform& at) {
    at = o.getWorldTransform();
    if (part < 0) return o.getCollisionShape();
    const auto* compound = static_cast<const btCompoundShape*>(o.getCollisionShape());
    at = at * compound->getChildTransform(part);
    return compound->getChildShape(part);
  }

  // Do the two convex parts touch? Their cores (the shapes less their margins) are compared
  // with Bullet's GJK distance, which gives up (says "inside") when they overlap.
  static bool PartsTouch(const btCollisionObject& a, int pa, const btCollisionObject& b, int pb) {
    btTransform ta, tb;
    const btCollisionShape* sa = Part(a, pa, ta);
    const btCollisionShape* sb = Part(b, pb, tb);
    if (const Touch exact = ShapesTouch(*sa, ta, *sb, tb); exact != Touch::kUnknown)
      return exact == Touch::kYes;
    if (!sa->isConvex() || !sb->isConvex()) return false;
    const auto* ca = static_cast<const btConvexShape*>(sa);
    const auto* cb = static_cast<const btConvexShape*>(sb);
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Distance(ca, ta, cb, tb, tb.getOrigin() - ta.getOrigin(), r))
      return r.status == btGjkEpaSolver2::sResults::Penetrating;
    return r.distance <= ca->getMargin() + cb->getMargin();
  }

  bool Overlapped(const Collider& x, const Collider& y) const {
    const std::uint64_t key = PairKey(x, y);
    const auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                                     [](const Pair& p, std::uint64_t k) { return p.key < k; });
    return it != pairs_.end() && it->key == key;
  }

  // The overlaps of this step: those met by TriggerNear, and any from contact manifolds Bullet
  // kept for trigger pairs (there are none unless a pair went to Bullet's own algorithms).
  void CollectPairs() {
    const int count = dispatcher_->getNumManifolds();
    for (int i = 0; i < count; ++i) {
      const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      if (o0->getUserIndex() != kTagTrigger && o1->getUserIndex() != kTagTrigger) continue;
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        if (pt.getDistance() > 0) continue;
        Collider* c0 = ColliderOf(*o0, pt.m_index0);
        Collider* c1 = ColliderOf(*o1, pt.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        const Rigidbody* r0 = c0->EngineData()->owner;
        if (r0 && r0 == c1->EngineData()->owner) continue;  // a body never meets itself
        if (!r0 && !c1->EngineData()->owner) continue;
        AddPair(c0, c1);
      }
    }
    std::sort(nextPairs_.begin(), nextPairs_.end(),
              [](const Pair& x, const Pair& y) { return x.key < y.key; });
    nextPairs_.erase(std::unique(nextPairs_.begin(), nextPairs_.end(),
                                 [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                     nextPairs_.end());
  }

  void ReportTriggers() {
    CollectPairs();
    events_.clear();
    std::size_t i = 0, j = 0;
    const auto event = [](Contact kind, const Pair& p) {
      return Event{kind, p, p.a->EngineData()->serial, p.b->EngineData()->serial};
    };
    while (i < pairs_.size() || j < nextPairs_.size()) {
      if (j == nextPairs_.size() || (i < pairs_.size() && pairs_[i].key < nextPairs_[j].key)) {
        events_.push_back(event(Contact::kExit, pairs_[i++]));
      } else if (i == pairs_.size() || nextPairs_[j].key < pairs_[i].key) {
        events_.push_back(event(Contact::kEnter, nextPairs_[j++]));
      } else {
        events_.push_back(event(Contact::kStay, nextPairs_[j++]));
        ++i;
      }
    }
    pairs_.swap(nextPairs_);
    // Hooks may switch colliders off (their exits are sent then); skip what they ended.
    for (std::size_t e = 0; e < events_.size(); ++e) {
      const Event ev = events_[e];
      if (ev.kind != Contact::kExit &&
          (!Current(*ev.pair.a, ev.serialA) || !Current(*ev.pair.b, ev.serialB)))
        continue;
      Deliver(*ev.pair.a, BodyObject(*ev.pair.a), *ev.pair.b, BodyObject(*ev.pair.b), ev.kind,
              false);
    }
  }

  static bool Current(const Collider& c, std::uint32_t serial) {
    const Collider::Impl& d = *c.EngineData();
    return d.live && d.inWorld && d.serial == serial;
  }

  // Is the object (or one above it) being destroyed?
  static bool Doomed(const SceneObject& o) {
    for (const SceneObject* a = &o; a; a = a->Parent())
      if (a->IsDestroyPending()) return true;
    return false;
  }

  static void SendTo(SceneObject& target, SceneObject& other, Contact kind, bool checkDoomed) {
    if (checkDoomed && Doomed(target)) return;
    const auto& comps = target.Components();
    for (std::size_t i = 0; i < comps.size(); ++i) {
      Component& comp = *comps[i];
      const std::uint8_t hook = kind == Contact::kEnter  ? Component::kNoTriggerEnter
                                : kind == Contact::kStay ? Component::kNoTriggerStay
                                                         : Component::kNoTriggerExit;
      if (comp.Lacks(hook) || !comp.IsActiveAndEnabled()) continue;
      switch (kind) {
        case Contact::kEnter:
          comp.OnTriggerEnter(other);
          break;
        case Contact::kStay:
          comp.OnTriggerStay(other);
          break;
        case Contact::kExit:
          comp.OnTriggerExit(other);
          break;
      }
    }
  }

  static void Deliver(Collider& a, SceneObject* bodyA, Collider& b, SceneObject* bodyB,
                      Contact kind, bool checkDoomed) {
    SceneObject& oa = a.Object();
    SceneObject& ob = b.Object();
    SendTo(oa, ob, kind, checkDoomed);
    if (bodyA && bodyA != &oa) SendTo(*bodyA, ob, kind, checkDoomed);
    SendTo(ob, oa, kind, checkDoomed);
    if (bodyB && bodyB != &ob) SendTo(*bodyB, oa, kind, checkDoomed);
  }

  Log& log_;
  btVector3 gravity_{0, -9.81f, 0};
  CapsuleBoxCreateFunc capsuleBox_{false}, boxCapsule_{true};
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btHashedOverlappingPairCache> pairCache_;  // outlives the broadphase using it
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::vector<Collider*> colliders_;  // live, in the order they went live
  std::vector<Rigidbody*> bodies_;    // live, in the order they went live
  std::vector<Collider*> triggers_;   // trigger volumes in the world
  std::vector<Collider*> dirtyColliders_;
  std::vector<Rigidbody*> dirtyBodies_;
  std::vector<Pair> pairs_;      // the overlaps of the last step, by key
  std::vector<Pair> nextPairs_;  // the overlaps of this step, while it is reported
  std::vector<Event> events_;
  std::uint32_t serials_ = 0;
};

namespace {

void TriggerAwareNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info) {
  const auto& a = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto& b = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (a.getUserIndex() != kTagTrigger && b.getUserIndex() != kTagTrigger) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  static_cast<Dispatcher&>(dispatcher).Owner().TriggerNear(a, b, dispatcher.needsCollision(&a, &b));
}

// The first solid hit along a ray, with layers read from the colliders' objects at query time.
// Bullet's convex casts report no hit on a shape that contains the ray's origin, and its
// triangle casts give the normal of the side the ray comes from.
class EngineRay final : public btCollisionWorld::RayResultCallback {
 public:
  explicit EngineRay(std::uint32_t layers) : layers_(layers) { m_collisionFilterMask = kRayMask; }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!(proxy->m_collisionFilterGroup & m_collisionFilterMask)) return false;
    // Reading a layer costs a trip to the scene object; worth it only to skip a narrow phase.
    if (layers_ == kAllLayers) return true;
    const auto& o = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const Collider* c = PhysicsWorld::Core::SoleCollider(o);
    return !c || (LayerBit(c->Object().Layer()) & layers_) != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = PhysicsWorld::Core::ColliderOf(*r.m_collisionObject, part);
    if (!c || (layers_ != kAllLayers && !(LayerBit(c->Object().Layer()) & layers_)))
      return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    normal = normalInWorld
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return m_closestHitFraction;
  }

  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0};

 private:
  std::uint32_t layers_;
};

PhysicsWorld* WorldOf(const Component& c) {
  return dynamic_cast<PhysicsWorld*>(c.Engine().physics);
}

}  // namespace

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(Log& log) : core_(std::make_unique<Core>(log)) {}

PhysicsWorld::~PhysicsWorld() = default;

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           std::uint32_t layerMask, RaycastHit& hit) {
  hit = RaycastHit{};
  const Vec3 dir = direction.Normalized();
  if (dir == Vec3{} || !Finite(origin) || !(maxDistance > 0)) return false;
  core_->Flush();
  const float length = std::min(maxDistance, kMaxRayDistance);
  const btVector3 from = ToBt(origin);
  const btVector3 to = from + ToBt(dir) * length;
  EngineRay ray(layerMask);
  CastRay(core_->World(), from, to, ray);
  if (!ray.collider) return false;
  hit.object = Ref<SceneObject>(ray.collider->Object());
  hit.collider = ray.collider;
  hit.distance = ray.m_closestHitFraction * length;
  hit.point = origin + dir * hit.distance;
  hit.normal = FromBt(ray.normal).Normalized();
  return true;
}

bool PhysicsWorld::RaycastBulletOnly(const Vec3& origin, const Vec3& direction, float maxDistance) {
  const btVector3 from = ToBt(origin);
  const btVector3 to = from + ToBt(direction.Normalized()) * maxDistance;
  btCollisionWorld::ClosestRayResultCallback ray(from, to);
  ray.m_collisionFilterGroup = kGroupDynamic;  // a group every solid mask accepts
  ray.m_collisionFilterMask = kRayMask;
  core_->World().rayTest(from, to, ray);
  return ray.hasHit();
}

Vec3 PhysicsWorld::Gravity() const {
  return FromBt(core_->GravityVector());
}

void PhysicsWorld::FixedStep(double dt) {
  core_->Step(dt);
}

void PhysicsWorld::SceneEnding(Scene& /*scene*/) {
  core_->Reset();
}

void PhysicsWorld::ColliderLive(Collider& c) {
  core_->Live(c);
}
void PhysicsWorld::ColliderGone(Collider& c) {
  core_->Gone(c, true);
}
void PhysicsWorld::ColliderShapeChanged(Collider& c) {
  core_->ShapeChanged(c);
}
void PhysicsWorld::BodyLive(Rigidbody& b) {
  core_->Live(b);
}
void PhysicsWorld::BodyGone(Rigidbody& b) {
  core_->Gone(b);
}
void PhysicsWorld::BodyModeChanged(Rigidbody& b) {
  core_->ModeChanged(b);
}

void RouteBulletAllocations(void* (*allocate)(std::size_t), void (*release)(void*)) {
  btAlignedAllocSetCustom(allocate, release);
}

void InstallPhysics(Runtime& runtime) {
  auto& world = runtime.AddSystem<PhysicsWorld>(runtime.GetLog());
  runtime.MutableServices().physics = &world;
}

// ---- Collider ----

Collider::Collider() = default;

Collider::~Collider() {
  if (impl_ && impl_->core) impl_->core->Gone(*this, false);
}

void Collider::SetEngineData(std::unique_ptr<Impl> impl) {
  impl_ = std::move(impl);
}

void Collider::MarkShapeChanged() {
  if (impl_ && impl_->core) impl_->core->ShapeChanged(*this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = WorldOf(*this)) w->ColliderLive(*this);
}

void Collider::OnDisable() {
  if (impl_ && impl_->core) impl_->core->Gone(*this, true);
}

void Collider::OnDestroy() {}  // OnDisable has taken it out of the world

// ---- Rigidbody ----

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (impl_ && impl_->core) impl_->core->Gone(*this);
}

void Rigidbody::SetEngineData(std::unique_ptr<Impl> impl) {
  impl_ = std::move(impl);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (impl_ && impl_->core) impl_->core->ModeChanged(*this);
}

Vec3 Rigidbody::Velocity() const {
  if (!impl_) return {};
  if (impl_->inWorld) return FromBt(impl_->body->getLinearVelocity());
  return impl_->pendingVelocity;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  if (kinematic_ || !Finite(v)) return;
  if (!impl_) impl_ = std::make_unique<Impl>();
  if (impl_->inWorld && !impl_->kinematic) {
    impl_->body->setLinearVelocity(ToBt(v));
    impl_->body->activate(true);
  } else {
    impl_->pendingVelocity = v;
  }
}

void Rigidbody::AddImpulse(const Vec3& impulse) {
  if (kinematic_ || !Finite(impulse)) return;
  if (!impl_) impl_ = std::make_unique<Impl>();
  if (impl_->inWorld && !impl_->kinematic) {
    impl_->body->applyCentralImpulse(ToBt(impulse));
    impl_->body->activate(true);
  } else {
    impl_->pendingVelocity += impulse / (mass > 0 && Finite(mass) ? mass : 1.0f);
  }
}

bool Rigidbody::IsSleeping() const {
  return impl_ && impl_->inWorld && !impl_->body->isActive();
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = WorldOf(*this)) w->BodyLive(*this);
}

void Rigidbody::OnDisable() {
  if (impl_ && impl_->core) impl_->core->Gone(*this);
}

void Rigidbody::OnDestroy() {}

}  // namespace lh
