#include "engine/desktop/desktop.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>

#include "engine/ads/ad_networks.h"
#include "engine/audio/audio_system.h"
#include "engine/desktop/ad_card.h"
#include "engine/desktop/gamepad.h"
#include "engine/desktop/notice_line.h"
#include "engine/desktop/renderer.h"
#include "engine/desktop/sdl_audio.h"
#include "engine/desktop/touch_controls.h"
#include "engine/desktop/ui_layout.h"
#include "engine/input/input_system.h"
#include "platform/audio.h"
#include "platform/input.h"

namespace lh::desktop {

bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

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

class SdlWindow final : public Window {
 public:
  SdlWindow(Runtime& runtime, const WindowOptions& options, std::FILE* err)
      : runtime_(runtime), options_(options), err_(err), shots_(options.screenshots) {
    std::sort(shots_.begin(), shots_.end(),
              [](const Screenshot& a, const Screenshot& b) { return a.at < b.at; });
  }
  ~SdlWindow() override {
    if (shotSystem_) shotSystem_->Detach();
    if (audio_) {
      if (AudioSystem* a = AudioSystem::Of(runtime_.Engine())) a->SetBackend(nullptr);
    }
    renderer_.reset();
    pads_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool Open() {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // A pad keeps playing when another window has the keyboard (a virtual display has no focus).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(err_, "lockhouse: cannot open a window: %s\n", SDL_GetError());
      return false;
    }
    // Game controllers, if SDL can have them here; the game plays without otherwise.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) pads_ = std::make_unique<Gamepads>();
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
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      std::fprintf(err_, "lockhouse: no OpenGL 3.3 core context: %s\n", SDL_GetError());
      return false;
    }
    SDL_GL_SetSwapInterval(options_.screenshots.empty() ? 1 : 0);
    renderer_ = std::make_unique<Renderer>();
    std::string why;
    if (!renderer_->Init(why)) {
      std::fprintf(err_, "lockhouse: %s\n", why.c_str());
      return false;
    }
    Resized();
    if (options_.sound) {
      auto audio = SdlAudio::Open(options_.content, err_, why);
      if (audio) {
        audio_ = audio.get();
        if (AudioSystem* a = AudioSystem::Of(runtime_.Engine())) a->SetBackend(std::move(audio));
      } else {
        std::fprintf(err_, "lockhouse: playing without sound: %s\n", why.c_str());
      }
    }
    shotSystem_ = &runtime_.AddSystem<ShotSystem>(*this);
    return true;
  }

  int Loop(bool untilShots) override {
    looping_ = true;
    const double step = runtime_.Config().frameStep;
    auto last = std::chrono::steady_clock::now();
    double owed = step;
    while (!quit_ && !runtime_.QuitRequested()) {
      if (untilShots && !options_.screenshots.empty() && shots_.empty()) break;
      Pump();
      const auto now = std::chrono::steady_clock::now();
      owed += std::chrono::duration<double>(now - last).count();
      last = now;
      // Screenshot runs step one frame per drawing, so that every shot is of its own frame.
      int frames = untilShots && !options_.screenshots.empty()
                       ? 1
                       : std::min(5, static_cast<int>(owed / step));
      if (frames == 0) {
        SDL_Delay(1);
        continue;
      }
      owed = std::max(0.0, owed - frames * step);
      if (!(untilShots && !options_.screenshots.empty())) owed = std::min(owed, step * 2);
      for (int i = 0; i < frames && !runtime_.QuitRequested(); ++i) {
        ApplyControls();
        runtime_.Frame();
      }
      Render(true);
    }
    looping_ = false;
    return 0;
  }

  bool ShotFailed() const { return shotFailed_; }

