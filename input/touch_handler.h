#pragma once
// Two-finger gestures: turns the touches of the current frame into a pinch (change of finger
// distance), a turn (change of the angle of the line between the fingers) and a vertical
// two-finger sweep. It keeps no history: a finger's previous position is its position minus its
// movement in this frame, as the touch kit reports it. Call Calculate once a frame and read the
// results right after.
//
// The results are fields of the component rather than class-wide values, so two scenes (or two
// tests) never share them; the constants are class-wide.

#include "platform/input.h"
#include "platform/math.h"
#include "platform/scene_object.h"

namespace lh {

class TouchHandler : public Component {
 public:
  static constexpr float pinchTurnRatio = 3.14159265358979323846f / 2;  // scales the turn delta
  static constexpr float minTurnAngle = 0;      // a turn delta not above this is dropped
  static constexpr float pinchRatio = 1;        // the pinch delta is not scaled
  static constexpr float minPinchDistance = 0;  // a pinch delta not above this is dropped
  static constexpr float panRatio = 1;
  static constexpr float minPanDistance = 0;

  // Results of the last Calculate, all 0 unless exactly two touches and one of them moved.
  float turnAngleDelta = 0;      // degrees × pinchTurnRatio, shortest way round
  float turnAngle = 0;           // of the line from finger 0 to finger 1, 0 up to 360
  float pinchDistanceDelta = 0;  // pixels; positive when the fingers spread
  float pinchDistance = 0;       // pixels between the fingers now
  float sweepDistanceDelta = 0;  // mean vertical movement when both fingers move the same way

  // Reads the engine's touch kit; without one, every result is 0.
  void Calculate();
  void Calculate(const Input& input);

 private:
  // Direction of pos2 − pos1 counter-clockwise from the positive x axis, 0 up to 360 degrees.
  static float Angle(const Vec2& pos1, const Vec2& pos2);
};

}  // namespace lh
