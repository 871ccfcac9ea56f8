#pragma once
// How a game controller's sticks become the game's walk and look.

#include "platform/math.h"

namespace lh::desktop {

// Look input per frame the right stick gives at full tilt: 360 degrees a second with the house's
// 2 degrees a unit (the curve makes small deflections slow).
inline constexpr float kPadLookPerFrame = 3.0f;

// How far one press of the d-pad's left or right moves a focused slider's knob along its track:
// twenty presses from one end to the other.
inline constexpr float kPadSliderStep = 0.05f;

// How a stick's deflection becomes the game's: nothing inside the dead zone (a resting stick
// drifts), then from 0 at its edge to 1 at full tilt along |t|^exponent, so that small
// deflections aim finely and full tilt is full speed.
struct StickShape {
  float deadZone = 0.18f;
  float exponent = 2.0f;
};

// A stick's raw deflection (-1..1 each way) as the game takes it, in the stick's direction.
Vec2 ShapeStick(const Vec2& raw, const StickShape& shape = {});
// The raw deflection that gives `shaped` (length at most 1): what a hand must do for it.
Vec2 UnshapeStick(const Vec2& shaped, const StickShape& shape = {});

}  // namespace lh::desktop
