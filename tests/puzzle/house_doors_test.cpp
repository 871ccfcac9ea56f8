// The stock house's doors as the tasks and the enemy leave them.

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "puzzle/door_controller.h"
#include "puzzle/perfom_tasks.h"
#include "tests/game_support/house_hands.h"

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

// The caption line the player reads of a sound, with the captions on: what it was and where.
std::string CaptionOf(StockHouse& h, const std::string& sound) {
  for (const Caption& c : AudioSystem::Of(h.w.engine())->Captions())
    if (c.text == sound) return c.Line();
  return "(not shown)";
}

TEST(HouseDoors, ALockedDoorRattlesAndADoorShutsWhereTheDoorIs) {
  StockHouse h;
  h.Begin();
  h.w.Frames(2);
  AudioSystem::Of(h.w.engine())->SetCaptionsOn(true);
  const float u = h.Get("House/Structure/UpperWest").Position().y + 0.2f;
  // In the library before the shelf door, still locked: the Door button rattles it.
  SceneObject& shelf = h.Get("Doors/ShelfDoor/Leaf");
  StandAt(h, {21, u + 1.8f, 26.5f});
  UseDoor(h, shelf, {15, u + 1.8f, 26.5f}, "the shelf door");
  EXPECT_EQ(CaptionOf(h, "A locked door rattles"), "A locked door rattles (ahead, near)");
  // In the library a step from its door: open it, shut it, and the slam comes from it, ahead (from
  // the leaf, not from its hinge at the floor, which is below the eye that near).
  SceneObject& library = h.Get("Doors/LibraryDoor/Leaf");
  StandAt(h, {19, u + 1.8f, 26.5f});
  UseDoor(h, library, {19, u + 1.8f, 30}, "the library door, shut");
  ASSERT_TRUE(library.GetComponent<DoorController>()->isOpen);
  UseDoor(h, library, {19, u + 1.8f, 30}, "the library door, open");
  EXPECT_EQ(CaptionOf(h, "A door shuts"), "A door shuts (ahead, near)");
}

TEST(HouseDoors, TheDoorButtonWorksTheDoorInViewAfterAQuickTurnFromAnother) {
  StockHouse h;
  h.Begin();
  h.w.Frames(2);
  const float u = h.Get("House/Structure/UpperWest").Position().y + 0.2f;
  SceneObject& red = h.Get("Doors/RedLockDoor/Leaf");
  SceneObject& library = h.Get("Doors/LibraryDoor/Leaf");
  // In the upper corridor between the red-lock door and the library door, which face each other:
  // a look at the red door, then one frame's turn straight onto the library door.
  StandAt(h, {19, u + 1.8f, 21.5f});
  LookAt(h, Middle(red));
  h.w.Frames(2);
  LookAt(h, Middle(library));
  h.w.Frames(1);
  ASSERT_TRUE(h.ui().doorOpenClose_BTN->ActiveSelf());
  const int rattles = h.Played("doorLocked_AudioSource");
  h.game().Open_Close_Door();
  h.w.Seconds(1.2);
  EXPECT_TRUE(library.GetComponent<DoorController>()->isOpen) << "the door in view opens";
  EXPECT_EQ(h.Played("doorLocked_AudioSource"), rattles) << "not the locked one seen before";
}

}  // namespace
}  // namespace lh::test
