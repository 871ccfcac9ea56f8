#include "app/autoplay_hands.h"

#include <algorithm>
#include <cmath>

#include "app/viewpoint.h"
#include "characters/player_handler.h"
#include "level/game_manager.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace lh::app {
namespace {

RigidbodyFirstPersonController* Controller() {
  GameManager* game = GameManager::instance();
  PlayerHandler* p = game && game->playerHandler ? game->playerHandler.get() : nullptr;
  return p ? p->rigidbodyFirstPersonController.get() : nullptr;
}

// SDL finger ids of the hands' fingers.
constexpr std::int64_t kThumb = 1, kLookFinger = 2, kTapFinger = 3;

}  // namespace

void ControllerHands::Move(const Vec2& move) {
  if (RigidbodyFirstPersonController* c = Controller()) c->SetMoveInput(move);
}

void ControllerHands::Look(const Vec2& look) {
  if (RigidbodyFirstPersonController* c = Controller()) c->AddLookInput(look);
}

bool ControllerHands::Press(const std::string& name) {
  Scene* scene = runtime_.ActiveScene();
  SceneObject* o = scene ? finder_.Find(*scene, name) : nullptr;
  Button* b = o ? o->GetComponent<Button>() : nullptr;
  return b && b->Press();
}

void WatchedHands::Frame() {
  inner_.Frame();
  const Scene* scene = runtime_.ActiveScene();
  if (!scene || scene->Name() != "GamePlay") return;
  if (!each_(levelFrame_++)) gone_ = true;
}

// The first of the places (fractions of the screen) where a finger would land on no button.
Vec2 WindowHands::Spot(const Vec2 (&candidates)[4]) const {
  const Vec2 size{static_cast<float>(window_.Width()), static_cast<float>(window_.Height())};
  for (const Vec2& c : candidates) {
    const Vec2 p{c.x * size.x, c.y * size.y};
    if (window_.LandsFree(p)) return p;
  }
  return {candidates[0].x * size.x, candidates[0].y * size.y};
}

void WindowHands::LiftThumb() {
  if (!thumb_) return;
  window_.PushFinger(desktop::FingerAction::kUp, kThumb, thumbAt_);
  thumb_ = false;
}

void WindowHands::Keys(int x, int y) {
  const auto set = [this](int& held, int want, desktop::Key minus, desktop::Key plus) {
    if (held == want) return;
    if (held != 0) window_.PushKey(held > 0 ? plus : minus, false);
    if (want != 0) window_.PushKey(want > 0 ? plus : minus, true);
    held = want;
  };
  set(keyX_, x, desktop::Key::kA, desktop::Key::kD);
  set(keyY_, y, desktop::Key::kS, desktop::Key::kW);
}

void WindowHands::Move(const Vec2& move) {
  const float length = move.Length();
  if (length > 1.001f) {
    // Beyond the joystick's reach: the keys walk at full speed on both axes.
    LiftThumb();
    Keys(move.x > 0 ? 1 : move.x < 0 ? -1 : 0, move.y > 0 ? 1 : move.y < 0 ? -1 : 0);
    return;
  }
  Keys(0, 0);
  if (length == 0) {
    LiftThumb();
    return;
  }
  // A thumb the window has let go of since (an ad covered the controls) is put down again.
  if (thumb_ && thumbFrame_ < frames_ && !window_.JoystickHeld()) LiftThumb();
  if (!thumb_) {
    static constexpr Vec2 kStick[4] = {{0.135f, 0.24f}, {0.2f, 0.3f}, {0.25f, 0.4f}, {0.1f, 0.5f}};
    thumbOrigin_ = thumbAt_ = Spot(kStick);
    window_.PushFinger(desktop::FingerAction::kDown, kThumb, thumbOrigin_);
    thumb_ = true;
    thumbFrame_ = frames_;
  }
  const Vec2 to = thumbOrigin_ + move * window_.JoystickRadius();
  if (!(to == thumbAt_)) {
    window_.PushFinger(desktop::FingerAction::kMotion, kThumb, to);
    thumbAt_ = to;
  }
}

void WindowHands::Look(const Vec2& look) {
  if (look.x == 0 && look.y == 0) return;
  static constexpr Vec2 kArea[4] = {{0.75f, 0.55f}, {0.7f, 0.65f}, {0.8f, 0.45f}, {0.65f, 0.5f}};
  const Vec2 from = Spot(kArea);
  const Vec2 drag = look * (1.0f / window_.LookPerPixel());
  // Each stroke stays on the screen: a long turn takes several, all in this frame.
  const float reachX = 0.2f * static_cast<float>(window_.Width());
  const float reachY = 0.3f * static_cast<float>(window_.Height());
  const int strokes = std::max(1, static_cast<int>(std::ceil(std::max(
                                      std::fabs(drag.x) / reachX, std::fabs(drag.y) / reachY))));
  const Vec2 stroke = drag * (1.0f / static_cast<float>(strokes));
  for (int i = 0; i < strokes; ++i) {
    window_.PushFinger(desktop::FingerAction::kDown, kLookFinger, from);
    window_.PushFinger(desktop::FingerAction::kMotion, kLookFinger, from + stroke);
    window_.PushFinger(desktop::FingerAction::kUp, kLookFinger, from + stroke);
  }
}

