#pragma once
// What a player knows of the enemy: where it was when last seen (in front of the eyes, nothing
// solid between) or heard (its steps among the sounds at the player's ears: which way they come
// from, and how far by how loud, and duller through a wall), whether they grow louder, how fast
// it was moving when seen, and whether it is after the player: the sting when it spots them, the
// chase's music, or the figure seen running, until none has come for a while. It knows the enemy
// by its sight and its sounds, as a player does, and nothing of what the enemy thinks.

#include <deque>
#include <string>

#include "app/viewpoint.h"
#include "engine/core/runtime.h"
#include "platform/math.h"

namespace lh::app {

class EnemySense {
 public:
  // Loudness at the ears (1: the sound at full volume close by) below which a sound is not heard
  // over the house's own murmur.
  static constexpr float kAudible = 0.05f;

  explicit EnemySense(Runtime& runtime) : runtime_(runtime) {}

  // Looks and listens; once a frame.
  void Update();

  // Seen or heard in this frame.
  bool Perceived() const { return perceivedNow_; }
  // Its steps heard in this frame; louder than a moment ago; how far they sound.
  bool Heard() const { return heardNow_; }
  bool Approaching() const { return heardNow_ && approaching_; }
  bool Receding() const { return heardNow_ && receding_; }
  // Dull: a wall or a shut door between.
  bool HeardThroughWall() const { return heardNow_ && muffled_; }
  float HeardDistance() const { return heardDistance_; }
  // Ever perceived; where, and how many game seconds ago.
  bool EverPerceived() const { return lastTime_ > -1e8; }
  const Vec3& LastKnown() const { return last_; }
  double SinceKnown() const;
  double SinceSeen() const;
  double SinceHeard() const;
  // How far the enemy was, when last perceived, from the player now (far for "never").
  float DistanceToLastKnown() const;
  // It spotted the player (the sting), the chase's music plays, or it was seen running, not long
  // ago.
  bool Hunted() const { return hunted_; }

 private:
  bool InView(const Vec3& eye, const Vec3& forward, const Vec3& at) const;
  // Takes in what the ears hear now; true when the steps are among it.
  bool Listen(const Vec3& ear, const Vec3& forward, double now);

  Runtime& runtime_;
  ObjectFinder finder_;
  Vec3 last_{};
  double lastTime_ = -1e9;
  double lastSeenTime_ = -1e9;
  double lastHeardTime_ = -1e9;
  Vec3 sample_{};  // where it was a moment ago, for its speed
  double sampleTime_ = -1e9;
  double huntTime_ = -1e9;  // the sting, the chase's music, or the enemy seen running
  bool perceivedNow_ = false;
  bool heardNow_ = false;
  bool approaching_ = false, receding_ = false, muffled_ = false;
  float heardDistance_ = 1e9f;
  Vec3 heardAt_{};
  struct Loudness {
    double at;
    float loudness;
  };
  std::deque<Loudness> steps_;  // the steps' loudness over the last moments
  bool hunted_ = false;
};

}  // namespace lh::app
