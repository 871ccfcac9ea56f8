#include "input/touch_handler.h"

#include <cmath>

namespace lh {
namespace {

constexpr float kRadToDeg = 1 / kDegToRad;
constexpr float kSweepThreshold = 0.1f;  // pixels a finger must move up or down to sweep

// t wrapped into [0, length].
float Repeat(float t, float length) {
  const float r = t - std::floor(t / length) * length;
  return r < 0 ? 0 : r > length ? length : r;
}

// The shortest signed turn from `current` to `target`, in degrees: above -180, at most 180.
float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360);
  if (d > 180) d -= 360;
  return d;
}

}  // namespace

float TouchHandler::Angle(const Vec2& pos1, const Vec2& pos2) {
  const Vec2 d = pos2 - pos1;
  const float length = d.Length();
  if (!(length > 1e-15f)) return 0;
  float c = d.x / length;  // cosine against (1, 0)
  c = c < -1 ? -1 : c > 1 ? 1 : c;
  const float a = std::acos(c) * kRadToDeg;
  // z of (d.x, d.y, 0) × (1, 0, 0) is -d.y: below the axis the angle counts on past 180.
  return -d.y > 0 ? 360 - a : a;
}

void TouchHandler::Calculate() {
  if (const Input* input = Engine().input) {
    Calculate(*input);
  } else {
    turnAngleDelta = turnAngle = pinchDistanceDelta = pinchDistance = sweepDistanceDelta = 0;
  }
}

void TouchHandler::Calculate(const Input& input) {
  turnAngleDelta = turnAngle = pinchDistanceDelta = pinchDistance = sweepDistanceDelta = 0;
  if (input.TouchCount() != 2) return;
  const Touch t0 = input.GetTouch(0);
  const Touch t1 = input.GetTouch(1);
  if (t0.phase != TouchPhase::kMoved && t1.phase != TouchPhase::kMoved) return;

  const Vec2 p0 = t0.position, p1 = t1.position;
  const Vec2 m0 = t0.deltaPosition, m1 = t1.deltaPosition;
  // A place or movement that is not a finite number makes no gesture: every result stays 0.
  for (const float v : {p0.x, p0.y, p1.x, p1.y, m0.x, m0.y, m1.x, m1.y})
    if (!std::isfinite(v)) return;
  pinchDistance = Vec2::Distance(p0, p1);
  const Vec2 q0 = p0 - m0, q1 = p1 - m1;
  pinchDistanceDelta = pinchDistance - Vec2::Distance(q0, q1);

  if ((m0.y > kSweepThreshold && m1.y > kSweepThreshold) ||
      (m0.y < -kSweepThreshold && m1.y < -kSweepThreshold))
    sweepDistanceDelta = (m0.y + m1.y) * 0.5f;

  if (!(std::abs(pinchDistanceDelta) > minPinchDistance)) {  // also drops a NaN
    pinchDistanceDelta = 0;
    pinchDistance = 0;
  }

  turnAngle = Angle(p0, p1);
  turnAngleDelta = DeltaAngle(Angle(q0, q1), turnAngle);
  if (!(std::abs(turnAngleDelta) > minTurnAngle)) {
    turnAngleDelta = 0;
    turnAngle = 0;
  } else {
    turnAngleDelta *= pinchTurnRatio;
  }
  // Finite places far apart can still overflow on the way.
  for (const float v :
       {turnAngleDelta, turnAngle, pinchDistanceDelta, pinchDistance, sweepDistanceDelta})
    if (!std::isfinite(v)) {
      turnAngleDelta = turnAngle = pinchDistanceDelta = pinchDistance = sweepDistanceDelta = 0;
      return;
    }
}

}  // namespace lh
