// The stock house's doors as the tasks and the enemy leave them.

#include <gtest/gtest.h>

#include "puzzle/door_controller.h"
#include "puzzle/perfom_tasks.h"
#include "tests/game_support/stock_house.h"

namespace lh::test {
namespace {

TEST(HouseDoors, ATaskOpensADoorTheEnemyTriedWhileItWasLockedAsThePlayersOwn) {
  StockHouse h;
  h.Begin();
  h.w.Frames(2);
  DoorController& shelf = h.Get<DoorController>("Doors/ShelfDoor/Leaf");
  ASSERT_TRUE(shelf.isLocked);
  // The enemy's sight runs into the locked shelf door, as it does into any door in its way.
  shelf.isEnemy = true;
  shelf.DoorOpen();
  EXPECT_FALSE(shelf.isOpen);
  const int creaks = h.Played("doorOpen_AudioSource");
  PerfomTasks::instance()->EnableShelfBookSecret();
  EXPECT_TRUE(shelf.isOpen);
  EXPECT_EQ(h.Played("doorOpen_AudioSource"), creaks + 1) << "the player hears it open";
  h.w.Seconds(12);
  EXPECT_TRUE(shelf.isOpen) << "it does not shut itself as an enemy's door would";
  EXPECT_TRUE(shelf.animator->GetBool("Open"));
}

}  // namespace
}  // namespace lh::test
