#pragma once
// A player that plays by itself: from the splash through the menu into the first level, and out
// of the house. It uses only what a person has: walking, looking and pressing the buttons on
// screen, through its hands (app/autoplay_hands.h): the movement controller's input headless, the
// window's touches, clicks and keys in a window. Its road through the house (which object to take
// or use, in which order) is data: content/settings/autoplay.json.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autoplay_hands.h"
#include "app/path_follower.h"
#include "app/viewpoint.h"
#include "engine/core/runtime.h"

namespace lh::app {

struct AutoplayStep {
  enum class Action { kTake, kUse, kOpen };
  Action action;
  std::string object;
};

// Reads the road; false with the reason when the file is not one.
bool ReadAutoplaySteps(const std::filesystem::path& file, std::vector<AutoplayStep>& steps,
                       std::string& error);

struct AutoplayResult {
  bool won = false;
  double gameSeconds = 0;
  int catches = 0;
  int revives = 0;
};

class Autoplayer final : private Walker {
 public:
  Autoplayer(Runtime& runtime, AutoplayHands& hands, bool ghostMode,
             std::vector<AutoplayStep> steps)
      : runtime_(runtime),
        hands_(hands),
        follower_(runtime, *this),
        ghost_(ghostMode),
        steps_(std::move(steps)) {}
  // Plays until the level is won or `limit` game seconds have passed.
  AutoplayResult Play(double limit);

 private:
  // Walker
  AutoplayHands& Hands() override { return hands_; }
  // One frame, answering what pops up on the way (the video offer, the ghost-mode ad).
  void Frame() override;
  bool Visible(const std::string& name) override;
  // Presses the button once it can be pressed (an ad is not in the way), waiting up to 3 s.
  bool Press(const std::string& name) override;
  void Note(const std::string& what) override;

  bool AdShowing() const;
  bool WaitFor(const std::string& name, double seconds);
  bool GoTo(SceneObject& target);
  bool Aim(SceneObject& target);
  bool Do(const AutoplayStep& step);

  Runtime& runtime_;
  AutoplayHands& hands_;
  PathFollower follower_;
  ObjectFinder finder_;
  bool ghost_;
  std::vector<AutoplayStep> steps_;
  AutoplayResult result_;
  double limit_ = 0;
  bool wasCaught_ = false;
  std::size_t logSeen_ = 0;
};

}  // namespace lh::app