bool WindowHands::Press(const std::string& name) {
  // A key when one presses the button (the action at hand, a dialogue's answer), else a click or,
  // while the thumb walks, a tap.
  if (const std::optional<desktop::Key> key = window_.KeyFor(name)) {
    window_.PushKey(*key, true);
    window_.PushKey(*key, false);
    return true;
  }
  const std::optional<desktop::ScreenRect> rect = window_.ButtonRect(name);
  if (!rect) return false;
  const Vec2 at = rect->Centre();
  if (thumb_) {
    window_.PushFinger(desktop::FingerAction::kDown, kTapFinger, at);
    window_.PushFinger(desktop::FingerAction::kUp, kTapFinger, at);
  } else {
    window_.PushMouseButton(true, at);
    window_.PushMouseButton(false, at);
  }
  return true;
}

}  // namespace lh::app

namespace lh::app {

void PadHands::Move(const Vec2& move) {
  const float length = move.Length();
  window_.SetPadStick(false, desktop::UnshapeStick(length > 1 ? move * (1 / length) : move));
}

void PadHands::Look(const Vec2& look) {
  // A frame's first wish replaces the turn still owed (it is worked out afresh from where the
  // view is now); the turns asked for in the same frame add up.
  look_ = lookAsked_ ? look_ + look : look;
  lookAsked_ = true;
}

void PadHands::Tap(desktop::PadButton button) {
  window_.SetPadButton(button, true);
  Frame();
  window_.SetPadButton(button, false);
  Frame();
}

bool PadHands::Press(const std::string& name) {
  const std::optional<desktop::Key> key = window_.KeyFor(name);
  if (key == desktop::Key::kQ) {
    Tap(desktop::PadButton::kB);
    return true;
  }
  if (key == desktop::Key::kEscape) {
    Tap(desktop::PadButton::kStart);
    return true;
  }
  const std::optional<desktop::ScreenRect> target = window_.ButtonRect(name);
  if (!target) return false;
  // The d-pad walks the focus there (the first press shows it), unless A reaches it as it is: the
  // action at hand, or a dialogue's answer when no action is at hand.
  const auto action = [this] {
    for (const char* a : {"performTask_BTN", "pickUpHand_BTN", "doorOpenClose_BTN"})
      if (window_.KeyFor(a) == desktop::Key::kE) return true;
    return false;
  };
  const bool direct = !window_.PadFocus() &&
                      (key == desktop::Key::kE || (key == desktop::Key::kEnter && !action()));
  for (int step = 0; step < 24 && !direct; ++step) {
    const std::optional<std::string> focus = window_.PadFocus();
    if (focus == name) break;
    const std::optional<desktop::ScreenRect> at = focus ? window_.ButtonRect(*focus) : std::nullopt;
    if (!at) {
      Tap(desktop::PadButton::kDown);
      continue;
    }
    const Vec2 d = target->Centre() - at->Centre();
    Tap(std::fabs(d.y) >= std::fabs(d.x)
            ? (d.y > 0 ? desktop::PadButton::kUp : desktop::PadButton::kDown)
            : (d.x > 0 ? desktop::PadButton::kRight : desktop::PadButton::kLeft));
    if (!window_.ButtonRect(name)) return false;  // gone while the focus walked
  }
  if (!direct && window_.PadFocus() != name) return false;
  // A pad's button is a state the window reads once a frame, not a queue of presses: a second
  // press before the window saw A let go would be no press at all.
  while (a_ != ButtonA::kUp) Frame();
  window_.SetPadButton(desktop::PadButton::kA, true);
  a_ = ButtonA::kDown;
  return true;
}

void PadHands::Frame() {
  // This frame's share of the turn: at most full tilt on each axis.
  constexpr float kFull = desktop::kPadLookPerFrame;
  const Vec2 now{std::clamp(look_.x, -kFull, kFull), std::clamp(look_.y, -kFull, kFull)};
  look_ = look_ - now;
  lookAsked_ = false;
  window_.SetPadStick(true, desktop::UnshapeStick(now * (1 / kFull)));
  Step();
  if (a_ == ButtonA::kDown) window_.SetPadButton(desktop::PadButton::kA, false);
  a_ = a_ == ButtonA::kDown ? ButtonA::kLetGo : ButtonA::kUp;
}

}  // namespace lh::app
