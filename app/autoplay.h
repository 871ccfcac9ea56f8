#pragma once
// A player that plays by itself: from the splash through the menu into the first level, and out
// of the house. It uses only what a person has: walking, looking and pressing the buttons on
// screen, through its hands (app/autoplay_hands.h): the movement controller's input headless, the
// window's touches, clicks and keys in a window. Its road through the house (which object to take
// or use, in which order) is data: content/settings/autoplay.json.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/autoplay_hands.h"
#include "app/enemy_sense.h"
#include "app/path_follower.h"
#include "app/play_invariants.h"
#include "app/viewpoint.h"
#include "engine/core/runtime.h"

namespace lh {
class DoorController;
class HiddenTrigger;
}  // namespace lh

namespace lh::app {

struct AutoplayStep {
  enum class Action { kTake, kUse, kOpen };
  Action action;
  std::string object;
};

// A stretch of the road: one or more runs of steps that the chain lets a player take in any
// order (both keys of a room, say); a plain step is a stretch of one run.
struct AutoplayLeg {
  std::vector<std::vector<AutoplayStep>> anyOrder;
};

// Reads the road; false with the reason when the file is not one. Each entry of "steps" is a
// step {"take"|"use"|"open": "<object name>"} or {"anyOrder": [[step, ...], [step, ...]]}.
bool ReadAutoplayRoad(const std::filesystem::path& file, std::vector<AutoplayLeg>& road,
                      std::string& error);

// How the autoplayer plays. Both take the road's free stretches in an order of their seed.
// Careful: it pauses and looks around now and then, and when the enemy is after it (the sting, or
// the figure seen running) or face to face with it, it hides in a hiding place nearer to it than to
// the enemy, else backs off out of the enemy's sight, and waits until the enemy has gone.
// Careless: straight on, whatever comes.
enum class AutoplayStyle { kCareful, kCareless };

struct AutoplayOptions {
  bool ghost = false;
  AutoplayStyle style = AutoplayStyle::kCareful;
  std::uint64_t seed = 1;  // varies the careful player's choices
  // Game seconds to stand still after each revive, where the player came back, before playing on;
  // whether the enemy found them meanwhile is noted. For the report on revives, not for winning.
  double stillAfterRevive = 0;
};

struct AutoplayResult {
  bool won = false;
  double gameSeconds = 0;
  int catches = 0;
  int revives = 0;
  // For the report only, never for playing: game seconds with the enemy in the house, the times it
  // spotted the player, and the presses of the task-complete panel's Continue.
  double enemyAwakeSeconds = 0;
  int detections = 0;
  int continues = 0;
  // A rule of play that broke on the way (the panels' rule or another, checked after every
  // frame) and stopped the run, with its frame; empty if none.
  std::string broken;
};

class Autoplayer final : private Walker {
 public:
  Autoplayer(Runtime& runtime, AutoplayHands& hands, AutoplayOptions options,
             std::vector<AutoplayLeg> road);
  // Plays until the level is won or `limit` game seconds have passed.
  AutoplayResult Play(double limit);

 private:
  // Walker
  AutoplayHands& Hands() override { return hands_; }
  // One frame, answering what pops up on the way (the video offer, the ghost-mode ad, the
  // task-complete panel), looking and listening for the enemy.
  void Frame() override;
  bool Visible(const std::string& name) override;
  // Presses the button once it can be pressed (an ad is not in the way), waiting up to 3 s.
  bool Press(const std::string& name) override;
  void Note(const std::string& what) override;
  // The careful player stops walking when the enemy comes close or hunts them.
  bool Interrupted() override;
  bool Over() override { return runtime_.GetClock().Time() > limit_; }

