#pragma once
// The frame's drawing in the window: the scene and its UI, the joystick's ring under the walking
// thumb, the captions' dials, and over everything the cards (the ad's, else the pad's focus, and
// the application's notice); then shown, and timed when asked.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/desktop/pad_controls.h"
#include "engine/desktop/renderer.h"
#include "engine/desktop/window_input.h"
#include "engine/desktop/window_screen.h"

namespace lh::desktop {

class FrameDrawing {
 public:
  // With `stats`, each frame drawn prints its milliseconds and draw calls on `err`.
  FrameDrawing(WindowScreen& screen, const WindowInput& input, PadControls& pad, std::FILE* err,
               bool stats)
      : screen_(screen), input_(input), pad_(pad), err_(err), stats_(stats) {}

  // False, with the reason, when the renderer cannot be set up (a GL context is current).
  bool Open(std::string& why);
  void Close() { renderer_.reset(); }

  // The active scene as play shows it; swapped onto the screen, or (`swap` false, for a
  // screenshot) finished in the back buffer. The listener follows the camera drawn.
  void Render(bool swap);
  // The scene with its UI and cards only, finished (no frame is run).
  FrameStats Still();
  // The pixels of the last frame drawn.
  Picture ReadPixels() const { return renderer_->ReadPixels(screen_.Width(), screen_.Height()); }
  float TextWidth(std::string_view line, float pixelSize) const {
    return renderer_->TextWidth(line, pixelSize);
  }

 private:
  std::vector<CardPart> Cards(double now);
  // The renderer set to the quality the game's settings ask for.
  void Settle();

  WindowScreen& screen_;
  const WindowInput& input_;
  PadControls& pad_;
  std::FILE* err_;
  bool stats_;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace lh::desktop
