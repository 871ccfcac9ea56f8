/*
 * Opens an SDL window with an OpenGL context and runs the game in it, either in real time through
 * Loop or frame by frame through Step. Both go the same way: Pump hands the events to the parts,
 * ApplyControls steers the player, the runtime advances a frame, and the drawing follows. Input
 * made by the Push methods goes through SDL's own queue, so it takes effect at the next Pump.
 * ShotSystem calls back from the runtime's frames, so screenshots are taken whoever runs those
 * frames.
 */
#include "engine/desktop/desktop.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>

#include "engine/desktop/ad_cover.h"
#include "engine/desktop/frame_drawing.h"
#include "engine/desktop/key_buttons.h"
#include "engine/desktop/pad_controls.h"
#include "engine/desktop/screenshot_queue.h"
#include "engine/desktop/window_input.h"
#include "engine/desktop/window_screen.h"
#include "engine/desktop/window_sound.h"

namespace lh::desktop {

// Goes by the environment alone and opens no connection; a variable set to an empty string counts
// as unset.
bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// Each number must use up its whole part: "1280x720" splits at 4 and passes, while "1280x720x2"
// leaves "x2" over and is refused. On failure width or height may already have been overwritten.
bool ParseSize(const std::string& text, int& width, int& height, std::string& error) {
  const auto x = text.find('x');
  const auto num = [](std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 64 && out <= 8192;
  };
  if (x == std::string::npos || !num(std::string_view(text).substr(0, x), width) ||
      !num(std::string_view(text).substr(x + 1), height)) {
    error = "--size wants WIDTHxHEIGHT in pixels, each from 64 to 8192 (like 1280x720), not \"" +
            text + "\"";
    return false;
  }
  return true;
}

namespace {

// Declared ahead for ShotSystem's pointer; FrameStep is defined below the window class because it
// calls into it.
class SdlWindow;

// Takes the screenshots as the clock passes their times, in any frame loop (a script's too), and
// keeps the window answering while a script runs the frames.
class ShotSystem final : public System {
 public:
  explicit ShotSystem(SdlWindow& w) : window_(&w) {}
  void FrameStep() override;
  void Detach() { window_ = nullptr; }  // the window closed; the runtime may run on headless

 private:
  SdlWindow* window_;
};

// The window: SDL's window and GL context, and its parts wired together (the screen they share,
// the events into input, the pad and its focus, the ad's cover, the drawing, the sound and the
// screenshots), in the order of a frame.
class SdlWindow final : public Window {
 public:
  SdlWindow(Runtime& runtime, const WindowOptions& options, std::FILE* err)
      : runtime_(runtime),
        options_(options),
        err_(err),
        screen_(runtime),
        input_(screen_),
        pad_(screen_),
        sound_(runtime),
        drawing_(screen_, input_, pad_, err, options.stats),
        shots_(options.screenshots) {}
  // The parts close while the GL context, the window and SDL still exist. This also runs after an
  // Open that gave up half way, hence the null checks.
  ~SdlWindow() override {
    if (shotSystem_) shotSystem_->Detach();
    sound_.Close();
    drawing_.Close();
    pad_.Close();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool Open() {
    // SDL can make touches out of mouse events and the reverse; with both off, one press arrives
    // once.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // A pad keeps playing when another window has the keyboard (a virtual display has no focus).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(err_, "lockhouse: cannot open a window: %s\n", SDL_GetError());
      return false;
    }
    pad_.Open();
    // The GL attributes apply to windows created afterwards, so they come before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("Lockhouse", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options_.width, options_.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      std::fprintf(err_, "lockhouse: cannot open a window: %s\n", SDL_GetError());
      return false;
    }
    screen_.Attach(window_);
    if (options_.watch) screen_.Watch();
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      std::fprintf(err_, "lockhouse: no OpenGL 3.3 core context: %s\n", SDL_GetError());
      return false;
    }
    // Play waits for the display's refresh; a run with screenshots does not, so that it isn't held
    // to that pace.
    SDL_GL_SetSwapInterval(options_.screenshots.empty() ? 1 : 0);
    std::string why;
    if (!drawing_.Open(why)) {
      std::fprintf(err_, "lockhouse: %s\n", why.c_str());
      return false;
    }
    screen_.Resized();
    if (options_.sound) sound_.Open(err_);
    // Added last, so an Open that fails leaves nothing in the runtime that points at this window.
    shotSystem_ = &runtime_.AddSystem<ShotSystem>(*this);
    return true;
  }