  bool AdShowing() const;
  bool WaitFor(const std::string& name, double seconds);
  WalkResult GoTo(SceneObject& target);
  bool Aim(SceneObject& target);
  bool Do(const AutoplayStep& step);
  // The road's legs, each with its runs in an order of the seed.
  std::vector<std::vector<std::vector<AutoplayStep>>> Route();
  // Which of a leg's remaining runs to take next: the first, unless the careful player knows the
  // enemy was near where it begins.
  std::size_t NextRun(const std::vector<std::vector<AutoplayStep>>& runs);
  void Tally();
  // Stands still where the revive put the player for options_.stillAfterRevive game seconds, or
  // until the enemy spots or strikes them, and notes which.
  void StandStillAfterRevive();
  // After a step failed: a few steps in a direction of the seed, so that the next try comes at it
  // from elsewhere (a drawer pulled out across the way, a leaf in the corner).
  void TryAnotherWay();

  // The careful player's ways (autoplay_care.cpp).
  bool Careful() const { return options_.style == AutoplayStyle::kCareful; }
  bool Threatened() const;
  // Nothing of the enemy for `seconds`: not seen, no sign of a chase, its steps gone quiet or far
  // and going away.
  bool Calm(double seconds) const;
  bool InSightOf(const Vec3& enemy, const Vec3& feet) const;
  // Where the enemy at `enemy` may see from a moment from now: where it stands, a few steps on
  // from there, and the doorways beside it.
  std::vector<Vec3> ItsWay(const Vec3& enemy);
  // In sight of any of those places.
  bool SeenFrom(const std::vector<Vec3>& itsWay, const Vec3& feet) const;
  // Its steps come from the floor above or below, where it was not seen a moment ago.
  bool HeardOnAnotherFloor() const;
  // Whether a place lies where the enemy was perceived a moment ago, and it is not going away.
  bool NearTheEnemy(const Vec3& place) const;
  // Backs off to a place away from the enemy and waits there until it has gone: into a hiding
  // place near enough, its door shut behind, or else out of its sight.
  void Evade();
  // Hunted: runs on round the house, the way chosen afresh every moment, until the chase ends.
  void RunFromChase();
  float PathLength(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;
  bool Hide(const Vec3& feet, const Vec3& enemy);
  std::vector<HiddenTrigger*> HidingPlaces() const;
  // Within the sweep of a door's leaf or a drawer (where the enemy comes through, or that may
  // open into the one standing there).
  bool BesideADoor(const Vec3& point) const;
  // Where the house's doorways are (the middle of each, the hiding places' and drawers' aside).
  std::vector<Vec3> Doorways();
  // About to go through a doorway not listened at a moment ago.
  bool AtANewDoorway();
  // At a shut door with the enemy perceived a moment ago just beyond it, not going away.
  bool AtAShutDoorNearTheEnemy();
  // Stops at the doorway and listens; true when it is best not to go through now.
  bool ListenAtDoorway();
  // Turns round on the spot, watching, over about two seconds.
  void LookAround();
  // Faces a point, turning no faster than a person would.
  void Face(const Vec3& point);
  void Pause(double seconds);
  // Where the player has walked, a point every second or so: the way back is known to be clear.
  void RememberTrail();
  double Uniform(double lo, double hi);

  Runtime& runtime_;
  AutoplayHands& hands_;
  PathFollower follower_;
  EnemySense sense_;
  ObjectFinder finder_;
  AutoplayOptions options_;
  std::vector<AutoplayLeg> road_;
  std::mt19937_64 rng_;
  AutoplayResult result_;
  double limit_ = 0;
  PlayInvariants invariants_;
  bool wasCaught_ = false;
  bool evading_ = false;
  bool atDoorway_ = false;  // the walk stopped at a doorway, to listen
  Vec3 listenedAt_{1e9f, 0, 0};
  double listenedTime_ = -1e9;
  std::vector<Vec3> doorways_;
  std::vector<const DoorController*> doors_;  // each doorway's door, if it has one
  double braveUntil_ = -1e9;                  // going on after hiding, not stopping for every sound
  std::size_t logSeen_ = 0;
  // For the report's figures only (Tally).
  bool warned_ = false, chasing_ = false;
  double warnedAt_ = -1e9, stingAt_ = -1e9;
  double caughtAt_ = -1e9;  // real time of the last catch
  std::vector<Vec3> trail_;
  double trailTime_ = -1e9;
};

}  // namespace lh::app
