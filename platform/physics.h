#pragma once
// Collision shapes, rigid bodies, ray casts and trigger volumes.
//
// A collider on an object gives it a shape in the physics world; with `isTrigger` it is a volume
// that reports contacts instead of blocking. Without a Rigidbody (on the object or an ancestor) a
// collider is static. A kinematic body follows its object (an animated door pushes and blocks),
// except where it would press a body into a solid: there it holds until there is room (a door
// stops against the player in its swing rather than shove them through the wall beside it); a
// non-kinematic body is moved by the simulation and moves its object. Disabling a collider
// component ("disable the collision volume") takes its shape out of the world.
//
// Trigger contacts: while a trigger volume overlaps a collider that belongs to a rigid body (or
// another trigger that does), both objects' components get OnTriggerEnter on the physics step
// the overlap begins, OnTriggerStay on every later step, and OnTriggerExit when the overlap ends
// or, at once, when either side is deactivated, disabled or destroyed. A body on an ancestor
// hears the contacts of its colliders too. Ray casts never hit triggers, and never hit a shape
// they start inside.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/math.h"
#include "platform/object_ref.h"
#include "platform/scene_object.h"

namespace lh {

constexpr std::uint32_t LayerBit(int layer) {
  return 1u << static_cast<unsigned>(layer);
}
constexpr std::uint32_t kAllLayers = 0xffffffffu;

enum class ColliderShape { kBox, kSphere, kCapsule, kMesh };

class Collider : public Component {
 public:
  Collider();  // out of line: Impl is complete only in the engine
  ~Collider() override;
  bool isTrigger = false;
  Vec3 center{};  // offset of the shape from the object, in its local frame
  // Static colliders are part of the geometry the navigation mesh is baked from, unless this is
  // false (furniture the enemy may walk around but that should not shape the mesh, say).
  bool navigationStatic = true;
  // False: the collider shapes the mesh as an obstacle only, and nothing walks on its top (tables,
  // benches, a bed: furniture that agents go round, not over).
  bool navigationWalkable = true;

  virtual ColliderShape Shape() const = 0;
  // The shape changed (a new size): rebuild it in the world.
  void MarkShapeChanged();

  // Engine side.
  struct Impl;
  Impl* EngineData() const { return impl_.get(); }
  void SetEngineData(std::unique_ptr<Impl> impl);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<Impl> impl_;
};

class BoxCollider final : public Collider {
 public:
  Vec3 size{1, 1, 1};
  ColliderShape Shape() const override { return ColliderShape::kBox; }
};

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  ColliderShape Shape() const override { return ColliderShape::kSphere; }
};

// Upright capsule (along the object's Y axis); the height includes both caps.
class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  float Height() const { return height_; }
  void SetHeight(float h) {
    height_ = h;
    MarkShapeChanged();
  }
  void InitHeight(float h) { height_ = h; }  // scene set-up, before the shape exists
  ColliderShape Shape() const override { return ColliderShape::kCapsule; }

 private:
  float height_ = 2.0f;
};

// A fixed triangle mesh (floors, stairs, walls); always static.
class MeshCollider final : public Collider {
 public:
  std::vector<Vec3> vertices;  // local frame
  std::vector<int> indices;    // three per triangle
  ColliderShape Shape() const override { return ColliderShape::kMesh; }
};

class Rigidbody final : public Component {
 public:
  Rigidbody();  // out of line: Impl is complete only in the engine
  ~Rigidbody() override;
  float mass = 1.0f;
  bool useGravity = true;
  bool freezeRotation = false;

  bool IsKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);  // takes effect at the next physics step or query
  Vec3 Velocity() const;
  // Velocity and impulses move a dynamic body; a kinematic one ignores them.
  void SetVelocity(const Vec3& v);
  void AddImpulse(const Vec3& impulse);
  bool IsSleeping() const;
  // A kinematic body never presses another body into a wall: while its object's pose would, the
  // body holds where it was (and this is true) until there is room.
  bool IsBlocked() const;

  struct Impl;
  Impl* EngineData() const { return impl_.get(); }
  void SetEngineData(std::unique_ptr<Impl> impl);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool kinematic_ = false;
  std::unique_ptr<Impl> impl_;
};

struct RaycastHit {
  Ref<SceneObject> object;  // the object that owns the shape hit
  Collider* collider = nullptr;
  Vec3 point{};
  Vec3 normal{};
  float distance = 0;
};

struct Ray {
  Vec3 origin{};
  Vec3 direction{};
  float maxDistance = 0;
};

class Physics {
 public:
  virtual ~Physics() = default;
  // The first non-trigger shape along the ray, within `maxDistance`, on a layer in `layerMask`.
  virtual bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                       std::uint32_t layerMask, RaycastHit& hit) = 0;
  // Raycast for each of `rays` at once, into `hits` (one for each ray): each finds what Raycast
  // finds, and a ray that meets nothing leaves its hit empty (no object, no collider). Rays close
  // to one another cost little more than one. Returns how many hit.
  virtual int Raycasts(std::span<const Ray> rays, std::uint32_t layerMask,
                       std::span<RaycastHit> hits) = 0;
  virtual Vec3 Gravity() const = 0;
};

}  // namespace lh
