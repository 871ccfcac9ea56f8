// A door of the stock house swung at the player by its hinge: the leaf stops where the player has
// no room, and the player is never inside the wall beside it.

#include <gtest/gtest.h>

#include <string>

#include "app/play_invariants.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "puzzle/door_controller.h"
#include "puzzle/perfom_tasks.h"
#include "tests/game_support/stock_house.h"

namespace lh::test {
namespace {

// Stands the player at `at` (1.8 above the floor) looking at `look`.
void StandAt(StockHouse& h, const Vec3& at, const Vec3& look) {
  SceneObject& body = h.playerObject();
  body.SetPosition(at - Vec3{0, 0.05f, 0});
  body.SetRotation(Quat::LookRotation(Vec3{look.x - at.x, 0, look.z - at.z}));
  h.player().playerCamera->LookAt(look);
  h.w.Frames(5);
}

void PressDoor(StockHouse& h) {
  ASSERT_TRUE(h.ui().doorOpenClose_BTN->ActiveSelf()) << "the Door button shows";
  ASSERT_TRUE(h.ui().doorOpenClose_BTN->GetComponent<Button>()->Press());
}

// While the leaf swings, the player keeps `walk` (x to the right, y forward) and the rules of play
// hold; then the player steps back out of the swing and the leaf goes on to open.
void SwingAtThePlayer(StockHouse& h, const DoorController& door, const Vec2& walk,
                      const std::string& what) {
  auto& legs = *h.player().rigidbodyFirstPersonController;
  app::PlayInvariants rules(h.w.runtime);
  legs.SetMoveInput(walk);
  for (int frame = 0; frame < 180; ++frame) {
    h.w.Frames(1);
    ASSERT_EQ(rules.Check(), "") << what << ", frame " << frame;
  }
  legs.SetMoveInput({0, -1});
  for (int frame = 0; frame < 180; ++frame) {
    if (frame == 60) legs.SetMoveInput({0, 0});
    h.w.Frames(1);
    ASSERT_EQ(rules.Check(), "") << what << ", stepping back, frame " << frame;
  }
  EXPECT_EQ(door.animator->CurrentState(), "Opened") << what;
  EXPECT_EQ(door.animator->NextState(), "") << what;
}

TEST(HouseDoor, TheUpperBigDoorSwungAtThePlayerByItsHingeNeverPutsThemInTheWall) {
  // Its hinge is 0.6 from the corridor's east wall; open, the leaf stands 0.5 from the wall,
  // where the player (0.8 across) does not fit. The player comes from the south, up the stairs,
  // and the leaf swings north, toward them as they stand at its locks.
  StockHouse h;
  h.Begin();
  h.w.Frames(2);
  auto& door = h.Get<DoorController>("Doors/UpperBigDoor/Leaf");
  const Vec3 middle{38, 8.3f, 18};  // of the closed leaf

  // The third lock opens it while the player stands by the hinge, where they opened the locks.
  StandAt(h, {38.75f, 7.8f, 18.85f}, middle);
  PerfomTasks& tasks = *PerfomTasks::instance();
  tasks.GoldenKeyLockOpen();
  tasks.SilverKeyLockOpen();
  tasks.WoodenPlankLockOpen();
  ASSERT_TRUE(door.isOpen);
  h.ui().taskCompleteAdAlertPanel->SetActive(false);  // read, and the enemy left asleep
  SwingAtThePlayer(h, door, {0, 0}, "opened by its third lock");

  // Shut with the Door button from beyond its swing, then opened with it again while the player
  // walks forward and to the left (south-east), into the corner of the leaf and the wall.
  StandAt(h, {36.5f, 7.8f, 20.8f}, {39.1f, 8.3f, 19.2f});
  PressDoor(h);
  h.w.Seconds(1.5);
  ASSERT_EQ(door.animator->CurrentState(), "Closed");
  StandAt(h, {38.2f, 7.8f, 19.4f}, middle);
  PressDoor(h);
  SwingAtThePlayer(h, door, {-0.7f, 0.7f}, "opened with the Door button");
}

}  // namespace
}  // namespace lh::test
