#pragma once
// The physics world: Bullet behind the Collider and Rigidbody components of platform/physics.h.
//
// Who owns what:
//   - A collider belongs to the nearest live Rigidbody on its object or an ancestor; without one
//     it is static. Static colliders are placed when they go live (or are rebuilt) and stay there:
//     geometry that moves (doors, drawers, lids) carries a kinematic Rigidbody.
//   - A body with one collider uses that shape directly; with several, a compound of them.
//     Ownership and a part's place in its body are settled when the collider or body goes live
//     or is rebuilt (MarkShapeChanged); reparenting an object later does not move its colliders.
//   - Mesh colliders are always static, even under a Rigidbody (the log says so).
//   - Trigger colliders are volumes of their own that follow their object every physics step,
//     whether or not a body owns them; a body that owns a trigger only routes its contacts.
//
// A physics step (System::FixedStep): pending registrations are built, kinematic bodies follow
// their objects, a dynamic body whose object was moved by code is moved with it, Bullet steps
// once, awake dynamic bodies write their poses back to their objects, and then the trigger
// contacts of the step are reported.
//
// Trigger contacts: a pair is a trigger collider and another collider (or trigger) of which at
// least one side belongs to a body; two sides of the same body never pair. OnTriggerEnter comes
// on the step the overlap begins, OnTriggerStay on every later step while it lasts,
// OnTriggerExit on the step it ends, or at once when either side goes out of the world
// (deactivated, disabled, destroyed). Each hook goes to the live components of the collider's
// object and, when the collider belongs to a body on an ancestor, of the body's object too;
// `other` is always the object of the collider on the far side. Within a step, pairs are
// reported in the order their colliders went live, the lower one's side first.
//
// Ray casts skip triggers and any box, sphere or capsule that contains the ray's origin. Mesh
// triangles are hit from both sides; the reported normal faces the ray.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/runtime.h"
#include "platform/physics.h"

namespace lh {

class PhysicsWorld final : public System, public Physics {
 public:
  explicit PhysicsWorld(Log& log);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Physics
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
               std::uint32_t layerMask, RaycastHit& hit) override;
  int Raycasts(std::span<const Ray> rays, std::uint32_t layerMask,
               std::span<RaycastHit> hits) override;
  Vec3 Gravity() const override;

  // System
  void FixedStep(double dt) override;
  void SceneEnding(Scene& scene) override;

  // Raycast on the world as the last step or query left it: changes made since (a new or
  // reshaped collider, a body switched) are not seen yet, and the query builds none of them, so
  // it never shifts what the simulation does (the audio's wall probes).
  bool RaycastAsStepped(const Vec3& origin, const Vec3& direction, float maxDistance,
                        std::uint32_t layerMask, RaycastHit& hit);

  // The same closest-hit query on bare Bullet (no layers, no start-inside rule), the yardstick
  // the benchmark holds Raycast against. True on a hit.
  bool RaycastBulletOnly(const Vec3& origin, const Vec3& direction, float maxDistance);

  // The pairs of overlapping bounds the broad phase has found since the scene's world was made,
  // each put to the collision filter whether kept or not: the work of building and stepping it.
  std::uint64_t BroadphasePairsTested() const;

  // Called by the components.
  void ColliderLive(Collider& c);
  void ColliderGone(Collider& c);
  void ColliderShapeChanged(Collider& c);
  void BodyLive(Rigidbody& b);
  void BodyGone(Rigidbody& b);
  void BodyModeChanged(Rigidbody& b);

  class Core;

 private:
  bool Cast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
            RaycastHit& hit, bool flush);
  std::unique_ptr<Core> core_;
  // Room for Raycasts, kept so that a frame's probes allocate nothing.
  struct Batch;
  std::unique_ptr<Batch> batch_;
};

// Sends Bullet's own heap allocations through these functions (process-wide, for as long as the
// process runs). Benchmarks route them through operator new so that the allocation counter sees
// them; blocks allocated before the call are still released correctly.
void RouteBulletAllocations(void* (*allocate)(std::size_t), void (*release)(void*));

// Adds the physics world to the frame and the services.
void InstallPhysics(Runtime& runtime);

class Registry;
// The colliders and the rigid body, by name with their fields (physics_types.cpp).
void RegisterPhysicsTypes(Registry& registry);

}  // namespace lh
