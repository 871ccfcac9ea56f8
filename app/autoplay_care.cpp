// The careful player's ways: it keeps out of the enemy's way with what a person has, its eyes and
// ears (app/enemy_sense.h) and the memory of the way it came.

#include <cmath>
#include <vector>

#include "app/autoplay.h"
#include "characters/player_handler.h"
#include "platform/input.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace lh::app {
namespace {

constexpr float kWary = 16;          // an enemy seen coming from this close: out of its sight
constexpr float kClose = 6;          // one seen this close, whichever way it goes
constexpr float kTooClose = 10;      // one coming this close to the hiding place: move on
constexpr float kRefuge = 14;        // a refuge this far from it is as good as any farther
constexpr float kPathClearance = 5;  // a way back that passes this close to it is no way back
constexpr float kTurnPerFrame = 4;   // degrees: about as fast as a person turns to look
constexpr double kTrailEvery = 1.0;  // seconds between the points remembered of the way
constexpr std::size_t kTrailLength = 120;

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
  // After the player, or seen coming their way, or right beside them: out of its sight. A figure
  // walking its rounds elsewhere is let be (standing about in its house gets a player caught).
  if (sense_.Hunted()) return true;
  if (sense_.SinceSeen() > 0.5) return false;
  const float distance = sense_.DistanceToLastKnown();
  return distance < kClose || (distance < kWary && sense_.Approaching());
}

bool Autoplayer::Interrupted() {
  if (!Careful() || evading_) return false;
  // Just back from hiding: go on unless it is after the player.
  if (runtime_.GetClock().Time() < braveUntil_ && !sense_.Hunted()) return false;
  return Threatened();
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

void Autoplayer::Evade() {
  evading_ = true;
  Navigation* nav = runtime_.Engine().navigation;
  for (int round = 0; round < 5 && runtime_.GetClock().Time() < limit_; ++round) {
    PlayerHandler* p = ThePlayer();
    Vec3 feet;
    if (!p || !nav || Caught() || !FeetOnMesh(runtime_, *p, feet)) break;
    // Hunted by something out of sight: a person turns round to find it.
    if (!sense_.Perceived() && sense_.SinceKnown() > 2) LookAround();
    const Vec3 enemy = sense_.LastKnown();
    // The refuge: a place already walked, far from the enemy, whose way there keeps clear of it.
    std::vector<Vec3> candidates = trail_;
    for (int k = 0; k < 16; ++k) {  // and the floor round about, as far as it goes
      const Vec3 dir = Quat::AngleAxis(22.5f * static_cast<float>(k), Vec3::Up()) * Vec3::Forward();
      Vec3 there;
      if (nav->SamplePosition(feet + dir * 10.0f, 2.0f, there)) candidates.push_back(there);
    }
    const Vec3* best = nullptr;
    float bestScore = -1e9f;
    std::vector<Vec3> corners;
    for (const Vec3& point : candidates) {
      const float away = Vec3::Distance(point, enemy);
      const float walk = Vec3::Distance(point, feet);
      if (walk < 3) continue;
      if (!nav->FindPath(feet, point, corners)) continue;
      bool clear = true;
      for (const Vec3& c : corners) clear = clear && Vec3::Distance(c, enemy) > kPathClearance;
      // Out of its sight first, then far from it, and near enough to reach before it comes.
      const float score =
          (InSightOf(enemy, point) ? 0.0f : 10.0f) + std::fmin(away, kRefuge) - 0.3f * walk;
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
    bool again = false;
    while (runtime_.GetClock().Time() < giveUp && runtime_.GetClock().Time() < limit_) {
      if (!sense_.Hunted() && sense_.SinceKnown() > calm) break;
      if (Caught()) break;
      if (sense_.Perceived() && sense_.DistanceToLastKnown() < kTooClose) {
        again = true;
        break;
      }
      Face(sense_.LastKnown());
      Frame();
    }
    if (!again) break;
  }
  while (Caught() && runtime_.GetClock().Time() < limit_) Frame();
  evading_ = false;
  braveUntil_ = runtime_.GetClock().Time() + 3;
}

}  // namespace lh::app
