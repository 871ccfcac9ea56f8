/*
 * Keeps a list of open controllers, filled and emptied by device events, and reads sticks and
 * sends rumble across that list. The virtual pad is held through a separate joystick handle used
 * to set its inputs; it joins the list only when its own arrival event reaches Added.
 */
#include "engine/desktop/gamepad.h"

#include <algorithm>
#include <cmath>

namespace lh::desktop {

// Rescales what lies beyond the dead zone to 0..1, then bends it by the exponent, keeping the
// direction. With a dead zone of 0.2 and exponent 2, a deflection of 0.6 gives t = 0.5 and a
// result of length 0.25.
Vec2 ShapeStick(const Vec2& raw, const StickShape& shape) {
  const float length = std::min(raw.Length(), 1.0f);
  if (length <= shape.deadZone) return {};
  const float t = (length - shape.deadZone) / (1 - shape.deadZone);
  return raw * (std::pow(t, shape.exponent) / raw.Length());
}

// Inverse of ShapeStick for lengths up to 1: with the same numbers, 0.25 gives t = 0.5 and a raw
// deflection of 0.6. Zero stays zero, as it has no direction to scale.
Vec2 UnshapeStick(const Vec2& shaped, const StickShape& shape) {
  const float length = std::min(shaped.Length(), 1.0f);
  if (length <= 0) return {};
  const float t = std::pow(length, 1 / shape.exponent);
  return shaped * ((shape.deadZone + t * (1 - shape.deadZone)) / shaped.Length());
}

Gamepads::~Gamepads() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  UnplugVirtual();
}

void Gamepads::UnplugVirtual() {
  if (virtual_) SDL_JoystickClose(virtual_);
  // The index is tested apart from the handle, since a device can be attached and yet fail to
  // open.
  if (virtualIndex_ >= 0) SDL_JoystickDetachVirtual(virtualIndex_);
  virtual_ = nullptr;
  virtualIndex_ = -1;
}

void Gamepads::Added(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) return;
  // The same pad may be announced twice (present at start, then its event).
  if (std::find(pads_.begin(), pads_.end(), pad) != pads_.end()) {
    // SDL counts opens and returns the same pointer for a pad already open, so this gives back
    // only the extra reference.
    SDL_GameControllerClose(pad);
    return;
  }
  pads_.push_back(pad);
}

void Gamepads::Removed(SDL_JoystickID id) {
  std::erase_if(pads_, [id](SDL_GameController* pad) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != id) return false;
    SDL_GameControllerClose(pad);
    return true;
  });
}

Vec2 Gamepads::Stick(SDL_GameControllerAxis x, SDL_GameControllerAxis y) const {
  Vec2 best{};
  for (SDL_GameController* pad : pads_) {
    // SDL's y axis grows downwards, hence the minus sign.
    const Vec2 raw{static_cast<float>(SDL_GameControllerGetAxis(pad, x)) / 32767.0f,
                   -static_cast<float>(SDL_GameControllerGetAxis(pad, y)) / 32767.0f};
    const Vec2 shaped = ShapeStick(raw);
    if (shaped.Length() > best.Length()) best = shaped;
  }
  return best;
}

void Gamepads::Rumble(float strength, float seconds) {
  const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
  const auto ms = static_cast<Uint32>(std::max(0.0f, seconds) * 1000.0f);
  for (SDL_GameController* pad : pads_) SDL_GameControllerRumble(pad, level, level, ms);
}

// SDL calls this through the `userdata` pointer; each call counts, whatever its levels.
int Gamepads::OnVirtualRumble(void* self, Uint16, Uint16) {
  ++static_cast<Gamepads*>(self)->virtualRumbles_;
  return 0;
}

bool Gamepads::PlugVirtual(const char*& error) {
  if (virtualIndex_ >= 0) return true;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Lockhouse virtual pad";
  desc.userdata = this;
  desc.Rumble = &Gamepads::OnVirtualRumble;
  virtualIndex_ = SDL_JoystickAttachVirtualEx(&desc);
  if (virtualIndex_ < 0 || !(virtual_ = SDL_JoystickOpen(virtualIndex_))) {
    error = SDL_GetError();
    return false;
  }
  return true;
}

void Gamepads::SetVirtualStick(bool right, const Vec2& raw) {
  if (!virtual_) return;
  const auto value = [](float v) {
    return static_cast<Sint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
  };
  const int x = right ? SDL_CONTROLLER_AXIS_RIGHTX : SDL_CONTROLLER_AXIS_LEFTX;
  const int y = right ? SDL_CONTROLLER_AXIS_RIGHTY : SDL_CONTROLLER_AXIS_LEFTY;
  SDL_JoystickSetVirtualAxis(virtual_, x, value(raw.x));
  // Negated to SDL's downward y, which Stick turns back up.
  SDL_JoystickSetVirtualAxis(virtual_, y, value(-raw.y));
}

void Gamepads::SetVirtualButton(SDL_GameControllerButton button, bool down) {
  if (virtual_) SDL_JoystickSetVirtualButton(virtual_, button, down ? SDL_PRESSED : SDL_RELEASED);
}

}  // namespace lh::desktop
