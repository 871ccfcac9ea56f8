// Two-finger gestures from the touches of one frame.

#include "input/touch_handler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

// Feeds a hand-written list of touches to the code under test. The other answers are constants
// that satisfy the interface.
class FakeTouches final : public Input {
 public:
  std::vector<Touch> touches;
  int TouchCount() const override { return static_cast<int>(touches.size()); }
  // The index is not checked: it must be at least 0 and below TouchCount().
  Touch GetTouch(int index) const override { return touches[static_cast<std::size_t>(index)]; }
  CursorLock CursorLockState() const override { return CursorLock::kNone; }
  void SetCursorLockState(CursorLock) override {}
  bool CursorVisible() const override { return true; }
  void SetCursorVisible(bool) override {}
  int ScreenWidth() const override { return 1920; }
  int ScreenHeight() const override { return 1080; }
};

// The position is where the finger is now and the delta is how it got there, so the earlier place
// is position minus delta: {90, 300} with {-10, 0} came from {100, 300}.
Touch Finger(Vec2 position, Vec2 delta, TouchPhase phase = TouchPhase::kMoved) {
  Touch t;
  t.position = position;
  t.deltaPosition = delta;
  t.phase = phase;
  return t;
}

// The cases fill this by position, so the order of the fields matters: each delta stands before
// its total.
struct Expected {
  float turnAngleDelta, turnAngle, pinchDistanceDelta, pinchDistance, sweepDistanceDelta;
};