  void PushFinger(FingerAction action, std::int64_t finger, const Vec2& p) override {
    SDL_Event e{};
    e.type = action == FingerAction::kDown     ? SDL_FINGERDOWN
             : action == FingerAction::kMotion ? SDL_FINGERMOTION
                                               : SDL_FINGERUP;
    e.tfinger.timestamp = SDL_GetTicks();
    e.tfinger.fingerId = finger;
    e.tfinger.x = p.x / static_cast<float>(width_);
    e.tfinger.y = 1 - p.y / static_cast<float>(height_);
    e.tfinger.pressure = action == FingerAction::kUp ? 0.0f : 1.0f;
    e.tfinger.windowID = SDL_GetWindowID(window_);
    SDL_PushEvent(&e);
  }
  void PushMouseButton(bool down, const Vec2& p) override {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = SDL_GetTicks();
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(p.x * static_cast<float>(ww) / static_cast<float>(width_));
    e.button.y = static_cast<int>((static_cast<float>(height_) - p.y) * static_cast<float>(wh) /
                                  static_cast<float>(height_));
    SDL_PushEvent(&e);
  }
  void PushKey(Key key, bool down) override {
    static constexpr SDL_Scancode kCodes[] = {
        SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_S,      SDL_SCANCODE_D,
        SDL_SCANCODE_E, SDL_SCANCODE_Q, SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE};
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
    stepping_ = true;
    Pump();
    ApplyControls();
    runtime_.Frame();
    stepping_ = false;
    if (draw) Render(true);
  }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::optional<ScreenRect> ButtonRect(std::string_view name) override {
    Layout();
    const UiItem* item = layout_.Find(name);
    if (!item || !item->button || layout_.ButtonAt(item->rect.Centre()) != item->button)
      return std::nullopt;
    return item->rect;
  }
  std::optional<ScreenRect> SliderRect(std::string_view name) override {
    Layout();
    const UiItem* item = layout_.Find(name);
    if (!item || !item->slider || layout_.SliderAt(item->rect.Centre()) != item)
      return std::nullopt;
    return item->rect;
  }
  bool LandsFree(const Vec2& p) override {
    Layout();
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(width_) &&
           p.y < static_cast<float>(height_) && !layout_.ButtonAt(p);
  }
  float JoystickRadius() const override {
    const float fit =
        std::min(static_cast<float>(width_) / 1920.0f, static_cast<float>(height_) / 1080.0f);
    return std::max(30.0f, 120.0f * fit / 0.5f);
  }
  float LookPerPixel() const override { return kTouchLook; }
  bool JoystickHeld() const override { return controls_.MoveFinger() != nullptr; }
  std::optional<Key> KeyFor(std::string_view name) override {
    static constexpr std::pair<Key, SDL_Keycode> kKeys[] = {{Key::kE, SDLK_e},
                                                            {Key::kQ, SDLK_q},
                                                            {Key::kEnter, SDLK_RETURN},
                                                            {Key::kEscape, SDLK_ESCAPE}};
    for (const auto& [key, code] : kKeys)
      if (const UiItem* item = KeyButton(code); item && item->object->Name() == name) return key;
    return std::nullopt;
  }
  bool Closed() const override { return quit_; }

