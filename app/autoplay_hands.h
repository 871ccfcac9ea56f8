#pragma once
// The autoplayer's hands: the three things it does to the game (walk, look, press a button on
// screen) and the frame it waits. The controller's hands put them straight into the player's
// movement controller and the buttons (the headless run); the window's hands make them real
// touches, clicks and keys in the window's event queue, which the window takes as a person's.

#include <cstdint>
#include <functional>
#include <string>

#include "app/viewpoint.h"
#include "engine/core/runtime.h"
#include "engine/desktop/desktop.h"
#include "engine/desktop/stick.h"

namespace lh::app {

class AutoplayHands {
 public:
  virtual ~AutoplayHands() = default;
  // Walk input from the next frame on, kept until changed: x strafes right, y walks forward,
  // each -1..1.
  virtual void Move(const Vec2& move) = 0;
  // A turn in the next frame, in the movement controller's look units: x right, y up.
  virtual void Look(const Vec2& look) = 0;
  // Presses the button of that name; false when there is none to press.
  virtual bool Press(const std::string& name) = 0;
  // Runs the next frame.
  virtual void Frame() = 0;
  // Nobody to play for any more (the window was closed).
  virtual bool Gone() const { return false; }
};

class ControllerHands final : public AutoplayHands {
 public:
  explicit ControllerHands(Runtime& runtime) : runtime_(runtime) {}
  void Move(const Vec2& move) override;
  void Look(const Vec2& look) override;
  bool Press(const std::string& name) override;
  void Frame() override { runtime_.Frame(); }

 private:
  Runtime& runtime_;
  ObjectFinder finder_;
};

// Hands that play a window through its events: the frames they run, as the interactive loop
// runs them, every `drawEvery`th one drawn.
class HandsOnWindow : public AutoplayHands {
 public:
  HandsOnWindow(desktop::Window& window, int drawEvery)
      : window_(window), drawEvery_(drawEvery < 1 ? 1 : drawEvery) {}
  bool Gone() const override { return window_.Closed(); }

 protected:
  void Step() {
    window_.Step(frames_ % drawEvery_ == 0);
    ++frames_;
  }
  desktop::Window& window_;
  std::int64_t frames_ = 0;

 private:
  int drawEvery_;
};

// The controller's hands with a look at every frame of the level they play, after it has run:
// for programs that measure or check a whole play-through. `each` is given the frame's number in
// the level and answers whether to go on.
class WatchedHands final : public AutoplayHands {
 public:
  WatchedHands(Runtime& runtime, std::function<bool(std::int64_t)> each)
      : runtime_(runtime), inner_(runtime), each_(std::move(each)) {}
  void Move(const Vec2& move) override { inner_.Move(move); }
  void Look(const Vec2& look) override { inner_.Look(look); }
  bool Press(const std::string& name) override { return inner_.Press(name); }
  void Frame() override;
  bool Gone() const override { return gone_; }

 private:
  Runtime& runtime_;
  ControllerHands inner_;
  std::function<bool(std::int64_t)> each_;
  std::int64_t levelFrame_ = 0;
  bool gone_ = false;
};

// A thumb on the joystick (put down where the joystick is drawn, moved out in proportion to the
// walk, lifted when it stops), a finger stroking the right half of the screen to look (the turn
// through the window's look scale, in as many strokes as fit on the screen), the key that presses
// a button when there is one (E for the action at hand, Enter for a dialogue's answer), else a
// click of the mouse on it (a second finger's tap while the thumb walks), and W, A, S and D for a
// walk the joystick cannot give (full speed along both axes at once). Draws every `drawEvery`th
// frame; every frame's events go through the window's pump.
class WindowHands final : public HandsOnWindow {
 public:
  using HandsOnWindow::HandsOnWindow;
  void Move(const Vec2& move) override;
  void Look(const Vec2& look) override;
  bool Press(const std::string& name) override;
  void Frame() override { Step(); }

 private:
  Vec2 Spot(const Vec2 (&candidates)[4]) const;
  void LiftThumb();
  void Keys(int x, int y);

  bool thumb_ = false;           // the thumb is on the joystick
  std::int64_t thumbFrame_ = 0;  // the frame before which it went down
  Vec2 thumbOrigin_{}, thumbAt_{};
  int keyX_ = 0, keyY_ = 0;  // the keys held: D - A, W - S
};

// A game controller in the window (SDL's virtual pad): the left stick walks, the right stick
// turns (each deflected as far as the window's dead zone and curve need for the walk or turn
// wanted, a turn spread over frames at the stick's full speed), A presses the action at hand or
// a dialogue's answer, B drops, Start pauses, and the d-pad walks the focus to any other button
// before A presses it. Draws every `drawEvery`th frame.
class PadHands final : public HandsOnWindow {
 public:
  using HandsOnWindow::HandsOnWindow;
  void Move(const Vec2& move) override;
  void Look(const Vec2& look) override;
  bool Press(const std::string& name) override;
  void Frame() override;

 private:
  void Tap(desktop::PadButton button);

  Vec2 look_{};             // the turn still owed
  bool lookAsked_ = false;  // a turn was asked for since the last frame
  // A: up; down for the frame that follows its press; or let go after the last frame, which the
  // window sees in the next.
  enum class ButtonA { kUp, kDown, kLetGo } a_ = ButtonA::kUp;
};

}  // namespace lh::app
