#pragma once
// Walks the player to a place along the navigation mesh, with a player's hands: turning toward
// the next corner of the path and walking, slower for the last stretch. A closed door that stops
// the walk is opened with the Door button; anything else that stops it is backed away from, and
// the way is found again. The autoplayer walks with it, and so does the script runner's `walk`.

#include <functional>
#include <string>

#include "app/autoplay_hands.h"
#include "engine/core/runtime.h"
#include "platform/math.h"

namespace lh {
class DoorController;
}

namespace lh::app {

// What a walk needs of the one walking, besides their hands: a frame of theirs (in which they
// answer whatever pops up), whether they have been caught, whether a button is on screen, a press
// of it once it can be pressed, and a note in the log.
class Walker {
 public:
  virtual ~Walker() = default;
  virtual AutoplayHands& Hands() = 0;
  virtual void Frame() = 0;
  // Caught: the controls are gone, and not because the level is won.
  virtual bool Caught();
  virtual bool Visible(const std::string& name) = 0;
  virtual bool Press(const std::string& name) = 0;
  virtual void Note(const std::string& what) = 0;
  // Stop walking now (something on the way wants another plan).
  virtual bool Interrupted() { return false; }
  // The play is over (the level lost): every walk ends, a catch is not waited out.
  virtual bool Over() { return false; }
};

enum class WalkResult {
  kArrived,
  kNoWay,      // there is no place to walk to, or no path there
  kCaught,     // caught on the way (a walk that does not wait out a revive)
  kGaveUp,     // stopped again and again
  kOutOfTime,  // the deadline passed
  kInterrupted,
};

class PathFollower {
 public:
  // Where to walk: the point on the mesh for the feet, asked afresh for every try (after a revive
  // the player stands somewhere else). False, after a note, when there is none.
  using Goal = std::function<bool(Vec3& feet)>;

  PathFollower(Runtime& runtime, Walker& walker) : runtime_(runtime), walker_(walker) {}

  // Walks toward the goal until the player arrives or `deadline` (game seconds) passes (or the
  // game quits). A catch
  // on the way is waited out and the walk tried again when `throughCatches`, else it ends the
  // walk. `what` names the place in the notes.
  WalkResult WalkTo(const Goal& goal, const std::string& what, double deadline,
                    bool throughCatches);

 private:
  enum class Leg { kArrived, kCaught, kStopped, kOutOfTime, kInterrupted };
  Leg Follow(const std::vector<Vec3>& corners, const std::string& what, double deadline,
             int attempt);
  // Stopped short: opens the door ahead, or backs away; true when the player is near enough.
  bool Unstick(const Vec3& here, const Vec3& end, int attempt);
  bool GoRoundLeaf(const DoorController& door, const Vec3& here);
  bool GoRoundOpenThing(const Vec3& here, const Vec3& end);
  // Walks straight to a point over the floor plan (a few seconds at most); false when the walk
  // cannot go on (caught).
  bool WalkStraight(const Vec3& point);
  void StandClearOf(const DoorController& door);
  void Frames(int count);

  Runtime& runtime_;
  Walker& walker_;
  // The door last opened, so that the next stop beside it does not press its button again (that
  // would shut it).
  Vec3 lastDoorPress_{1e9f, 0, 0};
  double lastDoorTime_ = -1e9;
};

}  // namespace lh::app
