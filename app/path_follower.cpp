#include "app/path_follower.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/footprint.h"
#include "app/viewpoint.h"
#include "characters/player_handler.h"
#include "platform/input.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "puzzle/door_controller.h"

namespace lh::app {
namespace {

constexpr float kCornerReach = 0.6f;   // a corner on the way counts as passed this close
constexpr float kArrivalReach = 0.4f;  // the last one as reached
constexpr float kNearEnough = 1.2f;    // a stop this close to the end is an arrival
constexpr float kSameFloor = 3.5f;     // the body stands this far above the floor at most
constexpr double kStuckSeconds = 1.0;  // no headway for this long is a stop
constexpr int kAttempts = 8;

// The shortest way from `here` to `goal` by one or two of `corners`, each leg of it `clear`;
// empty when there is none.
template <typename Clear>
std::vector<Vec3> ShortestWayRound(const std::vector<Vec3>& corners, const Vec3& here,
                                   const Vec3& goal, const Clear& clear) {
  std::vector<Vec3> way;
  float shortest = 1e9f;
  for (const Vec3& a : corners) {
    if (!clear(here, a)) continue;
    const float toA = Vec3::Distance(here, a);
    if (clear(a, goal) && toA + Vec3::Distance(a, goal) < shortest) {
      shortest = toA + Vec3::Distance(a, goal);
      way = {a};
    }
    for (const Vec3& b : corners) {
      const float length = toA + Vec3::Distance(a, b) + Vec3::Distance(b, goal);
      if (&a != &b && clear(a, b) && clear(b, goal) && length < shortest) {
        shortest = length;
        way = {a, b};
      }
    }
  }
  return way;
}

// The door the player's view rests on, if the view rests on one.
const DoorController* DoorAhead() {
  const PlayerHandler* p = ThePlayer();
  const SceneObject* seen = p ? p->secondaryItem.get() : nullptr;
  return seen ? seen->GetComponent<DoorController>() : nullptr;
}

}  // namespace

bool Walker::Caught() {
  return ThePlayer() && !Visible("playerControls") && !Visible("wonDialogue");
}

WalkResult PathFollower::WalkTo(const Goal& goal, const std::string& what, double deadline,
                                bool throughCatches) {
  Navigation* nav = runtime_.Engine().navigation;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    PlayerHandler* p = ThePlayer();
    if (!p || !nav || !p->rigidbodyFirstPersonController) return WalkResult::kNoWay;
    if (throughCatches) {
      while (walker_.Caught() && runtime_.GetClock().Time() < deadline && !walker_.Over())
        walker_.Frame();
      if (walker_.Over()) return WalkResult::kOutOfTime;
    } else if (walker_.Caught()) {
      return WalkResult::kCaught;
    }
    if (walker_.Interrupted()) return WalkResult::kInterrupted;
    Vec3 goalFeet;
    if (!goal(goalFeet)) return WalkResult::kNoWay;
    Vec3 feet;
    std::vector<Vec3> corners;
    if (!FeetOnMesh(runtime_, *p, feet) || !nav->FindPath(feet, goalFeet, corners)) {
      walker_.Note("no way to " + what);
      return WalkResult::kNoWay;
    }
    const Leg leg = Follow(corners, what, deadline, attempt);
    walker_.Hands().Move({});
    switch (leg) {
      case Leg::kArrived:
        return WalkResult::kArrived;
      case Leg::kOutOfTime:
        return WalkResult::kOutOfTime;
      case Leg::kInterrupted:
        return WalkResult::kInterrupted;
      case Leg::kCaught:
        if (!throughCatches) return WalkResult::kCaught;
        break;
      case Leg::kStopped:
        break;
    }
  }
  return WalkResult::kGaveUp;
}