TEST(TouchHandler, Gestures) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kTurn = TouchHandler::pinchTurnRatio;
  const Vec2 c{500, 500};
  // The finger line turns from 350 to 10 degrees: finger 1 moves around finger 0, which stays;
  // the two places mirror each other, so the finger distance stays exactly the same.
  const float a = 100 * std::cos(10 * kDegToRad), b = 100 * std::sin(10 * kDegToRad);
  // With a about 98.5 and b about 17.4, the two places are near (598.5, 482.6) and (598.5, 517.4),
  // each 100 from c.
  const Vec2 from350{c.x + a, c.y - b}, to10{c.x + a, c.y + b};
  struct Case {
    std::string name;
    std::vector<Touch> touches;
    Expected want;
  };
  // The wanted values come from comparing the line between the fingers before and now. In the
  // spread, the fingers go from 100 and 200 to 90 and 210, so the distance is 120 and its change
  // 20. From 350 to 10 degrees is a turn of +20, not -340. A gesture that did not happen leaves
  // its total at 0 too: the turns want a pinch distance of 0 although the fingers are 100 apart.
  // In the last case the gap of 6e38 is more than a float can hold.
  const std::vector<Case> cases = {
      {"no touch", {}, {0, 0, 0, 0, 0}},
      {"one touch", {Finger({1, 1}, {5, 5})}, {0, 0, 0, 0, 0}},
      {"three touches",
       {Finger({0, 0}, {-5, 0}), Finger({100, 0}, {5, 0}), Finger({50, 50}, {0, 5})},
       {0, 0, 0, 0, 0}},
      {"two stationary",
       {Finger({0, 0}, {0, 0}, TouchPhase::kStationary),
        Finger({100, 0}, {0, 0}, TouchPhase::kStationary)},
       {0, 0, 0, 0, 0}},
      {"spread along a horizontal line",
       {Finger({90, 300}, {-10, 0}), Finger({210, 300}, {10, 0})},
       {0, 0, 20, 120, 0}},
      {"up by 0.05 each: no sweep",
       {Finger({100, 100.05f}, {0, 0.05f}), Finger({200, 100.05f}, {0, 0.05f})},
       {0, 0, 0, 0, 0}},
      {"one up, one down on a vertical line: a pinch, no sweep",
       {Finger({100, 103}, {0, 3}), Finger({100, 195}, {0, -5})},
       {0, 0, -8, 92, 0}},
      {"turn across 0/360",
       {Finger(c, {0, 0}, TouchPhase::kStationary), Finger(to10, to10 - from350)},
       {20 * kTurn, 10, 0, 0, 0}},
      {"turn the other way across it",
       {Finger(c, {0, 0}, TouchPhase::kStationary), Finger(from350, from350 - to10)},
       {-20 * kTurn, 350, 0, 0, 0}},
      // A touch kit can report a movement or a place that is not a number: no gesture at all,
      // not a turn from the line's angle against nothing.
      {"a movement that is not a number",
       {Finger({100, 300}, {kNaN, 0}), Finger({200, 320}, {0, 3})},
       {0, 0, 0, 0, 0}},
      {"an infinite movement up",
       {Finger({100, 300}, {0, kInf}), Finger({200, 300}, {0, kInf})},
       {0, 0, 0, 0, 0}},
      {"a place that is not a number",
       {Finger({kNaN, 300}, {1, 0}), Finger({200, 300}, {0, 0})},
       {0, 0, 0, 0, 0}},
      {"an infinitely far place",
       {Finger({-kInf, 300}, {1, 0}), Finger({200, 300}, {0, 5})},
       {0, 0, 0, 0, 0}},
      {"places so far apart their distance overflows",
       {Finger({-3e38f, 300}, {-1, 0}), Finger({3e38f, 300}, {1, 0})},
       {0, 0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    FakeTouches input;
    input.touches = k.touches;
    // A new handler for each case, so nothing carries over from the one before.
    TouchHandler h;
    h.turnAngleDelta = h.turnAngle = h.pinchDistance = h.pinchDistanceDelta = h.sweepDistanceDelta =
        99;  // every result is cleared first
    h.Calculate(input);
    constexpr float kEps = 2e-3f;
    EXPECT_NEAR(h.turnAngle, k.want.turnAngle, kEps) << k.name;
    EXPECT_NEAR(h.pinchDistanceDelta, k.want.pinchDistanceDelta, kEps) << k.name;
    EXPECT_NEAR(h.pinchDistance, k.want.pinchDistance, kEps) << k.name;
    EXPECT_NEAR(h.sweepDistanceDelta, k.want.sweepDistanceDelta, kEps) << k.name;
    // The angle's rounding error is multiplied by the turn ratio along with the angle, hence the
    // wider tolerance.
    EXPECT_NEAR(h.turnAngleDelta, k.want.turnAngleDelta, kEps * 10) << k.name;
  }
}

// The up-by-3-and-5 sweep also changes the finger line, so it turns a little: read it alone.
TEST(TouchHandler, SweepTurnsTheLineAndPinches) {
  FakeTouches input;
  // Before the move both fingers were at y = 100, so the line was level; now it rises by 2 over
  // 100.
  input.touches = {Finger({100, 103}, {0, 3}), Finger({200, 105}, {0, 5})};
  TouchHandler h;
  h.Calculate(input);
  // The sweep is the mean of the two upward moves, (3 + 5) / 2.
  EXPECT_FLOAT_EQ(h.sweepDistanceDelta, 4);
  // About 1.15 degrees, measured from a level line at 0.
  const float before = 0, now = std::atan2(2.0f, 100.0f) / kDegToRad;
  EXPECT_NEAR(h.turnAngle, now, 1e-3f);
  EXPECT_NEAR(h.turnAngleDelta, (now - before) * TouchHandler::pinchTurnRatio, 1e-3f);
  EXPECT_NEAR(h.pinchDistance, Vec2(100, 2).Length(), 1e-3f);
  // The distance grows only from 100 to about 100.02, so the sign is checked and not the amount.
  EXPECT_GT(h.pinchDistanceDelta, 0);
}

TEST(TouchHandler, ReadsTheEnginesTouchKit) {
  TestWorld w;
  TouchHandler* h = nullptr;
  w.Start("Touch", [&](Scene& s) { h = &s.CreateObject("Camera").AddComponent<TouchHandler>(); });
  InputSystem* input = InputSystem::Of(w.engine());
  // The pointer is used right below, so a null one must end the test here.
  ASSERT_NE(input, nullptr);
  input->BeginTouch(1, {100, 300});
  input->BeginTouch(2, {200, 300});
  // This frame takes in the starting places, so that the moves below count as changes from 100 and
  // 200.
  w.Frames(1);
  input->MoveTouch(1, {90, 300});
  input->MoveTouch(2, {210, 300});
  w.Frames(1);
  // Called without an argument, unlike above, so the touches come from the engine's input and not
  // from a list.
  h->Calculate();
  EXPECT_NEAR(h->pinchDistance, 120, 1e-3f);
  EXPECT_NEAR(h->pinchDistanceDelta, 20, 1e-3f);
  // Both fingers stay at y = 300, so the line does not turn at all and the check can be exact.
  EXPECT_EQ(h->turnAngleDelta, 0);
}

}  // namespace
}  // namespace lh::test
