// A game controller's sticks as the game takes them: a dead zone, then a curve up to full tilt.

#include "engine/desktop/stick.h"

#include <gtest/gtest.h>

namespace lh::test {
namespace {

TEST(Stick, ADeadZoneThenACurveToFullTiltInTheSticksDirection) {
  const desktop::StickShape shape{0.2f, 2};
  struct Case {
    Vec2 raw, shaped;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}},
      {{0.15f, 0.1f}, {0, 0}},  // a resting stick's drift
      {{0.2f, 0}, {0, 0}},      // the edge of the dead zone
      {{0.6f, 0}, {0.25f, 0}},  // half way out of it: a quarter on the curve
      {{0, -1}, {0, -1}},
      {{0.6f, 0.8f}, {0.6f, 0.8f}},  // full tilt on a slant
      {{1, 1}, {0.7071f, 0.7071f}},  // a square pad's corner is full tilt, not more
  };
  for (const Case& c : cases) {
    const Vec2 got = desktop::ShapeStick(c.raw, shape);
    EXPECT_NEAR(got.x, c.shaped.x, 1e-4f) << c.raw.x << "," << c.raw.y;
    EXPECT_NEAR(got.y, c.shaped.y, 1e-4f) << c.raw.x << "," << c.raw.y;
  }
  // What a hand must do for a walk or a turn gives it back.
  for (const Vec2 want : {Vec2{0.01f, 0}, Vec2{0, 0.5f}, Vec2{-0.3f, 0.4f}, Vec2{0, -1}}) {
    const Vec2 back = desktop::ShapeStick(desktop::UnshapeStick(want, shape), shape);
    EXPECT_NEAR(back.x, want.x, 1e-4f);
    EXPECT_NEAR(back.y, want.y, 1e-4f);
  }
  EXPECT_EQ(desktop::UnshapeStick({}, shape), Vec2(0, 0));
}

}  // namespace
}  // namespace lh::test