PathFollower::Leg PathFollower::Follow(const std::vector<Vec3>& corners, const std::string& what,
                                       double deadline, int attempt) {
  AutoplayHands& hands = walker_.Hands();
  std::size_t next = 1;
  PlayerHandler* p = ThePlayer();
  if (!p) return Leg::kStopped;
  Vec3 lastPlace = p->Object().Position();
  double lastMoved = runtime_.GetClock().Time();
  while (next < corners.size()) {
    if (runtime_.GetClock().Time() > deadline || runtime_.QuitRequested() || walker_.Over())
      return Leg::kOutOfTime;
    p = ThePlayer();
    if (!p || !p->rigidbodyFirstPersonController) return Leg::kOutOfTime;
    SceneObject& body = p->Object();
    if (walker_.Caught()) return Leg::kCaught;
    Vec3 to = corners[next] - body.Position();
    const float up = to.y;
    to.y = 0;
    const bool last = next + 1 == corners.size();
    // Reached over the floor plan, on its floor (not from a landing above it).
    if (to.Length() < (last ? kArrivalReach : kCornerReach) && std::fabs(up) < kSameFloor) {
      ++next;
      continue;
    }
    const float sensitivity = p->rigidbodyFirstPersonController->lookSensitivity;
    const float yaw = WrapDegrees(YawOf(to) - YawOf(body.Forward()));
    hands.Look({yaw / sensitivity, 0});
    // Eyes level with the floor ahead.
    if (p->playerCamera) {
      const float pitch = PitchOf(p->playerCamera->Forward());
      if (std::fabs(pitch) > 0.5f) hands.Look({0, pitch / sensitivity});
    }
    // Turn on the spot first when the corner is well to a side; slow down for the end.
    const float speed = std::fabs(yaw) > 45 ? 0.0f : last && to.Length() < 1.5f ? 0.4f : 1.0f;
    hands.Move({0, speed});
    walker_.Frame();
    if (walker_.Interrupted()) return Leg::kInterrupted;
    if (Vec3::Distance(body.Position(), lastPlace) > 0.3f) {
      lastPlace = body.Position();
      lastMoved = runtime_.GetClock().Time();
    } else if (runtime_.GetClock().Time() - lastMoved > kStuckSeconds) {
      char at[96];
      std::snprintf(at, sizeof at, " at (%.1f, %.1f, %.1f)%s", body.Position().x, body.Position().y,
                    body.Position().z,
                    walker_.Visible("doorOpenClose_BTN") ? ", a door ahead" : "");
      walker_.Note("stuck on the way to " + what + at);
      hands.Move({});
      return Unstick(body.Position(), corners.back(), attempt) ? Leg::kArrived : Leg::kStopped;
    }
  }
  return Leg::kArrived;
}

bool PathFollower::Unstick(const Vec3& here, const Vec3& end, int attempt) {
  // Close to where the last arrival fell short: near enough to see it from.
  // (On the same floor: a landing above it is not near it.)
  Vec3 left = end - here;
  const float up = left.y;
  left.y = 0;
  if (left.Length() < kNearEnough && std::fabs(up) < kSameFloor) return true;
  // A shut door is opened; an open one is not the trouble (its button would shut it), nor is a
  // door just opened here.
  const bool pressedHere = Vec3::Distance(here, lastDoorPress_) < 2.0f &&
                           runtime_.GetClock().Time() - lastDoorTime_ < 8.0;
  const DoorController* door = DoorAhead();
  if (walker_.Visible("doorOpenClose_BTN") && door && !door->isOpen && !pressedHere) {
    // Out of the leaf's swing first, as a person steps back to pull a door open: one standing by
    // the hinge would be shoved into the wall beside it.
    StandClearOf(*door);
    if (walker_.Visible("doorOpenClose_BTN")) walker_.Press("doorOpenClose_BTN");
    lastDoorPress_ = here;
    lastDoorTime_ = runtime_.GetClock().Time();
    Frames(60);
  } else if (door && door->isOpen && GoRoundLeaf(*door, here)) {
    // An open door's leaf stood in the way; the player is past its free end now.
  } else if (GoRoundOpenThing(here, end)) {
    // A drawer pulled out, or a leaf out of view, stood against the player; round it now.
  } else {
    // Step back and to a side, then find the way again.
    AutoplayHands& hands = walker_.Hands();
    hands.Move({(attempt % 2) ? 1.0f : -1.0f, -1});
    Frames(20);
    hands.Move({0, -1});
    Frames(20);
  }
  return false;
}

