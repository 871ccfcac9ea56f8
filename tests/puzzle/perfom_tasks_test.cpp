// The eleven tasks: what each releases, counts and opens.

#include <gtest/gtest.h>

#include "tests/game_support/puzzle_fixture.h"

namespace lh::test {
namespace {

// Runs the tasks of PerfomTasks on a freshly built Puzzle and checks what each leaves behind. A
// task releases its lock or book, raises the opened count of its door group, plays its sound if it
// has one, and raises the game's currentTaskNumber, which all tasks share. When a group's count
// reaches its number of locks, its doors open, the panel names a door and the enemy is switched
// off. The tests cover groups of one lock and of several, a group with no doors, missing
// references, and a door whose frame carries a NavGate.
TEST(Tasks, SingleLockDoorsOpenAtOnceAndAnnounce) {
  struct Case {
    const char* name;
    void (PerfomTasks::*task)();
    const char* door;
    int lockSounds;
  };
  const std::vector<Case> cases = {
      {"shelf", &PerfomTasks::EnableShelfBookSecret, "ShelfDoor", 0},
      {"keypad", &PerfomTasks::OpenKeyPadDoor, "KeypadDoor", 1},
      {"red lock", &PerfomTasks::OpenRedKeyDoor, "RedLockDoor", 1},
  };
  for (const auto& c : cases) {
    // A new Puzzle for each case, so the task number of 1 and the sound count come from this one
    // task.
    Puzzle p;
    (p.tasks->*c.task)();
    EXPECT_TRUE(p.Opened(p.Door(c.door))) << c.name;
    EXPECT_EQ(p.g.game->currentTaskNumber, 1) << c.name;
    EXPECT_TRUE(p.g.ui->taskCompleteAdAlertPanel->ActiveSelf()) << c.name;
    EXPECT_EQ(p.g.ui->taskCompleteDoorText->text, p.Door(c.door)->openedLine) << c.name;
    EXPECT_FALSE(p.g.enemy->ActiveSelf()) << c.name << ": the enemy is switched off";
    EXPECT_EQ(p.g.Played("locks_Open_AudioSource"), c.lockSounds) << c.name;
  }
  Puzzle p;
  p.tasks->EnableShelfBookSecret();
  EXPECT_FALSE(p.tasks->shelfRealBook->GetComponent<Collider>()->Enabled());
  EXPECT_FALSE(p.tasks->shelfRealBook->Child(0)->ActiveSelf());
  EXPECT_TRUE(p.tasks->shelfRealBook->Child(1)->ActiveSelf());
  p.tasks->OpenRedKeyDoor();
  p.g.w.Frames(1);
  EXPECT_TRUE(Puzzle::Released(*p.tasks->redLock));
}

TEST(Tasks, UpperBigDoorOpensWithItsThirdLockInAnyOrder) {
  using Task = void (PerfomTasks::*)();
  // The second order is the first reversed, so gold and the planks each get to be the lock that
  // opens the door.
  const std::vector<std::vector<Task>> orders = {
      {&PerfomTasks::GoldenKeyLockOpen, &PerfomTasks::SilverKeyLockOpen,
       &PerfomTasks::WoodenPlankLockOpen},
      {&PerfomTasks::WoodenPlankLockOpen, &PerfomTasks::SilverKeyLockOpen,
       &PerfomTasks::GoldenKeyLockOpen},
  };
  for (const auto& order : orders) {
    Puzzle p;
    for (std::size_t i = 0; i < order.size(); ++i) {
      (p.tasks->*order[i])();
      const bool last = i + 1 == order.size();
      EXPECT_EQ(p.Opened(p.Door("UpperBigDoor")), last) << i;
      EXPECT_EQ(p.g.enemy->ActiveSelf(), !last) << i;
      EXPECT_EQ(p.g.ui->taskCompleteDoorText->text, last ? "UpperBigDoor is open." : "") << i;
      // Each released lock counts as a task, even while the door stays shut: 1, 2, 3 for i = 0, 1,
      // 2.
      EXPECT_EQ(p.g.game->currentTaskNumber, static_cast<int>(i) + 1);
    }
    // The two keys share the lock sound and the planks have their own, so three locks give 2 + 1.
    EXPECT_EQ(p.g.Played("locks_Open_AudioSource"), 2);
    EXPECT_EQ(p.g.Played("planksDrop_AudioSource"), 1);
  }
  Puzzle p;
  p.tasks->WoodenPlankLockOpen();
  p.g.w.Frames(1);
  SceneObject& planks = *p.tasks->woodenPlankLockParent;
  EXPECT_EQ(planks.Layer(), 0);
  EXPECT_FALSE(planks.GetComponent<Collider>()->Enabled());
  EXPECT_EQ(planks.GetComponent<InteractableObjects>(), nullptr);
  // A kinematic body ignores forces, so each plank must stop being one before it can fall.
  for (int i = 0; i < planks.ChildCount(); ++i)
    EXPECT_FALSE(planks.Child(i)->GetComponent<Rigidbody>()->IsKinematic()) << i;
}

TEST(Tasks, DoorGroupsOpenEveryDoorOnceAndNeverAgain) {
  Puzzle p;
  p.tasks->GreenKeyLockOpen();
  p.tasks->ChainLockOpen();
  EXPECT_FALSE(p.Opened(p.Door("LowerDoors")));
  p.tasks->BlueKeyLockOpen();
  for (auto& d : p.Group("LowerDoors").doors) EXPECT_TRUE(p.Opened(d));
  p.tasks->OldKeyLockOpen();
  EXPECT_FALSE(p.Opened(p.Group("MainEntrance").doors[1]));
  p.tasks->CutElectricWire();
  for (auto& d : p.Group("MainEntrance").doors) EXPECT_TRUE(p.Opened(d));
  EXPECT_EQ(p.g.ui->taskCompleteDoorText->text,
            "MainEntrance1 is open.");  // the panel names the door
  EXPECT_FALSE(p.tasks->electricParticleSystem->ActiveSelf());
  EXPECT_FALSE(p.tasks->electricWire->GetComponent<Rigidbody>()->IsKinematic());
  EXPECT_EQ(p.g.Played("wireCut_AudioSource"), 1);
  // Three locks of LowerDoors and two of MainEntrance: the task number runs on across groups.
  EXPECT_EQ(p.g.game->currentTaskNumber, 5);
  // A misbuilt scene's fourth lock of a group goes past the count: nothing opens again.
  for (auto& d : p.Group("LowerDoors").doors) d->DoorClose();
  // Three is the count at which these doors opened, and one more lock makes it 4. Doors open on
  // reaching three exactly; with "three or more" the ones just closed would open again.
  p.Group("LowerDoors").opened = 3;
  p.tasks->greenLock = &p.Lock("SpareLock", ObjectType::GreenLock);
  p.tasks->GreenKeyLockOpen();
  EXPECT_EQ(p.Group("LowerDoors").opened, 4);
  for (auto& d : p.Group("LowerDoors").doors) EXPECT_FALSE(d->isOpen);
}

TEST(Tasks, EmptyDoorGroupCountsButOpensNothingAndTheEnemyStays) {
  Puzzle p(0, 0);
  p.tasks->GreenKeyLockOpen();
  p.tasks->BlueKeyLockOpen();
  p.tasks->ChainLockOpen();
  // The panel and the enemy depend on a door that opens, so a full count with no door leaves both
  // as they were.
  EXPECT_EQ(p.Group("LowerDoors").opened, 3);
  EXPECT_TRUE(p.g.enemy->ActiveSelf());
  EXPECT_FALSE(p.g.ui->taskCompleteAdAlertPanel->ActiveSelf());
}

TEST(Tasks, MissingReferenceStopsTheTaskBeforeItCounts) {
  Puzzle p;
  // The lock is looked at before anything is counted, so both counters stay at 0.
  p.tasks->goldenLock = nullptr;
  p.tasks->GoldenKeyLockOpen();
  EXPECT_EQ(p.g.game->currentTaskNumber, 0);
  EXPECT_EQ(p.Group("UpperBigDoor").opened, 0);
  p.g.game->locks_Open_AudioSource = nullptr;
  p.tasks->SilverKeyLockOpen();  // released and counted on the door, but no sound: stops there
  p.g.w.Frames(1);
  EXPECT_TRUE(Puzzle::Released(*p.tasks->silverLock));
  EXPECT_EQ(p.Group("UpperBigDoor").opened, 1);
  EXPECT_EQ(p.g.game->currentTaskNumber, 0);
}

}  // namespace
}  // namespace lh::test

namespace lh::test {
namespace {

TEST(Tasks, OpeningADoorOpensItsDoorwayToTheEnemy) {
  Puzzle p;
  SceneObject& frame = p.house->CreateChild("Frame");
  NavGate& gate = frame.AddComponent<NavGate>();
  // Closed by hand, so that only the door's opening can account for the open gate at the end.
  gate.SetClosed(true);
  DoorController& door = MakeDoor(frame, "RedDoor");
  door.isLocked = true;
  p.Group("RedLockDoor").doors = {&door};
  p.tasks->OpenRedKeyDoor();
  EXPECT_FALSE(gate.Closed());
  EXPECT_TRUE(door.isOpen);
}

}  // namespace
}  // namespace lh::test
