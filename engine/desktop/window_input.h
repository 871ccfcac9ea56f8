#pragma once
// The window's events into the game's input: real touches (each SDL finger a finger of the
// touch controls), the mouse as one finger (or mouse-look while the cursor is locked), and the
// keys (W A S D walk, the arrows turn and look, E Q Enter Esc press buttons, Tab locks the
// cursor); then, before each frame, the joystick, the look drag and the keys into the player's
// controller.

#include <SDL.h>

#include <map>
#include <set>
#include <vector>

#include "engine/desktop/ad_cover.h"
#include "engine/desktop/pad_controls.h"
#include "engine/desktop/touch_controls.h"
#include "engine/desktop/window_screen.h"

namespace lh::desktop {

class WindowInput {
 public:
  // Look input per pixel a look finger drags, and per pixel of mouse-look.
  static constexpr float kTouchLook = 0.12f, kMouseLook = 0.08f;
  // Look input per frame an arrow key is held: with the house's 2 degrees a unit, 120 degrees a
  // second at 60 frames.
  static constexpr float kArrowLook = 1.0f;

  explicit WindowInput(WindowScreen& screen) : screen_(screen) {}

  // The mouse, fingers and keys; false for any other event. While `cover` covers the screen
  // they are the ad's.
  bool Handle(const SDL_Event& e, AdCover& cover);
  // The cursor as the game wants it (the input system holds what it set; Tab and Esc set it
  // too): locked is mouse-look in SDL's relative mode, confined keeps it in the window.
  void FollowCursorLock();
  // Lets go of every finger and the mouse-look (an ad covered the controls); which fingers.
  std::vector<int> LetGo();
  // A new scene: no finger is down in it.
  void Forget() { controls_.Clear(); }
  // The joystick, the look drag, the keys and the pad's sticks into the player's controller.
  void Steer(bool covered, PadControls& pad);

  // The joystick's reach in pixels, and the finger that holds it, if one does.
  float JoystickRadius() const;
  const TouchControls::Finger* MoveFinger() const { return controls_.MoveFinger(); }

 private:
  static constexpr int kMouseFinger = 0;
  void FingerDown(int id, const Vec2& p);
  void FingerMove(int id, const Vec2& p);
  void FingerUp(int id);
  void KeyDown(const SDL_KeyboardEvent& key);

  WindowScreen& screen_;
  TouchControls controls_;
  std::map<SDL_FingerID, int> fingerIds_;
  int nextFinger_ = 1;
  std::set<SDL_Scancode> held_;  // keys down, from the key events
  CursorLock appliedLock_ = CursorLock::kNone;
  bool cursorShown_ = true;
  bool relative_ = false;
  Vec2 mouseLook_{}, lastMove_{};
};

}  // namespace lh::desktop
