// The careful player's ways: it keeps out of the enemy's way with what a person has, its eyes and
// ears (app/enemy_sense.h) and the memory of the way it came.

#include <cmath>
#include <vector>

#include "app/autoplay.h"
#include "characters/player_handler.h"
#include "platform/input.h"
#include "platform/navigation.h"

namespace lh::app {
namespace {

constexpr float kWary = 12;          // an enemy seen or heard this close: step out of its way
constexpr float kTooClose = 6;       // one coming this close to the hiding place: move on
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
  if (sense_.Hunted()) return true;
  return sense_.EverPerceived() && sense_.SinceKnown() < 1.0 &&
         sense_.DistanceToLastKnown() < kWary;
}

bool Autoplayer::Interrupted() {
  return Careful() && !evading_ && Threatened();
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
  for (int round = 0; round < 3 && runtime_.GetClock().Time() < limit_; ++round) {
    PlayerHandler* p = ThePlayer();
    Vec3 feet;
    if (!p || !nav || Caught() || !FeetOnMesh(runtime_, *p, feet)) break;
    // Hunted by something out of sight: a person turns round to find it.
    if (!sense_.Perceived() && sense_.SinceKnown() > 2) LookAround();
    const Vec3 enemy = sense_.LastKnown();
    // The refuge: a place already walked, far from the enemy, whose way there keeps clear of it.
    const Vec3* best = nullptr;
    float bestScore = -1e9f;
    std::vector<Vec3> corners;
    for (const Vec3& point : trail_) {
      const float away = Vec3::Distance(point, enemy);
      const float walk = Vec3::Distance(point, feet);
      if (walk < 3 || away < kWary) continue;
      if (!nav->FindPath(feet, point, corners)) continue;
      bool clear = true;
      for (const Vec3& c : corners) clear = clear && Vec3::Distance(c, enemy) > kPathClearance;
      const float score = away - 0.3f * walk;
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
    const double calm = Uniform(4, 8);
    const double giveUp = runtime_.GetClock().Time() + 40;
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
}

}  // namespace lh::app