// Walks to a spot before the middle of a shut door's leaf, beyond the reach of its swing, and
// looks at the leaf again.
void PathFollower::StandClearOf(const DoorController& door) {
  const SceneObject& leaf = door.Object();
  const auto* box = leaf.GetComponent<BoxCollider>();
  PlayerHandler* p = ThePlayer();
  if (!box || !p || !p->rigidbodyFirstPersonController || !p->playerCamera) return;
  const Vec3 hinge = leaf.Position();
  const Vec3 along = leaf.Right();
  const Vec3 across = leaf.Forward();
  Vec3 rel = p->Object().Position() - hinge;
  rel.y = 0;
  const float side = Vec3::Dot(rel, across) >= 0 ? 1.0f : -1.0f;
  const Vec3 middle = hinge + along * (box->size.x * 0.5f);
  const Vec3 spot = middle + across * (side * (box->size.x * 0.5f + 1.6f));
  AutoplayHands& hands = walker_.Hands();
  const float sensitivity = p->rigidbodyFirstPersonController->lookSensitivity;
  for (int f = 0; f < 90; ++f) {  // backing away, still facing the door
    p = ThePlayer();
    if (!p || walker_.Caught()) return;
    Vec3 to = spot - p->Object().Position();
    to.y = 0;
    if (to.Length() < 0.3f) break;
    const Vec3 ahead = Vec3{p->Object().Forward().x, 0, p->Object().Forward().z}.Normalized();
    const Vec3 right = Vec3{p->Object().Right().x, 0, p->Object().Right().z}.Normalized();
    const Vec3 step = to.Normalized();
    hands.Move({Vec3::Dot(step, right), Vec3::Dot(step, ahead)});
    walker_.Frame();
  }
  hands.Move({});
  // Eyes on the leaf's middle, so that the view takes it up.
  for (int f = 0; f < 20; ++f) {
    p = ThePlayer();
    if (!p || !p->playerCamera) return;
    const Vec3 at = middle + Vec3{0, box->center.y, 0} - p->playerCamera->Position();
    const float yaw = WrapDegrees(YawOf(at) - YawOf(p->Object().Forward()));
    const float pitch = PitchOf(at) - PitchOf(p->playerCamera->Forward());
    if (std::fabs(yaw) < 1 && std::fabs(pitch) < 1) break;
    hands.Look({yaw / sensitivity, -pitch / sensitivity});
    walker_.Frame();
  }
  walker_.Frame();
  walker_.Frame();
}

// The mesh knows nothing of door leaves: a path may run through one that stands open. A person
// walks round its free end instead, on their own side of it.
bool PathFollower::GoRoundLeaf(const DoorController& door, const Vec3& here) {
  const SceneObject& leaf = door.Object();
  const auto* box = leaf.GetComponent<BoxCollider>();
  PlayerHandler* p = ThePlayer();
  if (!box || !p || !p->rigidbodyFirstPersonController) return false;
  const Vec3 hinge = leaf.Position();
  const Vec3 along = leaf.Right();  // from the hinge to the free end
  const Vec3 across = leaf.Forward();
  Vec3 rel = here - hinge;
  rel.y = 0;
  const float on = Vec3::Dot(rel, along);
  if (on < -0.5f || on > box->size.x + 0.5f || std::fabs(Vec3::Dot(rel, across)) > 2.0f)
    return false;  // not beside this leaf
  const float side = Vec3::Dot(rel, across) >= 0 ? 1.0f : -1.0f;
  // Out past the free end on this side, across, and back along the far side of the leaf.
  const Vec3 end = hinge + along * (box->size.x + 0.9f);
  const Vec3 waypoints[3] = {end + across * (side * 0.9f), end - across * (side * 1.2f),
                             hinge + along * (box->size.x * 0.5f) - across * (side * 1.2f)};
  for (const Vec3& w : waypoints)
    if (!WalkStraight(w)) break;
  return true;
}

