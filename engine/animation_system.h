#pragma once
// The animation step of the frame: every live animation controller of the running scene advances
// by the frame's game time, so a time scale of 0 holds every pose, transition and event.

#include "engine/runtime.h"

namespace lh {

class AnimationSystem final : public System {
 public:
  explicit AnimationSystem(const Clock& clock) : clock_(clock) {}

  void FrameStep() override;
  void SceneStarting(Scene& scene) override { scene_ = &scene; }
  void SceneEnding(Scene& /*scene*/) override { scene_ = nullptr; }

 private:
  const Clock& clock_;
  Scene* scene_ = nullptr;
};

}  // namespace lh
