// The enemy in the stock house.

#include <gtest/gtest.h>

#include "tests/game_support/stock_house.h"

namespace lh::test {
namespace {

// How far the enemy has gone from where it stood at the start.
float Walked(StockHouse& h, const Vec3& from) {
  return (h.Get("Enemy").Position() - from).Length();
}

TEST(HouseEnemy, PatrolsWhenTheObjectiveIsConfirmedOnTheLevelsFirstFrame) {
  for (const int framesBeforeOk : {0, 1, 30}) {
    StockHouse h;
    const Vec3 start = h.Get("Enemy").Position();
    h.w.Frames(framesBeforeOk);
    h.Begin();
    h.w.Seconds(4);
    EXPECT_GT(Walked(h, start), 3.0f) << "OK pressed after " << framesBeforeOk << " frames";
  }
}

}  // namespace
}  // namespace lh::test
