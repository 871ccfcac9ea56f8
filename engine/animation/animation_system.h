#pragma once
// The animation step of the frame: every live animation controller of the running scene advances
// by the frame's game time, so a time scale of 0 holds every pose, transition and event.

#include <cstdint>
#include <vector>

#include "engine/core/runtime.h"
#include "platform/animation.h"

namespace lh {

class AnimationSystem final : public System {
 public:
  explicit AnimationSystem(const Clock& clock) : clock_(clock) {}

  void FrameStep() override;
  void SceneStarting(Scene& scene) override {
    scene_ = &scene;
    controllers_.clear();
    seenVersion_ = ~std::uint64_t{0};
  }
  void SceneEnding(Scene& /*scene*/) override {
    scene_ = nullptr;
    controllers_.clear();
  }

 private:
  const Clock& clock_;
  Scene* scene_ = nullptr;
  // The scene's controllers in creation order, as of the scene's CreatedVersion() below.
  std::vector<AnimationController*> controllers_;
  std::uint64_t seenVersion_ = ~std::uint64_t{0};
};

// Adds the animation step to the frame.
void InstallAnimation(Runtime& runtime);

class Registry;
// The animation controller, by name with its fields (animation_types.cpp).
void RegisterAnimationTypes(Registry& registry);

}  // namespace lh
