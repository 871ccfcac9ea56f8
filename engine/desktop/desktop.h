#pragma once
// Plays a runtime in a desktop window: SDL2 with OpenGL 3.3 core, the renderer, the phone's
// touch controls (a joystick on the left, a look area on the right) fed by real touches, the
// mouse as one finger and the keyboard, sound through SDL, and screenshots.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/desktop/renderer.h"
#include "engine/runtime.h"

namespace lh::desktop {

struct Screenshot {
  std::filesystem::path file;
  double at = 0;  // real seconds of the game's clock
};

struct WindowOptions {
  int width = 1280;
  int height = 720;
  std::vector<Screenshot> screenshots;
  std::filesystem::path content;  // where the clips' sound files are
  bool sound = true;
  // Prints milliseconds per rendered frame and draw calls once the run ends.
  bool stats = false;
};

// True when a window can be opened here (a display is set).
bool DisplayAvailable();

// "1280x720" into width and height; false, with the reason, when it is not one.
bool ParseSize(const std::string& text, int& width, int& height, std::string& error);

class Window;

// Opens the window over `runtime` (whose first scene has started) and hands it to `play`, which
// runs the frames: the interactive loop below, or a script. Returns 2 with the reason on `err`
// when the window cannot be opened, 1 when a screenshot could not be saved, else what `play`
// returns.
int WithWindow(Runtime& runtime, const WindowOptions& options, std::FILE* err,
               const std::function<int(Window&)>& play);

class Window {
 public:
  virtual ~Window() = default;
  // Runs frames as real time allows and draws after them, until the window is closed, the game
  // quits, or (with screenshots and `untilShots`) the last screenshot is taken.
  virtual int Loop(bool untilShots) = 0;
  // Draws the current scene once and waits for the drawing to finish (no frame is run).
  virtual FrameStats Draw() = 0;
};

}  // namespace lh::desktop
