#pragma once
// The physics world's inside, shared by the files that hold its parts: the engine data of the
// colliders and bodies, and the world that keeps them in Bullet. Which file holds what:
//   physics_registry.cpp  colliders and bodies going live and gone, and what waits to be built
//   bullet_world.cpp      Bullet's world, sized for a house, and its near callback for triggers
//   static_tree_broadphase.cpp
//                         the broad phase: static geometry in a tree built in one pass
//   collider_build.cpp    a collider's shape from its fields, placed as a trigger, part or static
//   body_build.cpp        a body from its parts, its mass and gravity
//   kinematic_press.cpp   whether a kinematic body's move would press a body into a solid
//   physics_step.cpp      a step: bodies and triggers follow their objects, Bullet steps, poses
//                         are written back
//   trigger_contacts.cpp  the step's trigger overlaps, and their hooks sent in order
//   physics_world.cpp     the world as a service, its ray casts, and the components' methods

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/capsule_box_collision.h"
#include "engine/physics/physics_bridge.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/static_tree_broadphase.h"

namespace lh {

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
  physics_detail::Pose placed{};                 // trigger: the object pose it follows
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
  physics_detail::Pose last{};                      // the object's pose as last seen or written
  std::uint64_t poseStamp = ~std::uint64_t{0};      // the object's pose stamp when last seen
  int stillSteps = 0;                               // kinematic: steps since it last moved
  bool blocked = false;    // kinematic: held short of its object's pose, which would press a body
  bool wasActive = false;  // dynamic: awake when the step began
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
  explicit Core(Log& log);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  btDiscreteDynamicsWorld& World() { return *world_; }
  const btVector3& GravityVector() const { return gravity_; }
  const StaticTreeBroadphase& Broadphase() const { return *broadphase_; }
  StaticTreeBroadphase& Broadphase() { return *broadphase_; }

  // ---- components (physics_registry.cpp) ----

  void Live(Collider& c);
  // The collider leaves the world; with `notify`, its trigger contacts end with OnTriggerExit.
  void Gone(Collider& c, bool notify);
  void ShapeChanged(Collider& c);
  void Live(Rigidbody& rb);
  void Gone(Rigidbody& rb);
  void ModeChanged(Rigidbody& rb);
  // Builds what went live or changed since the last step or query.
  void Flush();
  // Forgets everything without notifications (the scene is ending) and starts a fresh world, so
  // that the next scene runs exactly as it would in a new runtime.
  void Reset();

  // ---- stepping (physics_step.cpp) ----

  void Step(double dt);

  // ---- Bullet's objects and the trigger pairs (trigger_contacts.cpp) ----

  // The collider a Bullet object (and, in a compound, child `part`) stands for.
  static Collider* ColliderOf(const btCollisionObject& o, int part);
  // A collider that is the only shape of its Bullet object, or null (a compound).
  static const Collider* SoleCollider(const btCollisionObject& o);
  // A broad-phase pair with a trigger on at least one side, met in this step. When neither side
  // is awake, nothing has moved and what overlapped in the last step still does.
  void TriggerNear(const btCollisionObject& a, const btCollisionObject& b, bool awake);

 private:
  struct Pair {
    std::uint64_t key;
    Collider* a;  // the side that went live first
    Collider* b;
  };
  struct Event {
    physics_detail::Contact kind;
    Pair pair;
    std::uint32_t serialA, serialB;
  };

  // physics_registry.cpp
  // Takes every object out of the world; the components keep their data but are no longer live.
  void DetachAll();
  void MarkDirty(Collider& c);
  void MarkDirty(Rigidbody& rb);
  static Rigidbody* FindOwner(const Collider& c);
  static SceneObject* BodyObject(const Collider& c);

  // bullet_world.cpp
  void MakeWorld();
  void DestroyWorld();

  // collider_build.cpp
  void Complain(const Collider& c, const std::string& what);
  // Makes the collider's Bullet shape from its fields; false (and a log line) when they are bad.
  bool MakeShape(const Collider& c, Collider::Impl& d);
  bool MakeMesh(const MeshCollider& m, Collider::Impl& d);
  // The collider's frame (its object's pose and its center) in the frame of the body's object.
  static btTransform RelativeFrame(const Collider& c, const Rigidbody& rb);
  // (Re)places a live collider: as a trigger volume, a part of its body, or static geometry.
  void Build(Collider& c);
  // Takes the collider's shape out of the world and frees it.
  void Detach(Collider& c, bool wake);

  // body_build.cpp
  // Takes a body out of the world until its rebuild, keeping its motion.
  void TakeOut(Rigidbody& rb);
  float ValidMass(const Rigidbody& rb);
  void ApplyMassAndGravity(Rigidbody& rb, btCollisionShape& shape, bool hasShape);
  // (Re)builds a live body from its parts and puts it in the world at its object's pose.
  void Rebuild(Rigidbody& rb);

  // kinematic_press.cpp
  // Would the kinematic body, moved to `to`, press a dynamic body into a solid (static geometry
  // or another kinematic body)? Each dynamic body it would overlap there is moved out of it; a
  // body that then goes deeper into a solid by more than half the move has no room there.
  bool WouldPress(btRigidBody& mover, const btTransform& to);

  // physics_step.cpp
  // Wakes the dynamic bodies whose bounds touch these (something under or beside them changed).
  void WakeTouching(btVector3 lo, btVector3 hi);
  void BeforeStep();
  void AfterStep();

  // trigger_contacts.cpp
  // A pair's key: the two sides' serials, the lower one first.
  static std::uint64_t PairKey(const Collider& x, const Collider& y);
  void AddPair(Collider* x, Collider* y);
  static int PartCount(const btCollisionObject& o);
  // The shape of part `part` (-1: the whole object) and where it is.
  static const btCollisionShape* Part(const btCollisionObject& o, int part, btTransform& at);
  // Do the two convex parts touch? Their cores (the shapes less their margins) are compared
  // with Bullet's GJK distance, which gives up (says "inside") when they overlap.
  static bool PartsTouch(const btCollisionObject& a, int pa, const btCollisionObject& b, int pb);
  bool Overlapped(const Collider& x, const Collider& y) const;
  // The overlaps of this step: those met by TriggerNear, and any from contact manifolds Bullet
  // kept for trigger pairs (there are none unless a pair went to Bullet's own algorithms).
  void CollectPairs();
  void ReportTriggers();
  static bool Current(const Collider& c, std::uint32_t serial);
  // Is the object (or one above it) being destroyed?
  static bool Doomed(const SceneObject& o);
  static void SendTo(SceneObject& target, SceneObject& other, physics_detail::Contact kind,
                     bool checkDoomed);
  static void Deliver(Collider& a, SceneObject* bodyA, Collider& b, SceneObject* bodyB,
                      physics_detail::Contact kind, bool checkDoomed);

  Log& log_;
  btVector3 gravity_{0, -9.81f, 0};
  CapsuleBoxCreateFunc capsuleBox_{false}, boxCapsule_{true};
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btHashedOverlappingPairCache> pairCache_;  // outlives the broadphase using it
  std::unique_ptr<StaticTreeBroadphase> broadphase_;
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

}  // namespace lh
