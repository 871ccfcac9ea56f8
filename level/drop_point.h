#pragma once
// Where a dropped item lands, and the guard that brings an item back within the player's reach.
//
// A drop sweeps the item from the player's eye toward the point ahead of them: it lands on the
// player's side of the first wall, door or piece of furniture the sweep meets, never beyond it.
// An item that ends up out of every room all the same (it fell through a floor, below the house,
// or was knocked out of reach) goes back to where the player took it, with a line in the log.

#include "platform/math.h"
#include "platform/scene_object.h"

namespace lh {

class Physics;

// The point between `eye` and `ahead` where an item of half-width `radius` stops: short of the
// first solid shape in the way (less `radius`), or `ahead` when nothing is in the way.
Vec3 SweptDropPoint(Physics& physics, const Vec3& eye, const Vec3& ahead, float radius);

// Half the widest side of the item's box (its collision shape), or a hand's width without one.
float ItemRadius(const SceneObject& item);

// Keeps where its item was taken; while the item lies in the house it does nothing, and once it
// lies out of every room (no floor the player walks on near it) it is put back there.
class DropGuard final : public Component {
 public:
  Vec3 takenFrom{};
  Quat takenRotation{};
  // Called at every pick-up, before the item leaves the world.
  static void Taken(SceneObject& item);

 protected:
  void Update() override;

 private:
  float sinceCheck_ = 0;
};

}  // namespace lh
