#pragma once
// Game controllers through SDL2's game controller API: the pads plugged in (and plugged in or
// pulled out while the game runs), their sticks shaped as stick.h says, their rumble, and a
// virtual pad (SDL's virtual joystick) that a program can play through.

#include <SDL.h>

#include <vector>

#include "engine/desktop/stick.h"

namespace lh::desktop {

class Gamepads {
 public:
  Gamepads() = default;
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;
  ~Gamepads();

  // SDL_CONTROLLERDEVICEADDED (a device index) and SDL_CONTROLLERDEVICEREMOVED (an instance id).
  void Added(int deviceIndex);
  void Removed(SDL_JoystickID id);
  bool Any() const { return !pads_.empty(); }
  // The sticks of the pad deflected furthest, shaped; x right, y up (forward).
  Vec2 LeftStick() const { return Stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY); }
  Vec2 RightStick() const { return Stick(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY); }
  // Rumbles every pad that can, at `strength` (0..1) for `seconds`.
  void Rumble(float strength, float seconds);

  // A virtual pad, plugged in like a real one (its arrival comes as SDL's event); false, with
  // SDL's reason, when SDL cannot make one. Its sticks take raw deflections (y up) and its
  // buttons SDL's controller buttons; SDL sends their events as a real pad's. Rumbles asked of
  // it are counted.
  bool PlugVirtual(const char*& error);
  void UnplugVirtual();  // pulled out: its departure comes as SDL's event
  void SetVirtualStick(bool right, const Vec2& raw);
  void SetVirtualButton(SDL_GameControllerButton button, bool down);
  int VirtualRumbles() const { return virtualRumbles_; }

 private:
  Vec2 Stick(SDL_GameControllerAxis x, SDL_GameControllerAxis y) const;
  static int OnVirtualRumble(void* self, Uint16 low, Uint16 high);

  std::vector<SDL_GameController*> pads_;
  SDL_Joystick* virtual_ = nullptr;  // our handle on the virtual device, to set it
  int virtualIndex_ = -1;
  int virtualRumbles_ = 0;
};

}  // namespace lh::desktop