  // Runs fixed steps against real time: the time passed is added to `owed` and paid off in whole
  // frames. With a step of 1/60 s, 0.040 s owed gives two frames and leaves about 0.007 s for the
  // next pass.
  int Loop(bool untilShots) override {
    looping_ = true;
    const double step = runtime_.Config().frameStep;
    auto last = std::chrono::steady_clock::now();
    // Starts with one step owed, so that the first pass runs a frame at once.
    double owed = step;
    // Screenshot runs step one frame per drawing, so that every shot is of its own frame.
    const bool shotByShot = untilShots && shots_.Asked();
    while (!quit_ && !runtime_.QuitRequested()) {
      if (shotByShot && shots_.AllTaken()) break;
      Pump();
      const auto now = std::chrono::steady_clock::now();
      owed += std::chrono::duration<double>(now - last).count();
      last = now;
      int frames = shotByShot ? 1 : std::min(5, static_cast<int>(owed / step));
      if (frames == 0) {
        // No frame is due yet: a short sleep keeps the loop from spinning, and nothing is drawn.
        SDL_Delay(1);
        continue;
      }
      owed = std::max(0.0, owed - frames * step);
      // Time beyond two steps is dropped. After a stall of one second at 1/60 s, five frames run
      // and about 0.92 s is cut to 0.033 s, so the game falls behind the clock instead of racing
      // to catch up.
      if (!shotByShot) owed = std::min(owed, step * 2);
      for (int i = 0; i < frames && !runtime_.QuitRequested(); ++i) {
        ApplyControls();
        runtime_.Frame();
      }
      drawing_.Render(true);
    }
    looping_ = false;
    return 0;
  }

  bool ShotFailed() const { return shots_.Failed(); }

  void PushFinger(FingerAction action, std::int64_t finger, const Vec2& p) override {
    SDL_Event e{};
    e.type = action == FingerAction::kDown     ? SDL_FINGERDOWN
             : action == FingerAction::kMotion ? SDL_FINGERMOTION
                                               : SDL_FINGERUP;
    e.tfinger.timestamp = SDL_GetTicks();
    e.tfinger.fingerId = finger;
    // SDL wants finger positions as fractions with y downwards, while p is in pixels with y
    // upwards: 180 on a height of 720 becomes 0.75.
    e.tfinger.x = p.x / static_cast<float>(screen_.Width());
    e.tfinger.y = 1 - p.y / static_cast<float>(screen_.Height());
    e.tfinger.pressure = action == FingerAction::kUp ? 0.0f : 1.0f;
    e.tfinger.windowID = SDL_GetWindowID(window_);
    SDL_PushEvent(&e);
  }
  void PushMouseButton(bool down, const Vec2& p) override {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const auto width = static_cast<float>(screen_.Width());
    const auto height = static_cast<float>(screen_.Height());
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = SDL_GetTicks();
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    // Mouse events are in window units, which differ from pixels on a high-DPI display: with a
    // window 640 wide showing 1280 pixels, x = 200 becomes 100. The y axis is flipped as well.
    e.button.x = static_cast<int>(p.x * static_cast<float>(ww) / width);
    e.button.y = static_cast<int>((height - p.y) * static_cast<float>(wh) / height);
    SDL_PushEvent(&e);
  }
  void PushKey(Key key, bool down) override {
    // Indexed by the value of Key, so the order here must follow that enum's.
    static constexpr SDL_Scancode kCodes[] = {
        SDL_SCANCODE_W, SDL_SCANCODE_A,      SDL_SCANCODE_S,      SDL_SCANCODE_D, SDL_SCANCODE_E,
        SDL_SCANCODE_Q, SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_F9};
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = kCodes[static_cast<int>(key)];
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    SDL_PushEvent(&e);
  }

  void Step(bool draw) override {
    // Tells AfterFrame, which runs inside this frame, that events and controls have already been
    // seen to.
    stepping_ = true;
    Pump();
    ApplyControls();
    runtime_.Frame();
    stepping_ = false;
    if (draw) drawing_.Render(true);
  }

  int Width() const override { return screen_.Width(); }
  int Height() const override { return screen_.Height(); }
  std::optional<ScreenRect> ButtonRect(std::string_view name) override {
    const UiLayout& layout = screen_.Layout();
    const UiItem* item = layout.Find(name);
    // The button counts only if a press at its centre would reach it; one covered there by another
    // button gives no rectangle.
    if (!item || !item->button || layout.ButtonAt(item->rect.Centre()) != item->button)
      return std::nullopt;
    return item->rect;
  }
  std::optional<ScreenRect> SliderRect(std::string_view name) override {
    const UiLayout& layout = screen_.Layout();
    const UiItem* item = layout.Find(name);
    if (!item || !item->slider || layout.SliderAt(item->rect.Centre()) != item) return std::nullopt;
    return item->rect;
  }
  bool LandsFree(const Vec2& p) override {
    const UiLayout& layout = screen_.Layout();
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(screen_.Width()) &&
           p.y < static_cast<float>(screen_.Height()) && !layout.ButtonAt(p);
  }
  float JoystickRadius() const override { return input_.JoystickRadius(); }
  float LookPerPixel() const override { return WindowInput::kTouchLook; }
  bool JoystickHeld() const override { return input_.MoveFinger() != nullptr; }
  std::optional<Key> KeyFor(std::string_view name) override {
    return lh::desktop::KeyFor(screen_, name);
  }
  bool Closed() const override { return quit_; }