  bool PlugVirtualPad(std::string& error) override {
    const char* why = "this SDL has no game controllers";
    if (pads_ && pads_->PlugVirtual(why)) return true;
    error = why;
    return false;
  }
  void UnplugVirtualPad() override {
    if (pads_) pads_->UnplugVirtual();
  }
  void SetPadStick(bool right, const Vec2& raw) override {
    if (pads_) pads_->SetVirtualStick(right, raw);
  }
  void SetPadButton(PadButton button, bool down) override {
    static constexpr SDL_GameControllerButton kButtons[] = {
        SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,
        SDL_CONTROLLER_BUTTON_START,     SDL_CONTROLLER_BUTTON_DPAD_UP,
        SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
    if (pads_) pads_->SetVirtualButton(kButtons[static_cast<int>(button)], down);
  }
  std::optional<std::string> PadFocus() override {
    if (const UiItem* item = FocusItem()) return item->object->Name();
    return std::nullopt;
  }
  int PadRumbles() const override { return pads_ ? pads_->VirtualRumbles() : 0; }

  FrameStats Draw() override {
    Pump();
    const Scene* s = runtime_.ActiveScene();
    if (!s) return {};
    layout_.Build(*s, width_, height_);
    const double now = runtime_.GetClock().RealTime();
    const FrameStats st = renderer_->Draw(*s, layout_, width_, height_, now, {}, Card(now));
    glFinish();
    return st;
  }

  // Called after every frame, by the shot system.
  void AfterFrame() {
    if (!looping_ && !stepping_) {
      Pump();
      ApplyControls();
    }
    while (!shots_.empty() && runtime_.GetClock().RealTime() + 1e-9 >= shots_.front().at) {
      Render(false);
      const Picture pic = renderer_->ReadPixels(width_, height_);
      std::string why;
      if (!WritePng(shots_.front().file, pic, why)) {
        std::fprintf(err_, "lockhouse: %s\n", why.c_str());
        shotFailed_ = true;
      } else
        std::fprintf(err_, "lockhouse: screenshot %s at %.2f s\n", shots_.front().file.c_str(),
                     runtime_.GetClock().RealTime());
      shots_.erase(shots_.begin());
    }
  }

 private:
  void Resized() {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    if (InputSystem* in = InputSystem::Of(runtime_.Engine())) in->SetScreenSize(width_, height_);
  }

  Vec2 ToScreen(int x, int y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float sx = static_cast<float>(width_) / static_cast<float>(std::max(1, ww));
    const float sy = static_cast<float>(height_) / static_cast<float>(std::max(1, wh));
    return {static_cast<float>(x) * sx, static_cast<float>(height_) - static_cast<float>(y) * sy};
  }

  void FingerDown(int id, const Vec2& p) {
    Layout();
    controls_.Down(id, p, layout_, width_);
    if (InputSystem* in = InputSystem::Of(runtime_.Engine())) in->BeginTouch(id, p);
  }
  void FingerMove(int id, const Vec2& p) {
    controls_.Move(id, p);
    if (InputSystem* in = InputSystem::Of(runtime_.Engine())) in->MoveTouch(id, p);
  }
  void FingerUp(int id) {
    Layout();
    if (InputSystem* in = InputSystem::Of(runtime_.Engine())) in->EndTouch(id);
    if (Button* b = controls_.Up(id, layout_)) b->Press();
  }

  void Layout() {
    if (const Scene* s = runtime_.ActiveScene()) layout_.Build(*s, width_, height_);
  }

  // The button a key presses now: the first of its buttons that is on screen and can be pressed.
  const UiItem* KeyButton(SDL_Keycode key) {
    struct KeyButtons {
      SDL_Keycode key;
      std::array<std::string_view, 4> names;
    };
    static constexpr KeyButtons kKeys[] = {
        {SDLK_ESCAPE, {"SettingsBackButton", "ResumeButton", "PauseButton"}},
        {SDLK_e, {"performTask_BTN", "pickUpHand_BTN", "doorOpenClose_BTN"}},
        {SDLK_q, {"dropHand_BTN"}},
        {SDLK_RETURN,
         {"ObjectiveOKButton", "TaskCompleteContinueButton", "NoAdsCloseButton", "NextButton"}},
    };
    Layout();
    for (const KeyButtons& k : kKeys)
      if (k.key == key)
        for (const std::string_view n : k.names)
          if (const UiItem* item = n.empty() ? nullptr : layout_.Find(n);
              item && item->button && layout_.ButtonAt(item->rect.Centre()) == item->button)
            return item;  // a key presses only what a finger could
    return nullptr;
  }
  void PressWithKey(SDL_Keycode key) {
    if (const UiItem* item = KeyButton(key)) item->button->Press();
  }

  void Pump() {
    FollowCursorLock();
    CoverWithAd();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          quit_ = true;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Resized();
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button != SDL_BUTTON_LEFT || relative_) break;
          if (adCovering_)
            eaten_.insert(kMouseFinger);
          else
            FingerDown(kMouseFinger, ToScreen(e.button.x, e.button.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button != SDL_BUTTON_LEFT || relative_) break;
          if (!eaten_.erase(kMouseFinger)) FingerUp(kMouseFinger);
          break;
        case SDL_MOUSEMOTION:
          if (adCovering_) break;
          if (relative_)
            mouseLook_ = mouseLook_ + Vec2{static_cast<float>(e.motion.xrel),
                                           -static_cast<float>(e.motion.yrel)};
          else if ((e.motion.state & SDL_BUTTON_LMASK) && !eaten_.count(kMouseFinger))
            FingerMove(kMouseFinger, ToScreen(e.motion.x, e.motion.y));
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          const Vec2 p{e.tfinger.x * static_cast<float>(width_),
                       (1 - e.tfinger.y) * static_cast<float>(height_)};
          auto [it, fresh] = fingerIds_.try_emplace(e.tfinger.fingerId, nextFinger_);
          if (fresh) ++nextFinger_;
          const int id = it->second;
          if (e.type == SDL_FINGERDOWN && adCovering_) eaten_.insert(id);
          const bool eaten = eaten_.count(id) > 0;
          if (e.type == SDL_FINGERUP) {
            if (!eaten) FingerUp(id);
            eaten_.erase(id);
            fingerIds_.erase(it);
          } else if (!eaten) {
            if (e.type == SDL_FINGERDOWN) FingerDown(id, p);
            if (e.type == SDL_FINGERMOTION) FingerMove(id, p);
          }
          break;
        }
        case SDL_CONTROLLERDEVICEADDED:
          if (pads_) pads_->Added(e.cdevice.which);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          if (pads_) pads_->Removed(e.cdevice.which);
          break;
        case SDL_CONTROLLERBUTTONDOWN:
          if (!adCovering_) PadButtonDown(e.cbutton.button);
          break;
        case SDL_KEYUP:
          held_.erase(e.key.keysym.scancode);
          break;
        case SDL_KEYDOWN:
          if (e.key.repeat || adCovering_) break;
          held_.insert(e.key.keysym.scancode);
          switch (e.key.keysym.sym) {
            case SDLK_ESCAPE:
              if (InputSystem* in = InputSystem::Of(runtime_.Engine());
                  in && in->CursorLockState() != CursorLock::kNone) {
                in->SetCursorLockState(CursorLock::kNone);
                FollowCursorLock();
              }
              PressWithKey(SDLK_ESCAPE);
              break;
            case SDLK_e:
            case SDLK_q:
            case SDLK_RETURN:
              PressWithKey(e.key.keysym.sym);
              break;
            case SDLK_TAB:
              if (InputSystem* in = InputSystem::Of(runtime_.Engine()))
                in->SetCursorLockState(in->CursorLockState() == CursorLock::kLocked
                                           ? CursorLock::kNone
                                           : CursorLock::kLocked);
              FollowCursorLock();
              break;
            default:
              break;
          }
          break;
        default:
          break;
      }
    }
  }

  // The cursor as the game wants it (the input system holds what it set; Tab and Esc set it
  // too): locked is mouse-look in SDL's relative mode, confined keeps it in the window.
  void FollowCursorLock() {
    const InputSystem* in = InputSystem::Of(runtime_.Engine());
    const CursorLock lock = in ? in->CursorLockState() : CursorLock::kNone;
    const bool visible = in ? in->CursorVisible() : true;
    if (lock != appliedLock_) {
      relative_ = lock == CursorLock::kLocked;
      SDL_SetRelativeMouseMode(relative_ ? SDL_TRUE : SDL_FALSE);
      SDL_SetWindowGrab(window_, lock == CursorLock::kConfined ? SDL_TRUE : SDL_FALSE);
      appliedLock_ = lock;
      if (relative_) mouseLook_ = {};
    }
    if (visible != cursorShown_) {
      SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
      cursorShown_ = visible;
    }
  }

  RigidbodyFirstPersonController* Player() const {
    const Scene* s = runtime_.ActiveScene();
    if (!s) return nullptr;
    for (Component* c : s->CreatedComponents())
      if (auto* p = dynamic_cast<RigidbodyFirstPersonController*>(c); p && p->IsActiveAndEnabled())
        return p;
    return nullptr;
  }

  // The joystick, the look drag and the keys into the player's controller, before each frame.
  void ApplyControls() {
    if (runtime_.ActiveScene() != lastScene_) {
      lastScene_ = runtime_.ActiveScene();
      controls_.Clear();
      focus_.clear();
    }
    // An ad may have closed in the frame before, within one batch of frames: the player has the
    // controls back from the first frame the game runs again.
    CoverWithAd();
    RigidbodyFirstPersonController* player = Player();
    Layout();
    // Look input under a dialogue (the pause panel among them) goes unused.
    const bool dialogue = layout_.DialogueUp();
    const Vec2 look =
        dialogue ? Vec2{} : controls_.TakeLook() * kTouchLook + mouseLook_ * kMouseLook;
    controls_.TakeLook();
    mouseLook_ = {};
    if (!player || adCovering_) {
      if (player && (lastMove_.x != 0 || lastMove_.y != 0)) {
        player->SetMoveInput({});
        lastMove_ = {};
      }
      return;
    }
    Vec2 move = controls_.Move(JoystickRadius());
    const auto held = [this](SDL_Scancode c) { return held_.count(c) ? 1 : 0; };
    const Vec2 k{static_cast<float>(held(SDL_SCANCODE_D) - held(SDL_SCANCODE_A)),
                 static_cast<float>(held(SDL_SCANCODE_W) - held(SDL_SCANCODE_S))};
    if (k.x != 0 || k.y != 0) move = k;
    Vec2 padLook{};
    ApplyPad(move, padLook, dialogue);
    if (move.x != lastMove_.x || move.y != lastMove_.y || move.x != 0 || move.y != 0) {
      player->SetMoveInput(move);
      lastMove_ = move;
    }
    const auto arrows = static_cast<float>(held(SDL_SCANCODE_RIGHT) - held(SDL_SCANCODE_LEFT));
    const auto pitch = static_cast<float>(held(SDL_SCANCODE_UP) - held(SDL_SCANCODE_DOWN));
    const Vec2 total = look + padLook + (dialogue ? Vec2{} : Vec2{arrows, pitch} * kArrowLook);
    if (total.x != 0 || total.y != 0) player->AddLookInput(total);
  }

  // ---- The game controller: A presses, B drops, Start pauses, the d-pad moves a focus. ----

  void PadButtonDown(Uint8 button) {
    switch (button) {
      case SDL_CONTROLLER_BUTTON_A:
        PadAccept();
        break;
      case SDL_CONTROLLER_BUTTON_B:
        PressWithKey(SDLK_q);
        break;
      case SDL_CONTROLLER_BUTTON_START:
        PressWithKey(SDLK_ESCAPE);
        break;
      case SDL_CONTROLLER_BUTTON_DPAD_UP:
        MoveFocus({0, 1});
        break;
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        MoveFocus({0, -1});
        break;
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        MoveFocus({-1, 0});
        break;
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        MoveFocus({1, 0});
        break;
      default:
        break;
    }
  }

  // Buttons a finger could press and sliders it could drag now, in drawing order.
  std::vector<const UiItem*> Pressable() {
    Layout();
    std::vector<const UiItem*> out;
    for (const UiItem& item : layout_.Items())
      if ((item.button && layout_.ButtonAt(item.rect.Centre()) == item.button) ||
          (item.slider && layout_.SliderAt(item.rect.Centre()) == &item))
        out.push_back(&item);
    return out;
  }
  const UiItem* FocusItem() {
    if (focus_.empty()) return nullptr;
    for (const UiItem* item : Pressable())
      if (item->object->Name() == focus_) return item;
    return nullptr;
  }

  // A presses the button the d-pad focused (in play the focus goes once it is pressed, so that A
  // is the action again); without one, the action at hand (as E) in play, else a dialogue's
  // answer (as Enter); with nothing to press it shows the focus.
  void PadAccept() {
    Layout();
    const bool menu = !Player() || layout_.DialogueUp();
    if (const UiItem* focused = FocusItem()) {
      if (!focused->button) return;  // a slider moves with the d-pad's left and right
      if (!menu) focus_.clear();
      focused->button->Press();
      return;
    }
    for (const SDL_Keycode key : {SDLK_e, SDLK_RETURN})
      if (const UiItem* item = (menu && key == SDLK_e) ? nullptr : KeyButton(key)) {
        item->button->Press();
        return;
      }
    MoveFocus({});
  }

  // The d-pad: the nearest pressable button or slider that way from the focused one (a step aside
  // counts twice its length), or the topmost, leftmost one when none has the focus.
  void MoveFocus(const Vec2& way) {
    const std::vector<const UiItem*> buttons = Pressable();
    const UiItem* from = FocusItem();
    // Left and right on a focused slider move its knob a step (the ends stop it).
    if (from && from->slider && way.y == 0 && way.x != 0) {
      from->slider->SetValue(from->slider->value + way.x * kPadSliderStep);
      return;
    }
    const UiItem* best = nullptr;
    float bestScore = 0;
    for (const UiItem* item : buttons) {
      float score = 0;
      if (!from) {
        score = -item->rect.Centre().y * 4 + item->rect.Centre().x;
      } else {
        const Vec2 d = item->rect.Centre() - from->rect.Centre();
        const float along = d.x * way.x + d.y * way.y;
        if (item == from || along <= 1) continue;
        score = along + CrossGap(from->rect, item->rect, way) * 2;
      }
      if (!best || score < bestScore) {
        best = item;
        bestScore = score;
      }
    }
    if (best) focus_ = best->object->Name();
  }

  // How far apart two rectangles lie across a d-pad step's way: the gap between their extents
  // (none when they overlap), so that a short switch below a long slider is straight below it.
  static float CrossGap(const ScreenRect& a, const ScreenRect& b, const Vec2& way) {
    const bool vertical = way.x == 0;
    const float a0 = vertical ? a.x : a.y, a1 = a0 + (vertical ? a.w : a.h);
    const float b0 = vertical ? b.x : b.y, b1 = b0 + (vertical ? b.w : b.h);
    return std::max({0.0f, b0 - a1, a0 - b1});
  }

  // A frame round the focused button.
  void FocusFrame(std::vector<CardPart>& parts) {
    const UiItem* item = FocusItem();
    if (!item) return;
    const ScreenRect r = item->rect;
    const float t = std::max(2.0f, 6 * layout_.Scale());
    const Color c{1, 0.82f, 0.3f, 1};
    parts.push_back({{r.x - t, r.y - t, r.w + 2 * t, t}, c, {}, 0});
    parts.push_back({{r.x - t, r.y + r.h, r.w + 2 * t, t}, c, {}, 0});
    parts.push_back({{r.x - t, r.y, t, r.h}, c, {}, 0});
    parts.push_back({{r.x + r.w, r.y, t, r.h}, c, {}, 0});
  }

  // The sticks into the walk and the look (full tilt turns kPadLookPerFrame units a frame), and the
  // game's rumble out to the pads.
  void ApplyPad(Vec2& move, Vec2& look, bool dialogue) {
    if (!pads_) return;
    if (InputSystem* in = InputSystem::Of(runtime_.Engine())) {
      const InputSystem::RumbleRequest r = in->TakeRumble();
      if (r.asked) pads_->Rumble(r.strength, r.seconds);
    }
    if (!pads_->Any()) return;
    const Vec2 stick = pads_->LeftStick();
    if (stick.Length() > move.Length()) move = stick;
    if (!dialogue) look = look + pads_->RightStick() * kPadLookPerFrame;
  }

  // Just left of each caption line (the label "captions" shows them one a line, centred), a
  // small dial whose bright dot points where the sound came from: up is ahead, down behind.
  void CaptionPointers(std::vector<Overlay>& overlays) const {
    const Audio* audio = runtime_.Engine().audio;
    const UiItem* item = layout_.Find("captions");
    if (!audio || !item || !item->label || audio->Captions().empty()) return;
    const auto& lines = audio->Captions();
    const float lineH = item->label->fontSize * layout_.Scale() * 1.25f;
    const float top =
        item->rect.y + item->rect.h / 2 + lineH * static_cast<float>(lines.size()) / 2;
    const float r = lineH * 0.4f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Caption& c = lines[i];
      if (c.where.empty()) continue;
      const float width =
          std::min(renderer_->TextWidth(c.Line(), item->label->fontSize * layout_.Scale()),
                   item->rect.w * 0.96f);
      const Vec2 at{item->rect.Centre().x - width / 2 - r * 1.5f,
                    top - lineH * (static_cast<float>(i) + 0.5f)};
      overlays.push_back({at, r, {1, 1, 1, 0.35f * c.opacity}});
      overlays.push_back({at + c.pointer * (r * 0.75f), r * 0.35f, {1, 0.85f, 0.5f, c.opacity}});
    }
  }

  const AdPanel* OpenAd() const {
    const SimulatedAdNetworks* ads = SimulatedAdNetworks::Of(runtime_.Engine());
    return ads && ads->Panel().open ? &ads->Panel() : nullptr;
  }

  std::vector<CardPart> Card(double now) {
    const AdPanel* ad = OpenAd();
    std::vector<CardPart> parts =
        ad ? AdCard(*ad, now, width_, height_, layout_.Scale()) : std::vector<CardPart>{};
    if (!ad) FocusFrame(parts);
    AddNoticeLine(runtime_.App().Notice(), width_, layout_.Scale(), parts);
    return parts;
  }

  // A full-screen ad takes every touch, click and key while it shows, as a phone's does: the
  // fingers that were down when it opened are let go, and one that lands on it belongs to it
  // until it is lifted.
  void CoverWithAd() {
    const bool open = OpenAd() != nullptr;
    if (open && !adCovering_) {
      InputSystem* in = InputSystem::Of(runtime_.Engine());
      for (const int id : controls_.Release()) {
        eaten_.insert(id);
        if (in) in->CancelTouch(id);
      }
      mouseLook_ = {};
    }
    adCovering_ = open;
  }

  void Render(bool swap) {
    const Scene* s = runtime_.ActiveScene();
    if (!s) return;
    layout_.Build(*s, width_, height_);
    std::vector<Overlay> overlays;
    if (const auto* f = controls_.MoveFinger()) {
      const float r = 110.0f * layout_.Scale() * 1.5f;
      overlays.push_back({f->origin, r, {1, 1, 1, 0.6f}});
      overlays.push_back({f->last, r * 0.45f, {1, 0.8f, 0.7f, 0.9f}});
    }
    CaptionPointers(overlays);
    const auto t0 = std::chrono::steady_clock::now();
    const double now = runtime_.GetClock().RealTime();
    const FrameStats st = renderer_->Draw(*s, layout_, width_, height_, now, overlays, Card(now));
    if (audio_) audio_->SetListener({renderer_->ListenerPosition(), renderer_->ListenerRight()});
    if (swap)
      SDL_GL_SwapWindow(window_);
    else
      glFinish();
    if (options_.stats) {
      if (swap) glFinish();
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      std::fprintf(err_, "frame %s %.2f ms %d draw calls %d meshes %d remade\n", s->Name().c_str(),
                   ms, st.drawCalls, st.meshes, st.remade);
    }
  }

  static constexpr int kMouseFinger = 0;
  // Look input per pixel a look finger drags, and per pixel of mouse-look.
  static constexpr float kTouchLook = 0.12f, kMouseLook = 0.08f;
  // Look input per frame an arrow key is held: with the house's 2 degrees a unit, 120
  // degrees a second at 60 frames.
  static constexpr float kArrowLook = 1.0f;
  Runtime& runtime_;
  WindowOptions options_;
  std::FILE* err_;
  std::vector<Screenshot> shots_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Gamepads> pads_;    // null when SDL has no game controllers here
  std::string focus_;                 // the name of the button with the pad's focus
  SdlAudio* audio_ = nullptr;         // owned by the audio system
  ShotSystem* shotSystem_ = nullptr;  // owned by the runtime
  UiLayout layout_;
  TouchControls controls_;
  std::map<SDL_FingerID, int> fingerIds_;
  int nextFinger_ = 1;
  int width_ = 1, height_ = 1;
  bool shotFailed_ = false;
  CursorLock appliedLock_ = CursorLock::kNone;
  bool cursorShown_ = true;
  std::set<int> eaten_;
  std::set<SDL_Scancode> held_;  // keys down, from the key events  // fingers (kMouseFinger for the
                                 // mouse) that belong to the ad on screen
  bool quit_ = false, looping_ = false, stepping_ = false, relative_ = false, adCovering_ = false;
  Vec2 mouseLook_{}, lastMove_{};
  const Scene* lastScene_ = nullptr;
};

void ShotSystem::FrameStep() {
  if (window_) window_->AfterFrame();
}

}  // namespace

int WithWindow(Runtime& runtime, const WindowOptions& options, std::FILE* err,
               const std::function<int(Window&)>& play) {
  SdlWindow window(runtime, options, err);
  if (!window.Open()) return 2;
  const int rc = play(window);
  return rc == 0 && window.ShotFailed() ? 1 : rc;
}

}  // namespace lh::desktop
