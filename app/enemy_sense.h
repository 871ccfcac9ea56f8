#pragma once
// What a player knows of the enemy: where it was when last seen (in front of the eyes, nothing
// solid between) or heard (its heavy steps close by, through a wall too), how fast it was moving
// when seen, and whether it is after the player: the sting when it spots them, or the figure seen
// running, until neither has happened for a while. It knows the enemy by sight, as a player does,
// and nothing of what the enemy thinks.

#include <string>

#include "app/viewpoint.h"
#include "engine/core/runtime.h"
#include "platform/math.h"

namespace lh::app {

class EnemySense {
 public:
  explicit EnemySense(Runtime& runtime) : runtime_(runtime) {}

  // Looks and listens; once a frame.
  void Update();

  // Seen or heard in this frame.
  bool Perceived() const { return perceivedNow_; }
  // Ever perceived; where, and how many game seconds ago.
  bool EverPerceived() const { return lastTime_ > -1e8; }
  const Vec3& LastKnown() const { return last_; }
  double SinceKnown() const;
  double SinceSeen() const;
  // How far the enemy was, when last perceived, from the player now (far for "never").
  float DistanceToLastKnown() const;
  // It spotted the player (the sting) or was seen running, not long ago.
  bool Hunted() const { return hunted_; }

 private:
  bool InView(const Vec3& eye, const Vec3& forward, const Vec3& at) const;

  Runtime& runtime_;
  ObjectFinder finder_;
  Vec3 last_{};
  double lastTime_ = -1e9;
  double lastSeenTime_ = -1e9;
  Vec3 sample_{};  // where it was a moment ago, for its speed
  double sampleTime_ = -1e9;
  double huntTime_ = -1e9;  // the sting, or the enemy seen running
  bool perceivedNow_ = false;
  bool hunted_ = false;
  bool stingWasPlaying_ = false;
};

}  // namespace lh::app
