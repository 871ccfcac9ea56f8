#include "app/enemy_sense.h"

#include <algorithm>
#include <cmath>

#include "characters/enemy_controller.h"
#include "characters/player_handler.h"
#include "engine/audio/audio_system.h"
#include "level/game_manager.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/physics.h"

namespace lh::app {
namespace {

constexpr float kSightRange = 30;      // a figure in the dark, down a corridor
constexpr double kHuntLasts = 8;       // seconds after the last sign of a chase
constexpr double kTrendSeconds = 1.0;  // louder than this long ago: coming nearer
constexpr float kLouder = 1.08f;
constexpr float kEarAboveFloor = 3.1f;  // the player's ears stand this high
constexpr float kStorey = 6;            // floor to floor, as the house is built
constexpr float kRunningSpeed = 5;      // faster than its rounds: it runs at someone
constexpr float kChest = 2.0f;          // where on the figure the eye looks

}  // namespace

double EnemySense::SinceKnown() const {
  return runtime_.GetClock().Time() - lastTime_;
}

double EnemySense::SinceSeen() const {
  return runtime_.GetClock().Time() - lastSeenTime_;
}

double EnemySense::SinceHeard() const {
  return runtime_.GetClock().Time() - lastHeardTime_;
}

bool EnemySense::Listen(const Vec3& ear, const Vec3& forward, double now) {
  const Audio* audio = runtime_.Engine().audio;
  const EnemyController* enemy = EnemyController::instance();
  const GameManager* game = GameManager::instance();
  if (!audio || !enemy) return false;
  // The house's sounds a player learns to tell apart: the enemy's steps, the sting, the chase.
  const AudioClip* walk = enemy->walkSteps.get();
  const AudioClip* run = enemy->runSteps.get();
  const AudioSource* steps = enemy->stepsAudioSource.get();
  const AudioSource* chase = enemy->chaseMusic.get();
  const AudioSource* sting = game ? game->player_Detected_AudioSource.get() : nullptr;
  // Of its sounds (its steps, its breath), the one that sounds nearest, and how near: by the
  // sound's known loudness, dulled by a wall when it sounds dull.
  const AudioSource* breath = enemy->breathAudioSource.get();
  const float mix = audio->MixVolume(AudioMix::kEffects);
  const auto howFar = [&](const AudibleVoice& v, const AudioSource& source) {
    float gain = v.loudness / std::fmax(1e-4f, source.volume * mix);
    if (v.occluded) gain /= kOccludedGain;
    const float ref = std::fmax(source.referenceDistance, 1e-3f);
    return gain >= 1 ? ref : ref + (ref / gain - ref) / std::fmax(1e-3f, source.rolloff);
  };
  const AudibleVoice* loudest = nullptr;
  const AudioSource* loudestSource = nullptr;
  float nearest = 1e9f;
  float stepsLoudness = -1;
  // Kept for the whole of the listening: `loudest` points into it.
  const std::vector<AudibleVoice> audible = audio->Audible();
  for (const AudibleVoice& v : audible) {
    if (v.loudness < kAudible) continue;
    if ((chase && chase->clip && v.clip == chase->clip->name) ||
        (sting && sting->clip && v.clip == sting->clip->name))
      huntTime_ = now;
    const bool isSteps = steps && ((walk && v.clip == walk->name) || (run && v.clip == run->name));
    const bool isBreath = breath && breath->clip && v.clip == breath->clip->name;
    if (!isSteps && !isBreath) continue;
    const AudioSource& source = isSteps ? *steps : *breath;
    const float far = howFar(v, source);
    if (isSteps) stepsLoudness = std::fmax(stepsLoudness, v.loudness);
    if (far < nearest) {
      nearest = far;
      loudest = &v;
      loudestSource = &source;
    }
  }
  while (!steps_.empty() && now - steps_.front().at > kTrendSeconds + 0.5) steps_.pop_front();
  if (!loudest) {
    // A stride's gap is no silence; a second without them is.
    if (now - lastHeardTime_ > 1.0) steps_.clear();
    return false;
  }
  heardDistance_ = nearest;
  // Which way: the direction at the ears, turned back into the house by the heading.
  Vec3 ahead{forward.x, 0, forward.z};
  ahead = ahead.Length() > 1e-4f ? ahead.Normalized() : Vec3::Forward();
  const Vec3 right = Vec3::Cross(Vec3::Up(), ahead).Normalized();
  // Over the floor plan, and on which floor: its sounds come from a little below the ears on the
  // player's floor (as high on its body as the figure carries them), a storey lower on the one
  // under, a storey higher on the one over.
  const Vec3 d = loudest->direction;
  const float below = -d.y * heardDistance_;
  const float level = kEarAboveFloor - loudestSource->Object().LocalPosition().y;
  const float storeys = std::round(std::clamp((below - level) / kStorey, -1.0f, 1.0f));
  const float across = std::sqrt(std::fmax(0.0f, heardDistance_ * heardDistance_ - below * below));
  Vec3 way = right * d.x + ahead * d.z;
  way = way.Length() > 1e-4f ? way.Normalized() : ahead;
  heardAt_ = ear + way * across;
  const float floorHere = ear.y - kEarAboveFloor;
  heardAt_.y = floorHere - storeys * kStorey;
  // Coming or going, by its steps growing louder or fainter; a breath is where it stands.
  const bool trend =
      stepsLoudness > 0 && !steps_.empty() && now - steps_.front().at >= kTrendSeconds;
  approaching_ = trend && stepsLoudness > steps_.front().loudness * kLouder;
  receding_ = trend && stepsLoudness * kLouder < steps_.front().loudness;
  muffled_ = loudest->occluded;
  if (stepsLoudness > 0) steps_.push_back({now, stepsLoudness});
  return true;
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
  heardNow_ = false;
  const double now = runtime_.GetClock().Time();
  const PlayerHandler* p = ThePlayer();
  Scene* scene = runtime_.ActiveScene();
  SceneObject* enemy = scene ? finder_.Find(*scene, "Enemy") : nullptr;
  if (p && p->playerCamera && enemy && enemy->ActiveInHierarchy()) {
    const Vec3 at = enemy->Position();
    const Vec3 eye = p->playerCamera->Position();
    const bool seen = InView(eye, p->playerCamera->Forward(), at + Vec3{0, kChest, 0});
    heardNow_ = Listen(eye, p->playerCamera->Forward(), now);
    if (heardNow_) lastHeardTime_ = now;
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
    if (seen || heardNow_) {
      perceivedNow_ = true;
      last_ = seen ? at : heardAt_;
      lastTime_ = now;
    }
  }
  hunted_ = now - huntTime_ < kHuntLasts;
}

}  // namespace lh::app
