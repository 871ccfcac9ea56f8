#pragma once
// The screenshots a run asked for, taken in the order of their times as the game's clock passes
// them: each of the frame as it is then, written as a PNG.

#include <cstdio>
#include <vector>

#include "engine/desktop/desktop.h"
#include "engine/desktop/frame_drawing.h"

namespace lh::desktop {

class ScreenshotQueue {
 public:
  explicit ScreenshotQueue(std::vector<Screenshot> shots);

  // Whether any was asked for, and whether every one is taken.
  bool Asked() const { return asked_; }
  bool AllTaken() const { return shots_.empty(); }
  // Takes those due by `now` (real seconds of the game's clock), drawn by `drawing`; says each
  // on `err`, or why it could not be written.
  void TakeDue(double now, FrameDrawing& drawing, std::FILE* err);
  bool Failed() const { return failed_; }

 private:
  std::vector<Screenshot> shots_;
  bool asked_ = false;
  bool failed_ = false;
};

}  // namespace lh::desktop
