#pragma once
// The game controller in play: A presses, B drops, Start pauses and resumes, the d-pad moves a
// focus (a frame round a button) through the buttons and sliders a finger could use now, the
// sticks walk and look, and the game's rumble goes out to the pads.

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/desktop/desktop.h"
#include "engine/desktop/gamepad.h"
#include "engine/desktop/renderer.h"
#include "engine/desktop/window_screen.h"

namespace lh::desktop {

class PadControls {
 public:
  explicit PadControls(WindowScreen& screen) : screen_(screen) {}

  // Takes SDL's game controllers, if it can have them here (the game plays without otherwise).
  void Open();
  void Close() { pads_.reset(); }

  // SDL's controller events (pads plugged in and pulled out, buttons pressed); false for any
  // other event. Buttons do nothing while `covered` (an ad shows).
  bool Handle(const SDL_Event& e, bool covered);
  // The sticks into the walk (when deflected further than `move`) and the look (full tilt turns
  // kPadLookPerFrame units a frame; none while the view is `held`: a dialogue or a cut scene), and
  // the game's rumble out to the pads.
  void Steer(Vec2& move, Vec2& look, bool held);
  // A frame round the focused button, after `parts`.
  void FocusFrame(std::vector<CardPart>& parts);
  // The focus goes (a new scene).
  void Forget() { focus_.clear(); }

  // The virtual pad a program plays through (Window's methods of the same names).
  bool PlugVirtual(std::string& error);
  void UnplugVirtual();
  void SetStick(bool right, const Vec2& raw);
  void SetButton(PadButton button, bool down);
  std::optional<std::string> Focused();
  int Rumbles() const { return pads_ ? pads_->VirtualRumbles() : 0; }

 private:
  void ButtonDown(Uint8 button);
  std::vector<const UiItem*> Pressable();
  const UiItem* FocusItem();
  void Accept();
  void MoveFocus(const Vec2& way);

  static constexpr int kPadPlays = 8000;  // of a stick's 32767
  WindowScreen& screen_;
  std::unique_ptr<Gamepads> pads_;  // null when SDL has no game controllers here
  std::string focus_;               // the name of the button with the pad's focus
};

}  // namespace lh::desktop
