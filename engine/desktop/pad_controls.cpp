#include "engine/desktop/pad_controls.h"

#include <algorithm>

#include "engine/desktop/key_buttons.h"
#include "engine/input/input_system.h"

namespace lh::desktop {

void PadControls::Open() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) pads_ = std::make_unique<Gamepads>();
}

bool PadControls::Handle(const SDL_Event& e, bool covered) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (pads_) pads_->Added(e.cdevice.which);
      screen_.SetPadPlay(true);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pads_) pads_->Removed(e.cdevice.which);
      if (!pads_ || !pads_->Any()) screen_.SetPadPlay(false);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
      screen_.SetPadPlay(true);
      if (!covered) ButtonDown(e.cbutton.button);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      // A stick pushed past a rest's wobble: the pad plays.
      if (e.caxis.value > kPadPlays || e.caxis.value < -kPadPlays) screen_.SetPadPlay(true);
      return true;
    default:
      return false;
  }
}

void PadControls::ButtonDown(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      Accept();
      break;
    case SDL_CONTROLLER_BUTTON_B:
      PressWithKey(screen_, SDLK_q);
      break;
    case SDL_CONTROLLER_BUTTON_START:
      PressWithKey(screen_, SDLK_ESCAPE);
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
std::vector<const UiItem*> PadControls::Pressable() {
  return screen_.Layout().Pressable();
}

const UiItem* PadControls::FocusItem() {
  if (focus_.empty()) return nullptr;
  for (const UiItem* item : Pressable())
    if (item->object->Name() == focus_) return item;
  return nullptr;
}

// A presses the button the d-pad focused (in play the focus goes once it is pressed, so that A is
// the action again); without one, the action at hand (as E) in play, else a dialogue's answer (as
// Enter); with nothing to press it shows the focus.
void PadControls::Accept() {
  const bool menu = !screen_.Player() || screen_.Layout().DialogueUp();
  if (const UiItem* focused = FocusItem()) {
    if (!focused->button) return;  // a slider moves with the d-pad's left and right
    if (!menu) focus_.clear();
    focused->button->Press();
    return;
  }
  for (const SDL_Keycode key : {SDLK_e, SDLK_RETURN})
    if (const UiItem* item = (menu && key == SDLK_e) ? nullptr : KeyButton(screen_, key)) {
      item->button->Press();
      return;
    }
  MoveFocus({});
}

namespace {

// How far apart two rectangles lie across a d-pad step's way: the gap between their extents (none
// when they overlap), so that a short switch below a long slider is straight below it.
float CrossGap(const ScreenRect& a, const ScreenRect& b, const Vec2& way) {
  const bool vertical = way.x == 0;
  const float a0 = vertical ? a.x : a.y, a1 = a0 + (vertical ? a.w : a.h);
  const float b0 = vertical ? b.x : b.y, b1 = b0 + (vertical ? b.w : b.h);
  return std::max({0.0f, b0 - a1, a0 - b1});
}

}  // namespace

// The d-pad: the nearest pressable button or slider that way from the focused one (a step aside
// counts twice its length), or the topmost, leftmost one when none has the focus.
void PadControls::MoveFocus(const Vec2& way) {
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

void PadControls::FocusFrame(std::vector<CardPart>& parts) {
  const UiItem* item = FocusItem();
  if (!item) return;
  const ScreenRect r = item->rect;
  const float t = std::max(2.0f, 6 * screen_.Laid().Scale());
  const Color c{1, 0.82f, 0.3f, 1};
  parts.push_back({{r.x - t, r.y - t, r.w + 2 * t, t}, c, {}, 0});
  parts.push_back({{r.x - t, r.y + r.h, r.w + 2 * t, t}, c, {}, 0});
  parts.push_back({{r.x - t, r.y, t, r.h}, c, {}, 0});
  parts.push_back({{r.x + r.w, r.y, t, r.h}, c, {}, 0});
}

void PadControls::Steer(Vec2& move, Vec2& look, bool held) {
  if (!pads_) return;
  if (InputSystem* in = InputSystem::Of(screen_.Game().Engine())) {
    const InputSystem::RumbleRequest r = in->TakeRumble();
    if (r.asked) pads_->Rumble(r.strength, r.seconds);
  }
  if (!pads_->Any()) return;
  const Vec2 stick = pads_->LeftStick();
  if (stick.Length() > move.Length()) move = stick;
  if (!held) look = look + pads_->RightStick() * kPadLookPerFrame;
}

bool PadControls::PlugVirtual(std::string& error) {
  const char* why = "this SDL has no game controllers";
  if (pads_ && pads_->PlugVirtual(why)) return true;
  error = why;
  return false;
}

void PadControls::UnplugVirtual() {
  if (pads_) pads_->UnplugVirtual();
}

void PadControls::SetStick(bool right, const Vec2& raw) {
  if (pads_) pads_->SetVirtualStick(right, raw);
}

void PadControls::SetButton(PadButton button, bool down) {
  static constexpr SDL_GameControllerButton kButtons[] = {
      SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,
      SDL_CONTROLLER_BUTTON_START,     SDL_CONTROLLER_BUTTON_DPAD_UP,
      SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
      SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
  if (pads_) pads_->SetVirtualButton(kButtons[static_cast<int>(button)], down);
}

std::optional<std::string> PadControls::Focused() {
  if (const UiItem* item = FocusItem()) return item->object->Name();
  return std::nullopt;
}

}  // namespace lh::desktop
