// Doors and drawers: opening, closing, refusing while locked, the enemy's self-closing doors.

#include <gtest/gtest.h>

#include "tests/game_support/door_fixture.h"
#include "tests/game_support/gameplay_fixture.h"

namespace lh::test {
namespace {

// Sends open and close commands to three leaves with different tags and counts the sounds that
// follow. An accepted command changes isOpen at once, while the animator's Open flag and the swing
// follow only if the door is not already in mid-swing; the tag, the lock and isEnemy decide which
// sounds are heard. The tests therefore check state, animation and sound separately, and let a
// second or so pass where a swing has to finish before the next command.
struct Doors : ::testing::Test {
  Gameplay g;
  DoorController* door = nullptr;
  DoorController* drawer = nullptr;
  DoorController* plain = nullptr;
  void SetUp() override {
    auto& house = g.w.scene().CreateObject("House");
    door = &MakeDoor(house, "Door");
    drawer = &MakeDoor(house, "Drawer", "Drawer");
    plain = &MakeDoor(house, "Hatch", "Untagged");
    // Moves the parent off the origin so that a door's local and world positions differ, which the
    // check on the sound's position depends on.
    house.SetPosition({5, 0, 7});
  }
  bool Swinging(DoorController* d) { return d->animator->IsInTransition(0); }
};

TEST_F(Doors, OpenAndCloseWithTheirSounds) {
  door->DoorOpen();
  EXPECT_TRUE(door->isOpen);
  EXPECT_EQ(g.Played("doorOpen_AudioSource"), 1);
  // The controller's one source for this sound is moved to the door's world position; a local
  // position would be off by the house's (5, 0, 7).
  EXPECT_TRUE(
      ApproxEqual(g.game->doorOpen_AudioSource->Object().Position(), door->Object().Position()));
  g.w.Seconds(1);
  EXPECT_TRUE(ApproxEqual(door->Object().LocalRotation(), Quat::Euler(0, 90, 0)));
  door->DoorClose();
  EXPECT_FALSE(door->isOpen);
  EXPECT_EQ(g.Played("doorOpen_AudioSource"), 2) << "a closing door creaks first";
  g.w.Seconds(0.9);
  EXPECT_EQ(g.Played("doorClose_AudioSource"), 0);
  g.w.Seconds(0.1);
  EXPECT_EQ(g.Played("doorClose_AudioSource"), 1) << "and slams 0.95 s later";
}

TEST_F(Doors, DrawerAndUntaggedSounds) {
  drawer->DoorOpen();
  plain->DoorOpen();
  g.w.Seconds(1);
  drawer->DoorClose();
  plain->DoorClose();
  // Outlasts the 0.95 s delay of a door's slam, so a slam wrongly scheduled for the drawer or the
  // hatch would be counted.
  g.w.Seconds(2);
  EXPECT_EQ(g.Played("drawerOpen_AudioSource"), 1);
  EXPECT_EQ(g.Played("drawerClose_AudioSource"), 1);
  EXPECT_EQ(g.Played("doorOpen_AudioSource"), 0);
  EXPECT_EQ(g.Played("doorClose_AudioSource"), 0) << "the delayed slam is for doors only";
  // The untagged hatch is silent but still obeys: it has swung back to its closed pose.
  EXPECT_TRUE(ApproxEqual(plain->Object().LocalRotation(), Quat{}));
}

TEST_F(Doors, LockedDoorRefusesWithASoundOnlyForThePlayer) {
  door->isLocked = true;
  door->DoorOpen();
  EXPECT_FALSE(door->isOpen);
  EXPECT_EQ(g.Played("doorLocked_AudioSource"), 1);
  door->isEnemy = true;
  door->DoorOpen();
  // Runs past the ten seconds after which an enemy's door shuts itself: a refused opening must
  // leave no such close pending, nor any sound.
  g.w.Seconds(11);
  EXPECT_EQ(g.Played("doorLocked_AudioSource"), 1);
  EXPECT_FALSE(door->animator->GetBool("Open"));
  EXPECT_EQ(g.Played("doorOpen_AudioSource"), 0);
}

TEST_F(Doors, CommandDuringTheSwingChangesOnlyTheLogicalState) {
  door->DoorOpen();
  g.w.Frames(5);
  ASSERT_TRUE(Swinging(door));
  door->DoorClose();  // mid-swing: the door keeps opening
  EXPECT_FALSE(door->isOpen);
  // The two states now disagree: isOpen says closed while the animator goes on to the open pose.
  EXPECT_TRUE(door->animator->GetBool("Open"));
  g.w.Seconds(1);
  door->DoorOpen();  // finds "Open" already set: no animation, no sound
  EXPECT_TRUE(door->isOpen);
  EXPECT_EQ(g.Played("doorOpen_AudioSource"), 1);
}

TEST_F(Doors, EnemyOpenedDoorClosesItselfSilentlyUnlessThePlayerTookOver) {
  door->isEnemy = true;
  door->DoorOpen();
  EXPECT_EQ(g.Played("doorOpen_AudioSource"), 0);
  // Just past the ten seconds an enemy's door stays open.
  g.w.Seconds(10.1);
  EXPECT_FALSE(door->isOpen);
  EXPECT_FALSE(door->animator->GetBool("Open"));
  // Long enough for a delayed slam to show up, had the silent close scheduled one.
  g.w.Seconds(2);
  EXPECT_EQ(g.Played("doorOpen_AudioSource") + g.Played("doorClose_AudioSource"), 0);

  // Opened by the enemy, then touched by the player: the self-close plays its sounds.
  g.w.Seconds(1);
  door->DoorOpen();  // isEnemy still set: another silent open and self-close
  g.w.Seconds(1);
  // The flag is read again when the door shuts, not remembered from the opening, so clearing it
  // now gives the coming self-close its sounds.
  door->isEnemy = false;
  g.w.Seconds(9.1);
  EXPECT_FALSE(door->isOpen);
  // 1 + 9.1 = 10.1 s after the opening. The opening was silent, so this one creak belongs to the
  // close, and the slam follows within the next second.
  EXPECT_EQ(g.Played("doorOpen_AudioSource"), 1);
  g.w.Seconds(1);
  EXPECT_EQ(g.Played("doorClose_AudioSource"), 1);
}

TEST_F(Doors, PlayerClosingFirstMakesTheSelfCloseANoOp) {
  door->isEnemy = true;
  door->DoorOpen();
  g.w.Seconds(1);
  door->isEnemy = false;
  door->DoorClose();
  // Lets the slam play before the count is taken, so that the player's own close is part of the
  // baseline.
  g.w.Seconds(1);
  const int sounds = g.Played("doorOpen_AudioSource") + g.Played("doorClose_AudioSource");
  // Carries the time to 12 s after the opening, past the moment when the self-close falls due.
  g.w.Seconds(10);
  EXPECT_EQ(g.Played("doorOpen_AudioSource") + g.Played("doorClose_AudioSource"), sounds);
  EXPECT_FALSE(door->isOpen);
}

TEST(DoorsWithoutAController, StillMoveSilently) {
  TestWorld w;
  DoorController* door = nullptr;
  // The scene holds no GameManager, and so none of its sound sources; the door must work without
  // them.
  w.Start("Bare", [&](Scene& s) { door = &MakeDoor(s.CreateObject("House"), "Door"); });
  door->DoorOpen();
  EXPECT_TRUE(door->isOpen);
  // Locking an open door does not hold it open: the close is still accepted, and only the opening
  // after it is refused. No time passes here, so this checks isOpen alone and not the swing.
  door->isLocked = true;
  door->DoorClose();
  door->DoorOpen();
  EXPECT_FALSE(door->isOpen);
}

}  // namespace
}  // namespace lh::test