// A drawer pulled out or a leaf swung open, low or out of view, is not on the mesh either: the
// player stopped against it walks round it, wide of its corners (one or two of them, whichever
// way is shortest and on the floor), to where the way on to the end no longer meets it.
bool PathFollower::GoRoundOpenThing(const Vec3& here, const Vec3& end) {
  Scene* scene = runtime_.ActiveScene();
  Navigation* nav = runtime_.Engine().navigation;
  if (!scene || !nav) return false;
  std::vector<DoorController*> doors;
  for (const auto& root : scene->Roots()) root->GetComponentsInChildren(doors);
  constexpr float kTouching = 1.0f;  // the body's reach and a little: this near, it is in the way
  constexpr float kWide = 0.9f;      // how wide of its corners the player passes
  constexpr float kBody = 0.3f;      // a straight walk this near its side meets it
  std::vector<Vec3> path;
  // Whether a straight walk stays on the floor (not across the counter a drawer slides out of).
  const auto onFloor = [&](const Vec3& from, const Vec3& to) {
    Vec3 a, b;
    return nav->SamplePosition(from, 2.5f, a) && nav->SamplePosition(to, 2.5f, b) &&
           nav->FindPath(a, b, path) && path.size() <= 2;
  };
  for (const DoorController* door : doors) {
    const SceneObject& thing = door->Object();
    if (!door->isOpen || std::fabs(thing.Position().y - here.y) > kSameFloor) continue;
    Footprint footprint;
    if (!footprint.Of(thing) || footprint.OutsideBy(here) > kTouching) continue;
    const auto clear = [&](const Vec3& from, const Vec3& to) {
      return onFloor(from, to) && !footprint.Meets(from, to, kBody);
    };
    // The corners, wide of it, that lie on the floor (not inside the counter it slides out of).
    std::vector<Vec3> corners;
    for (const Vec3& at : footprint.CornersWideBy(kWide, here.y)) {
      Vec3 floor;
      if (nav->SamplePosition(at, 2.0f, floor) && std::hypot(floor.x - at.x, floor.z - at.z) < 0.3f)
        corners.push_back(at);
    }
    const std::vector<Vec3> way =
        ShortestWayRound(corners, here, Vec3{end.x, here.y, end.z}, clear);
    if (way.empty()) continue;
    walker_.Note("going round " + thing.Name());
    for (const Vec3& w : way)
      if (!WalkStraight(w)) break;
    return true;
  }
  return false;
}

bool PathFollower::WalkStraight(const Vec3& w) {
  AutoplayHands& hands = walker_.Hands();
  for (int f = 0; f < 90; ++f) {
    PlayerHandler* p = ThePlayer();
    if (!p || !p->rigidbodyFirstPersonController || walker_.Caught()) return false;
    Vec3 to = w - p->Object().Position();
    to.y = 0;
    if (to.Length() < 0.4f) break;
    const float sensitivity = p->rigidbodyFirstPersonController->lookSensitivity;
    const float yaw = WrapDegrees(YawOf(to) - YawOf(p->Object().Forward()));
    hands.Look({yaw / sensitivity, 0});
    hands.Move({0, std::fabs(yaw) > 45 ? 0.0f : 0.6f});
    walker_.Frame();
  }
  hands.Move({});
  return true;
}

void PathFollower::Frames(int count) {
  for (int f = 0; f < count; ++f) walker_.Frame();
}

}  // namespace lh::app
