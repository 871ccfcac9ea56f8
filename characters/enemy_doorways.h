#pragma once
// How the enemy goes through doorways as a body does: a leaf that is shut, shutting or not yet
// swung clear stands in its way. Walking up to such a doorway it stops short of the leaf, opens a
// shut door (as it does one it sees) and goes on once the leaf stands open far enough; a door
// that starts to shut as it comes is waited out and opened again.

#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/navigation.h"
#include "platform/object_ref.h"
#include "platform/scene_object.h"

namespace lh {

class DoorController;

// A doorway of the house: the door's leaf, turning about its frame's hinge, and the stretch of
// the frame's x axis the leaf shuts.
struct EnemyDoorway {
  Ref<DoorController> door;
  Quat closed{};           // the leaf's own rotation when shut
  float from = 0, to = 0;  // the doorway along the frame's x axis

  // How far the leaf stands open now, in degrees (0 shut, 90 wide open).
  float OpenAngle() const;
  // `p` in the frame of the doorway: x along it, z across it (0 in the leaf's plane).
  Vec3 Local(const Vec3& p) const;
};

class EnemyDoorways {
 public:
  enum class Step { kFree, kHeld, kGaveUp };

  // Takes up every door under these objects.
  void Find(const std::vector<Ref<SceneObject>>& groups);
  const std::vector<EnemyDoorway>& Doorways() const { return doorways_; }

  // Once a frame while the enemy means to walk. `radius` is its body's, `clearAngle` how far a
  // leaf must stand open for it to pass, `patience` the seconds it waits before it turns back
  // (kGaveUp: the door will not open for it). Holds and lets go of the agent itself.
  Step Walk(const SceneObject& body, NavAgent& agent, float radius, float clearAngle,
            float patience, double now);
  // The enemy stopped for its own reasons (an idle pause, a strike): the hold is forgotten, the
  // agent left as the enemy set it.
  void Forget() { held_ = nullptr; }
  // The body went through a doorway since the last call.
  bool TakePassed() { return std::exchange(passed_, false); }

 private:
  // A doorway the body is about to pass through along `heading` (unit, over the floor) whose leaf
  // is not clear of it (`clearAngle` negative: any doorway), if any.
  const EnemyDoorway* Across(const Vec3& at, const Vec3& heading, float radius,
                             float clearAngle) const;
  static bool Clear(const EnemyDoorway& d, float clearAngle);

  std::vector<EnemyDoorway> doorways_;
  const EnemyDoorway* held_ = nullptr;
  float heldSide_ = 0;  // which side of the leaf's plane the body waits on
  double heldSince_ = 0;
  // The doorway it is going through, and on which side of it it came.
  const EnemyDoorway* passing_ = nullptr;
  float passingSide_ = 0;
  bool passed_ = false;
};

}  // namespace lh
