// The careful player's ways: it keeps out of the enemy's way with what a person has, its eyes and
// ears (app/enemy_sense.h) and the memory of the way it came.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/autoplay.h"
#include "characters/player_handler.h"
#include "platform/input.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "puzzle/door_controller.h"
#include "puzzle/hidden_trigger.h"

namespace lh::app {
namespace {

constexpr float kClose = 4;      // an enemy seen this close, whichever way it goes: away
constexpr float kOpenNear = 22;  // clear steps this near: in its line, out of its way now
constexpr float kWallNear = 12;  // dull steps coming nearer from this near: it is at the door
constexpr float kWallFar = 16;   // dull steps this far, or clear ones this far: let them be
constexpr float kOpenFar = 28;
constexpr float kTooClose = 10;  // one coming this close to the hiding place: move on
// A hiding place this near is worth going for; farther off, the walk there is what is seen.
constexpr float kHideReach = 8;
constexpr float kRefuge = 14;                 // a refuge this far from it is as good as any farther
constexpr std::array kStepReach{3.0f, 6.0f};  // out of its way: a few steps aside
constexpr std::array kRunReach{10.0f, 20.0f};          // away from a chase
constexpr std::array kChaseReach{6.0f, 12.0f, 20.0f};  // the next goals of a run round the house
constexpr float kItsDoorway = 8;       // a doorway this near it is one it may come through next
constexpr float kItsSteps = 3;         // where it may stand a moment from now
constexpr float kRoundabout = 1.5;     // a walk this much longer than the crow flies goes round
constexpr float kDoorwayNear = 2.2;    // this near a doorway's middle: stop and listen first
constexpr double kListenedLasts = 12;  // seconds: listened at it, and going through
constexpr double kChaseReplan = 1.0;   // seconds of a run before the next goal is chosen
constexpr double kChaseRun = 40;       // seconds: longer, and the chase is not ending
constexpr float kEyeHeight = 1.8;      // the player's middle above the floor
constexpr float kOtherFloor = 3;       // a sound this far above or below is on another floor
constexpr float kDoorSwing = 2.5;      // a leaf or a drawer sweeps this far: no place to wait
constexpr float kPathClearance = 5;    // a way back that passes this close to it is no way back
constexpr float kNearPlace = 10;       // a place this near where it was heard is its, for now
constexpr double kStillThere = 4;      // seconds: a breath every three, and it stands there still
constexpr float kTurnPerFrame = 4;     // degrees: about as fast as a person turns to look
constexpr double kTrailEvery = 1.0;    // seconds between the points remembered of the way
constexpr std::size_t kTrailLength = 120;

// A body standing this near a doorway's middle, on its floor.
bool AtDoorway(const Vec3& body, const Vec3& door) {
  Vec3 to = door - body;
  if (std::fabs(to.y + kEyeHeight) > kOtherFloor) return false;
  to.y = 0;
  return to.Length() <= kDoorwayNear;
}

float Sensitivity(const PlayerHandler& p) {
  return p.rigidbodyFirstPersonController ? p.rigidbodyFirstPersonController->lookSensitivity
                                          : 1.0f;
}

}  // namespace

double Autoplayer::Uniform(double lo, double hi) {
  const double unit = static_cast<double>(rng_() >> 11) * (1.0 / 9007199254740992.0);
  return lo + (hi - lo) * unit;
}

bool Autoplayer::Threatened() const {
  // After the player (the sting, the chase's music, or seen running), or right beside them, or
  // its steps coming nearer: out of its way before it comes in sight. A figure walking its rounds
  // elsewhere is let be: a player who stops for every sound stays in its house the longer.
  if (sense_.Hunted()) return true;
  if (sense_.SinceSeen() < 0.5 && sense_.DistanceToLastKnown() < kClose) return true;
  if (!sense_.Heard() || sense_.Receding() || HeardOnAnotherFloor()) return false;
  if (!sense_.HeardThroughWall()) return sense_.HeardDistance() < kOpenNear;
  return sense_.Approaching() && sense_.HeardDistance() < kWallNear;
}

bool Autoplayer::HeardOnAnotherFloor() const {
  // Steps overhead or below: it has the stairs to come down or up first.
  const PlayerHandler* p = ThePlayer();
  return p && sense_.SinceSeen() > 1 &&
         std::fabs(sense_.LastKnown().y - (p->Object().Position().y - kEyeHeight)) > kOtherFloor;
}

bool Autoplayer::NearTheEnemy(const Vec3& place) const {
  const Vec3& enemy = sense_.LastKnown();
  return sense_.EverPerceived() && sense_.SinceKnown() < kStillThere && !sense_.Receding() &&
         std::fabs(place.y - enemy.y) < kOtherFloor && Vec3::Distance(place, enemy) < kNearPlace;
}

bool Autoplayer::Calm(double seconds) const {
  if (sense_.Hunted() || sense_.SinceSeen() < seconds) return false;
  if (sense_.SinceHeard() > seconds || sense_.Receding()) return true;
  return sense_.HeardDistance() > (sense_.HeardThroughWall() ? kWallFar : kOpenFar);
}

bool Autoplayer::Interrupted() {
  atDoorway_ = false;
  if (!Careful() || evading_) return false;
  // Just back from hiding: go on unless it is after the player.
  if (runtime_.GetClock().Time() < braveUntil_ && !sense_.Hunted()) return false;
  if (Threatened()) return true;
  // Not a door opened onto where the enemy was heard a moment ago, just beyond it.
  if (AtAShutDoorNearTheEnemy()) return true;
  atDoorway_ = AtANewDoorway();
  return atDoorway_;
}

bool Autoplayer::AtAShutDoorNearTheEnemy() {
  const PlayerHandler* p = ThePlayer();
  if (!p) return false;
  const Vec3 body = p->Object().Position();
  const std::vector<Vec3> doorways = Doorways();
  for (std::size_t i = 0; i < doorways.size(); ++i)
    if (doors_[i] && !doors_[i]->isOpen && AtDoorway(body, doorways[i]) &&
        NearTheEnemy(doorways[i]))
      return true;
  return false;
}

std::vector<Vec3> Autoplayer::Doorways() {
  if (!doorways_.empty()) return doorways_;
  Scene* scene = runtime_.ActiveScene();
  if (!scene) return {};
  std::vector<DoorController*> doors;
  for (const auto& root : scene->Roots()) root->GetComponentsInChildren(doors);
  std::vector<const DoorController*> niches;
  for (const HiddenTrigger* place : HidingPlaces())
    if (place->doorController) niches.push_back(place->doorController.get());
  for (const DoorController* door : doors) {
    const SceneObject& leaf = door->Object();
    const auto* box = leaf.GetComponent<BoxCollider>();
    if (!box || leaf.CompareTag("Drawer") ||
        std::find(niches.begin(), niches.end(), door) != niches.end())
      continue;
    // The leaf's hinge stands at one side of its doorway; its middle is half a leaf along.
    Vec3 along = leaf.Right();
    along.y = 0;
    doorways_.push_back(leaf.Position() + along.Normalized() * (box->size.x * 0.5f));
    doors_.push_back(door);
  }
  // The open doorway at the stairs' foot, which has no door.
  if (const SceneObject* way = finder_.Find(*scene, "StairFootDoorway")) {
    doorways_.push_back(way->Position());
    doors_.push_back(nullptr);
  }
  return doorways_;
}

bool Autoplayer::AtANewDoorway() {
  const PlayerHandler* p = ThePlayer();
  if (!p) return false;
  const Vec3 body = p->Object().Position();
  const double now = runtime_.GetClock().Time();
  const std::vector<Vec3> doorways = Doorways();
  for (std::size_t i = 0; i < doorways.size(); ++i) {
    // A shut door is opened on the way (the walk stops at it); a doorway standing open is where
    // one listens before going through.
    if (doors_[i] && !doors_[i]->isOpen) continue;
    const Vec3& door = doorways[i];
    if (!AtDoorway(body, door)) continue;
    // Listened here a moment ago: go through.
    if (Vec3::Distance(door, listenedAt_) < 1 && now - listenedTime_ < kListenedLasts) return false;
    listenedAt_ = door;
    listenedTime_ = now;
    return true;
  }
  return false;
}

bool Autoplayer::ListenAtDoorway() {
  Note("listening at a doorway");
  hands_.Move({});
  const double end = runtime_.GetClock().Time() + Uniform(0.8, 1.4);
  while (runtime_.GetClock().Time() < end && runtime_.GetClock().Time() < limit_ && !Caught()) {
    Frame();
    if (Threatened()) return true;
  }
  // Steps coming, on this floor: not through now. Where it was heard a moment ago, just through
  // the doorway, and not going away: neither.
  if (sense_.Approaching() && !HeardOnAnotherFloor() && sense_.HeardDistance() < kOpenNear)
    return true;
  return NearTheEnemy(listenedAt_);
}

// Whether a wall or a door stands between the enemy at `enemy` and a player standing at `feet`.
bool Autoplayer::InSightOf(const Vec3& enemy, const Vec3& feet) const {
  Physics* physics = runtime_.Engine().physics;
  if (!physics) return true;
  const Vec3 from = enemy + Vec3{0, 3.0f, 0};  // its eyes
  const Vec3 to = feet + Vec3{0, 1.5f, 0} - from;
  RaycastHit hit;
  return !physics->Raycast(from, to, to.Length(), LayerBit(0) | LayerBit(9), hit);
}

std::vector<Vec3> Autoplayer::ItsWay(const Vec3& enemy) {
  std::vector<Vec3> way{enemy};
  // The doorway beside it that it may come through next.
  for (const Vec3& door : Doorways())
    if (std::fabs(door.y - enemy.y) < kOtherFloor && Vec3::Distance(door, enemy) < kItsDoorway)
      way.push_back(door);
  // A few steps on from where it stands, whichever way it turns: a leaf or a table between it and
  // the player hides them only until it takes those steps.
  Physics* physics = runtime_.Engine().physics;
  Navigation* nav = runtime_.Engine().navigation;
  if (!physics || !nav) return way;
  for (int k = 0; k < 8; ++k) {
    const Vec3 dir = Quat::AngleAxis(45.0f * static_cast<float>(k), Vec3::Up()) * Vec3::Forward();
    Vec3 step;
    RaycastHit hit;
    if (nav->SamplePosition(enemy + dir * kItsSteps, 1.0f, step) &&
        !physics->Raycast(enemy + Vec3{0, 1, 0}, step - enemy, Vec3::Distance(step, enemy),
                          LayerBit(0) | LayerBit(9), hit))
      way.push_back(step);
  }
  return way;
}

bool Autoplayer::SeenFrom(const std::vector<Vec3>& itsWay, const Vec3& feet) const {
  return std::any_of(itsWay.begin(), itsWay.end(),
                     [&](const Vec3& from) { return InSightOf(from, feet); });
}

void Autoplayer::RememberTrail() {
  const double now = runtime_.GetClock().Time();
  if (now - trailTime_ < kTrailEvery) return;
  PlayerHandler* p = ThePlayer();
  Vec3 feet;
  if (!p || Caught() || !FeetOnMesh(runtime_, *p, feet)) return;
  trailTime_ = now;
  if (!trail_.empty() && Vec3::Distance(trail_.back(), feet) < 1.5f) return;
  trail_.push_back(feet);
  if (trail_.size() > kTrailLength) trail_.erase(trail_.begin());
}

void Autoplayer::Pause(double seconds) {
  hands_.Move({});
  const double end = runtime_.GetClock().Time() + seconds;
  while (runtime_.GetClock().Time() < end && runtime_.GetClock().Time() < limit_) Frame();
}

void Autoplayer::Face(const Vec3& point) {
  PlayerHandler* p = ThePlayer();
  if (!p) return;
  Vec3 to = point - p->Object().Position();
  to.y = 0;
  if (to.Length() < 0.1f) return;
  float yaw = WrapDegrees(YawOf(to) - YawOf(p->Object().Forward()));
  yaw = std::fmax(-kTurnPerFrame, std::fmin(kTurnPerFrame, yaw));
  if (std::fabs(yaw) > 0.5f) hands_.Look({yaw / Sensitivity(*p), 0});
}

std::vector<HiddenTrigger*> Autoplayer::HidingPlaces() const {
  std::vector<HiddenTrigger*> places;
  if (Scene* scene = runtime_.ActiveScene())
    for (const auto& root : scene->Roots()) root->GetComponentsInChildren(places);
  return places;
}

bool Autoplayer::BesideADoor(const Vec3& point) const {
  std::vector<DoorController*> doors;
  if (Scene* scene = runtime_.ActiveScene())
    for (const auto& root : scene->Roots()) root->GetComponentsInChildren(doors);
  for (const DoorController* door : doors) {
    Vec3 to = door->Object().Position() - point;
    to.y *= 2;  // a door on the floor below is no door here
    if (to.Length() < kDoorSwing) return true;
  }
  return false;
}

bool Autoplayer::Hide(const Vec3& feet, const Vec3& enemy) {
  Navigation* nav = runtime_.Engine().navigation;
  HiddenTrigger* chosen = nullptr;
  Vec3 inside{};
  float nearest = kHideReach;
  for (HiddenTrigger* place : HidingPlaces()) {
    DoorController* door = place->doorController.get();
    Vec3 floor;
    if (!door || !place->Object().ActiveInHierarchy() ||
        !nav->SamplePosition(AimPoint(place->Object()), 2.5f, floor))
      continue;
    // The walk there, and the way keeping clear of it.
    std::vector<Vec3> corners;
    if (!nav->FindPath(feet, floor, corners)) continue;
    float mine = 0;
    bool clear = true;
    for (std::size_t i = 1; i < corners.size(); ++i) {
      mine += Vec3::Distance(corners[i - 1], corners[i]);
      clear = clear && Vec3::Distance(corners[i], enemy) > kPathClearance;
    }
    // Reached well before it could be: nearer to the player than to the enemy.
    if (clear && mine < nearest && Vec3::Distance(enemy, floor) > mine + 4) {
      nearest = mine;
      chosen = place;
      inside = floor;
    }
  }
  if (!chosen) return false;
  Note("hiding in " + chosen->Object().Parent()->Name());
  const WalkResult walked = follower_.WalkTo(
      [&](Vec3& goal) {
        goal = inside;
        return true;
      },
      "a hiding place", std::fmin(limit_, runtime_.GetClock().Time() + 15), true);
  DoorController* door = chosen->doorController.get();
  if (walked != WalkResult::kArrived || !door || Caught()) return false;
  // In: the door shut from inside (a glance down first, so that the view takes up the door).
  const auto useDoor = [&](bool open) {
    for (int tries = 0; tries < 3 && door->isOpen != open; ++tries) {
      if (PlayerHandler* p = ThePlayer()) hands_.Look({0, -60 / Sensitivity(*p)});
      Frame();
      Aim(door->Object());
      if (Visible("doorOpenClose_BTN")) Press("doorOpenClose_BTN");
      for (int f = 0; f < 70; ++f) Frame();
    }
  };
  useDoor(false);
  // Listen until it has gone.
  const double calm = Uniform(2, 5);
  const double giveUp = runtime_.GetClock().Time() + 30;
  while (runtime_.GetClock().Time() < giveUp && runtime_.GetClock().Time() < limit_ && !Caught()) {
    if (Calm(calm)) break;
    hands_.Move({});
    Frame();
  }
  useDoor(true);
  return true;
}

void Autoplayer::LookAround() {
  hands_.Move({});
  const float direction = Uniform(0, 1) < 0.5 ? 1.0f : -1.0f;
  for (float turned = 0; turned < 360 && runtime_.GetClock().Time() < limit_;
       turned += kTurnPerFrame) {
    PlayerHandler* p = ThePlayer();
    if (!p || Caught()) return;
    hands_.Look({direction * kTurnPerFrame / Sensitivity(*p), 0});
    Frame();
    if (!evading_ && Threatened()) return;
  }
}

// The length of the walk from one place to another over the mesh (far for no way).
float Autoplayer::PathLength(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
  Navigation* nav = runtime_.Engine().navigation;
  if (!nav || !nav->FindPath(from, to, corners)) return 1e9f;
  float length = 0;
  for (std::size_t i = 1; i < corners.size(); ++i)
    length += Vec3::Distance(corners[i - 1], corners[i]);
  return length;
}

void Autoplayer::RunFromChase() {
  Navigation* nav = runtime_.Engine().navigation;
  const double end = std::fmin(limit_, runtime_.GetClock().Time() + kChaseRun);
  std::vector<Vec3> corners;
  Note("running from the enemy");
  while (sense_.Hunted() && !Caught() && runtime_.GetClock().Time() < end && !Over()) {
    PlayerHandler* p = ThePlayer();
    Vec3 feet;
    if (!p || !nav || !FeetOnMesh(runtime_, *p, feet)) break;
    Vec3 enemy = sense_.LastKnown();
    nav->SamplePosition(enemy, 3.0f, enemy);
    // Somewhere ahead that it would reach only after the player, by a way that keeps clear of
    // it: as it follows, the next goal lies on round the way, never back past it. A place it
    // reaches by a shorter way (the mouth of a dead end the player is in) is no place to go.
    std::vector<Vec3> candidates = trail_;
    for (int k = 0; k < 16; ++k) {
      const Vec3 dir = Quat::AngleAxis(22.5f * static_cast<float>(k), Vec3::Up()) * Vec3::Forward();
      Vec3 there;
      for (const float reach : kChaseReach)
        if (nav->SamplePosition(feet + dir * reach, 2.0f, there)) candidates.push_back(there);
    }
    const float near = std::fmin(kPathClearance, 0.8f * Vec3::Distance(feet, enemy));
    Vec3 best{};
    float bestScore = -1e9f;
    for (const Vec3& point : candidates) {
      if (Vec3::Distance(point, feet) < 3 || std::fabs(point.y - feet.y) > kOtherFloor * 2)
        continue;
      const float mine = PathLength(feet, point, corners);
      if (mine > 1e8f) continue;
      bool clear = true;
      for (std::size_t i = 1; i < corners.size(); ++i)
        clear = clear && Vec3::Distance(corners[i], enemy) > near;
      const float theirs = PathLength(enemy, point, corners);
      if (!clear || theirs < mine + 2) continue;
      const float score = std::fmin(theirs, 40.0f) - 0.5f * mine;
      if (score > bestScore) {
        bestScore = score;
        best = point;
      }
    }
    if (bestScore < -1e8f) {
      Pause(0.2);
      continue;
    }
    follower_.WalkTo(
        [&](Vec3& goal) {
          goal = best;
          return true;
        },
        "away", std::fmin(end, runtime_.GetClock().Time() + kChaseReplan), true);
  }
}

void Autoplayer::Evade() {
  evading_ = true;
  bool waitedItOut = false;
  Navigation* nav = runtime_.Engine().navigation;
  for (int round = 0; round < 5 && runtime_.GetClock().Time() < limit_; ++round) {
    PlayerHandler* p = ThePlayer();
    Vec3 feet;
    if (!p || !nav || Caught() || !FeetOnMesh(runtime_, *p, feet)) break;
    const Vec3 enemy = sense_.LastKnown();
    // Not yet seen: a hiding place this side of it, near enough to get into first, is better than
    // any refuge. Once it hunts the player, hiding no longer helps (it follows them in): run.
    const bool hunted = sense_.Hunted();
    if (hunted) {
      RunFromChase();
      if (!sense_.Hunted()) break;
    }
    if (!hunted && Hide(feet, enemy)) {
      waitedItOut = true;  // in a hiding place until it had gone, or long enough
      break;
    }
    // The refuge, whose way there keeps clear of it. Not yet seen, a few steps out of its way are
    // enough (its eyes look along its way, and a
    // long walk through the house may meet it): the floor round about. Hunted: as far as may be,
    // the way already walked or the floor farther off.
    std::vector<Vec3> candidates = hunted ? trail_ : std::vector<Vec3>{};
    for (int k = 0; k < 16; ++k) {
      const Vec3 dir = Quat::AngleAxis(22.5f * static_cast<float>(k), Vec3::Up()) * Vec3::Forward();
      Vec3 there;
      for (const float reach : hunted ? kRunReach : kStepReach)
        if (nav->SamplePosition(feet + dir * reach, 2.0f, there)) candidates.push_back(there);
    }
    const Vec3* best = nullptr;
    float bestScore = -1e9f;
    std::vector<Vec3> corners;
    // Not yet seen, and where it will not see the player from its way either (a wall between it
    // and them, and between them and the doorway it may come through): better keep still there
    // than step out into the open.
    const std::vector<Vec3> itsWay = ItsWay(enemy);
    if (!hunted && !SeenFrom(itsWay, feet) && !BesideADoor(feet)) candidates.clear();
    for (const Vec3& point : candidates) {
      const float away = Vec3::Distance(point, enemy);
      const float walk = Vec3::Distance(point, feet);
      if (walk < 3 || BesideADoor(point)) continue;
      // A few paces aside, not a walk round by another room's doorways.
      if (PathLength(feet, point, corners) > kRoundabout * walk + 1) continue;
      bool clear = true;
      // From where the player stands, however near it is: the way on keeps clear of it, or
      // (with it this near) at least goes away from it.
      const float nearNow = std::fmin(kPathClearance, Vec3::Distance(feet, enemy) + 0.5f);
      for (std::size_t i = 1; i < corners.size(); ++i)
        clear = clear && Vec3::Distance(corners[i], enemy) > nearNow;
      // Out of its sight first, then far from it, and near enough to reach before it comes.
      // Running from a chase, distance is all: it gives up on a player more than 15 away.
      const float score = hunted ? away - 0.1f * walk
                                 : (SeenFrom(itsWay, point) ? 0.0f : 10.0f) +
                                       std::fmin(away, kRefuge) - 0.3f * walk;
      if (clear && score > bestScore) {
        bestScore = score;
        best = &point;
      }
    }
    if (best) {
      Note("keeping away from the enemy");
      const Vec3 refuge = *best;
      follower_.WalkTo(
          [&](Vec3& goal) {
            goal = refuge;
            return true;
          },
          "a safe place", std::fmin(limit_, runtime_.GetClock().Time() + 20), true);
    }
    // Wait, watching the way it would come, until it has been gone a while.
    hands_.Move({});
    const double calm = Uniform(1, 3);
    const double giveUp = runtime_.GetClock().Time() + 20;
    bool again = false, waited = false;
    while (runtime_.GetClock().Time() < giveUp && runtime_.GetClock().Time() < limit_) {
      // Gone, after the player got out of its way or waited for it (not calm from the start:
      // then there was nothing to wait out).
      if (Calm(calm)) {
        waitedItOut = best || waited;
        break;
      }
      if (Caught()) break;
      // Coming too near: somewhere else, if there was anywhere to go; else keep still here.
      if (sense_.Hunted() ||
          (best && sense_.Perceived() && sense_.DistanceToLastKnown() < kTooClose)) {
        again = true;
        break;
      }
      Face(sense_.LastKnown());
      Frame();
      waited = true;
    }
    if (!again) break;
  }
  while (Caught() && runtime_.GetClock().Time() < limit_) Frame();
  evading_ = false;
  // It has gone: on, without stopping for every sound for a moment.
  if (waitedItOut) braveUntil_ = runtime_.GetClock().Time() + 3;
}

}  // namespace lh::app
