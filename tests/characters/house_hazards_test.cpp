// The stock house's traps.

#include <gtest/gtest.h>

#include "tests/game_support/stock_house.h"

namespace lh::test {
namespace {

TEST(HouseTraps, TheLaundryTrapLetsGoOfThePlayerWhenNoEnemyComes) {
  struct Case {
    const char* what;
    int ghost;
    bool enemySwitchedOff;  // as a door-opening task leaves it until Continue
  };
  for (const Case& c : {Case{"ghost mode", 1, false}, Case{"enemy switched off", 0, true}}) {
    StockHouse h(c.ghost);
    h.Begin();
    h.w.Frames(2);
    if (c.enemySwitchedOff) h.Get("Enemy").SetActive(false);
    SceneObject& move = h.Get("Canvas/playerControls/MoveControl");
    SceneObject& trap = h.Get("LaundryTrap");
    // The player is put at the trap and the game runs on, so the trap springs by itself and not by
    // a direct call.
    h.playerObject().SetPosition(trap.Position() + Vec3{0, 1.5f, 0});
    h.w.Seconds(0.5);
    ASSERT_FALSE(trap.ActiveSelf()) << c.what << ": the trap sprang";
    EXPECT_FALSE(move.ActiveSelf()) << c.what;
    // Counted from the move to the trap, the hold is checked at 0.5 s and 7.5 s and the release at
    // 8.5 s. No strike ends the game in either case, so the release has to come with time alone.
    h.w.Seconds(7);
    EXPECT_FALSE(move.ActiveSelf()) << c.what << ": held a while";
    h.w.Seconds(1);
    EXPECT_TRUE(move.ActiveSelf()) << c.what << ": free to walk again";
    EXPECT_FALSE(h.game().isGameOver) << c.what;
  }
}

}  // namespace
}  // namespace lh::test
