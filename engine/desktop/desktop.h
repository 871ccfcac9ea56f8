#pragma once
// Plays a runtime in a desktop window: SDL2 with OpenGL 3.3 core, the renderer, the phone's
// touch controls (a joystick on the left, a look area on the right) fed by real touches, the
// mouse as one finger and the keyboard, sound through SDL, and screenshots.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/desktop/renderer.h"

namespace lh::desktop {

struct Screenshot {
  std::filesystem::path file;
  double at = 0;  // real seconds of the game's clock
};

struct WindowOptions {
  int width = 1280;
  int height = 720;
  std::vector<Screenshot> screenshots;
  std::filesystem::path content;  // the game's content folder, for the run's own readers
  bool sound = true;
  // Prints milliseconds per rendered frame and draw calls once the run ends.
  bool stats = false;
  // Only shows the game (a replay plays it): the window takes no touches, clicks, keys or pads
  // and leaves the screen's size to the game.
  bool watch = false;
  // What F9 does: keep the session so far as a replay (the flight recorder); none: nothing.
  std::function<void()> keepReplay;
};

// True when a window can be opened here (a display is set).
bool DisplayAvailable();

// "1280x720" into width and height; false, with the reason, when it is not one.
bool ParseSize(const std::string& text, int& width, int& height, std::string& error);

class Window;

// What a program playing the window through its events can put in SDL's queue.
enum class FingerAction { kDown, kMotion, kUp };
enum class Key { kW, kA, kS, kD, kE, kQ, kEnter, kEscape, kF9 };
enum class PadButton { kA, kB, kStart, kUp, kDown, kLeft, kRight };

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
  // Draws the frame as play shows it (the joystick's ring and the captions' dials too), without
  // showing it, and gives its pixels (rows from the top): what a player sees now.
  virtual Picture Grab() = 0;
  // How wide a line of text is drawn at `pixelSize` (before a label shrinks it to fit).
  virtual float TextWidth(std::string_view line, float pixelSize) const = 0;
  // Takes the window's events and draws the current scene on screen (no frame is run).
  virtual void Show() = 0;

  // For a program that plays through the window's events, as a person does (the autoplayer's
  // hands). Events go into SDL's queue (SDL_PushEvent) and the window takes them in its next
  // pump exactly like a person's: touches, the mouse and keys. Points are screen pixels, origin
  // bottom left.
  virtual void PushFinger(FingerAction action, std::int64_t finger, const Vec2& p) = 0;
  virtual void PushMouseButton(bool down, const Vec2& p) = 0;
  virtual void PushKey(Key key, bool down) = 0;
  // One frame as the interactive loop runs it: the events pumped, the controls fed to the game,
  // the frame run; then drawn (and shown) if `draw`.
  virtual void Step(bool draw) = 0;
  // What the hands see: the screen's size in pixels, where a button is when it can be pressed
  // there (shown, interactable and topmost at its centre), whether a finger put down at a point
  // lands on no button (so that it walks or looks), the joystick's reach, the look input (the
  // controller's units) per pixel a look finger drags, whether a finger holds the joystick now,
  // and whether the window was closed.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual std::optional<ScreenRect> ButtonRect(std::string_view name) = 0;
  // The track of the slider of that name where a finger can drag it now, if it is there.
  virtual std::optional<ScreenRect> SliderRect(std::string_view name) = 0;
  virtual bool LandsFree(const Vec2& p) = 0;
  virtual float JoystickRadius() const = 0;
  virtual float LookPerPixel() const = 0;
  virtual bool JoystickHeld() const = 0;
  virtual bool Closed() const = 0;
  // The key that presses the button of that name now, if one does (E the action at hand, Enter
  // a dialogue's answer, Q drops what is carried, Esc pauses and resumes).
  virtual std::optional<Key> KeyFor(std::string_view name) = 0;

  // A game controller for a program to play through: SDL's virtual pad, plugged in as a real
  // one is (false, with SDL's reason, when it cannot be made). Its sticks take raw deflections
  // (-1..1, y up: the window shapes them as a real pad's, desktop/gamepad.h) and its buttons are
  // pressed and let go; the window gets SDL's controller events for them. What the program may
  // look at: the name of the button that has the pad's focus (the d-pad moves it, A presses it,
  // drawn as a frame round the button), and how often the virtual pad was asked to rumble.
  virtual bool PlugVirtualPad(std::string& error) = 0;
  virtual void UnplugVirtualPad() = 0;
  virtual void SetPadStick(bool right, const Vec2& raw) = 0;
  virtual void SetPadButton(PadButton button, bool down) = 0;
  virtual std::optional<std::string> PadFocus() = 0;
  virtual int PadRumbles() const = 0;
};

}  // namespace lh::desktop