  bool PlugVirtualPad(std::string& error) override { return pad_.PlugVirtual(error); }
  void UnplugVirtualPad() override { pad_.UnplugVirtual(); }
  void SetPadStick(bool right, const Vec2& raw) override { pad_.SetStick(right, raw); }
  void SetPadButton(PadButton button, bool down) override { pad_.SetButton(button, down); }
  std::optional<std::string> PadFocus() override { return pad_.Focused(); }
  int PadRumbles() const override { return pad_.Rumbles(); }

  FrameStats Draw() override {
    Pump();
    return drawing_.Still();
  }
  Picture Grab() override {
    // Draws afresh so that the pixels are of the current state, but takes in no events first,
    // unlike Draw and Show.
    drawing_.Render(false);
    return drawing_.ReadPixels();
  }
  float TextWidth(std::string_view line, float pixelSize) const override {
    return drawing_.TextWidth(line, pixelSize);
  }
  void Show() override {
    Pump();
    drawing_.Render(true);
  }

  // Called after every frame, by the shot system.
  void AfterFrame() {
    // Neither Loop nor Step is running this frame, so nobody else reads the window's events. They
    // are taken here, and the controls set now serve the next frame.
    if (!looping_ && !stepping_ && !options_.watch) {
      Pump();
      ApplyControls();
    }
    shots_.TakeDue(runtime_.GetClock().RealTime(), drawing_, err_);
  }

 private:
  // The window's events to its parts.
  void Pump() {
    // Cursor lock and ad cover are brought up to date before polling, so the events read below
    // already go to an ad that has opened.
    input_.FollowCursorLock();
    CoverWithAd();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT)
        quit_ = true;
      else if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) screen_.Resized();
      } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F9) {
        // Key repeats are ignored, so holding F9 asks for one replay. Quitting, resizing and F9
        // are handled ahead of the watch test and work during a replay too.
        if (!e.key.repeat && options_.keepReplay) options_.keepReplay();
      } else if (options_.watch) {
        continue;  // a replay's inputs are the recorded ones
      } else if (!pad_.Handle(e, cover_.Covering())) {
        input_.Handle(e, cover_);
      }
    }
  }

  // An ad that opened takes the fingers that were down.
  void CoverWithAd() {
    if (options_.watch) return;
    // LetGo is called only when an ad has just opened; the fingers it returns become the ad's.
    if (cover_.Follow(runtime_)) cover_.Take(runtime_, input_.LetGo());
  }

  // The controls into the player's controller, before each frame.
  void ApplyControls() {
    // On a change of scene the input and the pad forget what they held before they steer again.
    // The old pointer is only compared, not followed, and being null at first it makes the first
    // scene count as a change.
    if (runtime_.ActiveScene() != lastScene_) {
      lastScene_ = runtime_.ActiveScene();
      input_.Forget();
      pad_.Forget();
    }
    // An ad may have closed in the frame before, within one batch of frames: the player has the
    // controls back from the first frame the game runs again.
    CoverWithAd();
    input_.Steer(cover_.Covering(), pad_);
  }

  Runtime& runtime_;
  WindowOptions options_;
  std::FILE* err_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  // Declared before the input, the pad and the drawing, which are built with a reference to it:
  // members are constructed in the order of declaration.
  WindowScreen screen_;
  WindowInput input_;
  PadControls pad_;
  AdCover cover_;
  WindowSound sound_;
  FrameDrawing drawing_;
  ScreenshotQueue shots_;
  ShotSystem* shotSystem_ = nullptr;  // owned by the runtime
  bool quit_ = false, looping_ = false, stepping_ = false;
  const Scene* lastScene_ = nullptr;
};

void ShotSystem::FrameStep() {
  if (window_) window_->AfterFrame();
}

}  // namespace

// The window lives only as long as `play` runs. Returns 2 when it cannot be opened, and otherwise
// play's own code, except that a 0 becomes 1 if a screenshot failed.
int WithWindow(Runtime& runtime, const WindowOptions& options, std::FILE* err,
               const std::function<int(Window&)>& play) {
  SdlWindow window(runtime, options, err);
  if (!window.Open()) return 2;
  const int rc = play(window);
  return rc == 0 && window.ShotFailed() ? 1 : rc;
}

}  // namespace lh::desktop
