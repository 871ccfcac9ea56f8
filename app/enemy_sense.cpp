#include "app/enemy_sense.h"

#include <cmath>

#include "characters/player_handler.h"
#include "level/game_manager.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/physics.h"

namespace lh::app {
namespace {

constexpr float kSightRange = 30;   // a figure in the dark, down a corridor
constexpr float kHearingRange = 7;  // heavy steps, through a wall or a floor
constexpr double kHuntLasts = 8;    // seconds after the last sign of a chase
constexpr float kRunningSpeed = 5;  // faster than its rounds: it runs at someone
constexpr float kChest = 2.0f;      // where on the figure the eye looks

}  // namespace

double EnemySense::SinceKnown() const {
  return runtime_.GetClock().Time() - lastTime_;
}

double EnemySense::SinceSeen() const {
  return runtime_.GetClock().Time() - lastSeenTime_;
}

float EnemySense::DistanceToLastKnown() const {
  const PlayerHandler* p = ThePlayer();
  if (!p || !EverPerceived()) return 1e9f;
  return Vec3::Distance(p->Object().Position(), last_);
}

bool EnemySense::InView(const Vec3& eye, const Vec3& forward, const Vec3& at) const {
  const Vec3 to = at - eye;
  const float distance = to.Length();
  if (distance < 1e-3f) return true;
  if (distance > kSightRange) return false;
  // Within the view's cone: the camera's vertical field and the screen's width.
  const PlayerHandler* p = ThePlayer();
  const Camera* camera = p && p->playerCamera ? p->playerCamera->GetComponent<Camera>() : nullptr;
  const float vertical = camera ? camera->fieldOfView : 60.0f;
  const float aspect = camera ? camera->Aspect() : 16.0f / 9.0f;
  const float halfWide = std::atan(std::tan(vertical * 0.5f * 3.14159265f / 180) * aspect);
  if (Vec3::Dot(to * (1 / distance), forward.Normalized()) < std::cos(halfWide)) return false;
  Physics* physics = runtime_.Engine().physics;
  RaycastHit hit;
  // Walls, floors and doors hide it; nothing else does.
  return !physics || !physics->Raycast(eye, to, distance, LayerBit(0) | LayerBit(9), hit);
}

void EnemySense::Update() {
  perceivedNow_ = false;
  const double now = runtime_.GetClock().Time();
  const PlayerHandler* p = ThePlayer();
  Scene* scene = runtime_.ActiveScene();
  SceneObject* enemy = scene ? finder_.Find(*scene, "Enemy") : nullptr;
  if (p && p->playerCamera && enemy && enemy->ActiveInHierarchy()) {
    const Vec3 at = enemy->Position();
    const Vec3 eye = p->playerCamera->Position();
    const bool seen = InView(eye, p->playerCamera->Forward(), at + Vec3{0, kChest, 0});
    const bool heard = Vec3::Distance(p->Object().Position(), at) < kHearingRange;
    // The sting: it has spotted the player (a player hears that, not where it is).
    const GameManager* game = GameManager::instance();
    const AudioSource* sting = game ? game->player_Detected_AudioSource.get() : nullptr;
    const bool stingPlaying = sting && sting->IsPlaying();
    if (stingPlaying && !stingWasPlaying_) huntTime_ = now;
    stingWasPlaying_ = stingPlaying;
    if (seen) {
      // Running, not walking its rounds: it is coming for someone.
      if (now - lastSeenTime_ > 0.5) {
        sample_ = at;
        sampleTime_ = now;
      } else if (now - sampleTime_ >= 0.25) {
        if (Vec3::Distance(at, sample_) / (now - sampleTime_) > kRunningSpeed) huntTime_ = now;
        sample_ = at;
        sampleTime_ = now;
      }
      lastSeenTime_ = now;
    }
    if (seen || heard) {
      perceivedNow_ = true;
      last_ = at;
      lastTime_ = now;
    }
  }
  hunted_ = now - huntTime_ < kHuntLasts;
}

}  // namespace lh::app
