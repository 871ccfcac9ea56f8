// Picking up, dropping, the task dispatch, the door toggle and the progress count.

#include <gtest/gtest.h>

#include "tests/game_support/puzzle_fixture.h"

namespace lh::test {
namespace {

// Gives the player a drop point and a hand with one hidden model for each kind it can carry. The
// references are bound from pointers that Puzzle has filled, so `p` must stay the first member,
// and they hold only while the same scene is loaded.
struct Hand : ::testing::Test {
  Puzzle p;
  PlayerHandler& player = *p.g.player;
  GameManager& game = *p.g.game;
  UIManager& ui = *p.g.ui;
  std::vector<SceneObject*> models;
  SceneObject* drop = nullptr;

  void SetUp() override {
    SceneObject& body = player.Object();
    drop = &body.CreateChild("DropPosition");
    drop->SetLocalPosition({0, 0, 2});
    player.dropPosition = drop;
    player.playerHand = &body.CreateChild("Hand");
    // The names and the fields below run in parallel: entry i of one belongs to entry i of the
    // other. A new kind needs an entry in both, at the same place, and a higher loop bound.
    const char* names[] = {"SecretBook", "KeyCode", "RedKey", "GoldenKey", "SilverKey", "Hammer",
                           "GreenKey",   "BlueKey", "Ax",     "OldKey",    "BoltCutter"};
    Ref<SceneObject>* fields[] = {&player.gb_SecretBook, &player.gb_KeyCode,   &player.gb_RedKey,
                                  &player.gb_GoldenKey,  &player.gb_SilverKey, &player.gb_Hammer,
                                  &player.gb_GreenKey,   &player.gb_BlueKey,   &player.gb_Ax,
                                  &player.gb_OldKey,     &player.gb_BoltCutter};
    for (std::size_t i = 0; i < 11; ++i) {
      SceneObject& m = player.playerHand->CreateChild(std::string("gb_") + names[i]);
      m.SetActive(false);
      *fields[i] = &m;
      models.push_back(&m);
    }
    player.playerHand->SetActive(false);
  }
  // Makes a loose item away from the drop point and turned by 30 degrees, so a test can see what a
  // drop changes and what it keeps. Without `body` it has no Rigidbody, and nothing makes it fall.
  SceneObject& Item(ObjectType kind, bool body = true, bool kinematic = true) {
    SceneObject& o = p.house->CreateChild("Item" + std::to_string(static_cast<int>(kind)));
    o.SetLayer(12);
    o.SetPosition({5, 1, 5});
    o.SetRotation(Quat::Euler(0, 30, 0));
    o.AddComponent<BoxCollider>();
    if (body) o.AddComponent<Rigidbody>().SetKinematic(kinematic);
    o.AddComponent<InteractableObjects>().objectType = kind;
    return o;
  }
  // Sets the player's record directly, in place of looking at the item, and then runs the game's
  // own pick-up.
  void PickUp(SceneObject& item) {
    player.currentObjectInHand = &item;
    game.PickUp_InteractableObjects();
  }
  // The player's item and the game's component are set together so that they agree. The component
  // is null if the target has none.
  void Target(SceneObject& target) {
    player.secondaryItem = &target;
    game.secondaryInterctableObject = target.GetComponent<InteractableObjects>();
  }
};

// The world's key and the model in the hand take turns: picking up hides the one and shows the
// other, and dropping reverses it.
TEST_F(Hand, PickUpAndDropACarriedKind) {
  SceneObject& key = Item(ObjectType::GoldenKey);
  PickUp(key);
  EXPECT_TRUE(player.haveItem);
  EXPECT_TRUE(player.has_GoldenKey);
  EXPECT_TRUE(player.gb_GoldenKey->ActiveSelf());
  EXPECT_TRUE(player.playerHand->ActiveSelf());
  EXPECT_FALSE(key.ActiveSelf());
  EXPECT_EQ(game.currentInteractableObjects.get(), key.GetComponent<InteractableObjects>());
  EXPECT_FALSE(ui.pickUpHand_BTN->ActiveSelf());
  EXPECT_TRUE(ui.dropHand_BTN->ActiveSelf());
  EXPECT_EQ(p.g.Played("pickUp_Drop_AudioSource"), 1);

  game.Drop_InteractableObjects();
  EXPECT_FALSE(player.haveItem);
  EXPECT_FALSE(player.has_GoldenKey);
  EXPECT_FALSE(player.gb_GoldenKey->ActiveSelf());
  EXPECT_FALSE(player.playerHand->ActiveSelf());
  EXPECT_TRUE(key.ActiveSelf());
  EXPECT_TRUE(ApproxEqual(key.Position(), drop->Position()));
  EXPECT_TRUE(ApproxEqual(key.Rotation(), Quat::Euler(0, 30, 0))) << "keeps its rotation";
  EXPECT_FALSE(key.GetComponent<Rigidbody>()->IsKinematic()) << "it falls";
  EXPECT_EQ(player.currentObjectInHand.get(), &key) << "the drop leaves the record";
  EXPECT_FALSE(ui.dropHand_BTN->ActiveSelf());
}

// Planks have neither a carry flag nor a hand model, so the hand is shown with nothing in it while
// haveItem is still set.
TEST_F(Hand, AKindNobodyCarriesShowsAnEmptyHand) {
  SceneObject& planks = Item(ObjectType::Planks, false);
  PickUp(planks);
  EXPECT_TRUE(player.haveItem);
  EXPECT_FALSE(player.AnyCarryFlag());
  for (SceneObject* m : models) EXPECT_FALSE(m->ActiveSelf()) << m->Name();
  EXPECT_TRUE(player.playerHand->ActiveSelf());
  game.Drop_InteractableObjects();
  p.g.w.Seconds(1);
  EXPECT_TRUE(ApproxEqual(planks.Position(), drop->Position())) << "no body: it hangs there";
}

// The object has no InteractableObjects, so the pick-up gets as far as the flag and the sound, but
// neither hides the object nor offers the drop button.
TEST_F(Hand, PickUpWithoutATargetStopsAfterTheSound) {
  SceneObject& bare = p.house->CreateChild("Bare");
  PickUp(bare);
  EXPECT_TRUE(player.haveItem);
  EXPECT_TRUE(bare.ActiveSelf());
  EXPECT_FALSE(ui.dropHand_BTN->ActiveSelf());
  EXPECT_EQ(p.g.Played("pickUp_Drop_AudioSource"), 1);
}

// Plays all eleven tasks in one level, one after another, so the task count must go up by exactly
// one for each row.
TEST_F(Hand, EveryDispatchRowRunsItsTaskAndEmptiesTheHand) {
  struct Row {
    ObjectType item, target;
    SceneObject* targetObject;
  };
  const PerfomTasks& t = *p.tasks;
  // Each item is paired with the one object it works on. The bolt cutter needs the electric box
  // itself, which is reached as the parent of its sparks.
  const std::vector<Row> rows = {
      {ObjectType::Book, ObjectType::BookPlace, t.shelfRealBook.get()},
      {ObjectType::KeyCode, ObjectType::KeyPadPanel, t.keyPadGameObject.get()},
      {ObjectType::RedKey, ObjectType::RedLock, t.redLock.get()},
      {ObjectType::GoldenKey, ObjectType::GoldenLock, t.goldenLock.get()},
      {ObjectType::SilverKey, ObjectType::SilverLock, t.silverLock.get()},
      {ObjectType::Hammer, ObjectType::WoodenPlankLock, t.woodenPlankLockParent.get()},
      {ObjectType::GreenKey, ObjectType::GreenLock, t.greenLock.get()},
      {ObjectType::BlueKey, ObjectType::BlueLock, t.blueLock.get()},
      {ObjectType::Ax, ObjectType::Chain, t.chainLock.get()},
      {ObjectType::BoltCutter, ObjectType::ElectricBox, t.electricParticleSystem->Parent()},
      {ObjectType::OldKey, ObjectType::OldLock, t.oldLock.get()},
  };
  int done = 0;
  for (const Row& r : rows) {
    SceneObject& item = Item(r.item);
    PickUp(item);
    Target(*r.targetObject);
    // The hint and the button are set first, so the checks below prove that the task cleared them
    // and not that they were empty anyway.
    ui.hintText->text = "a hint";
    ui.performTask_BTN->SetActive(true);
    game.PerformTask();
    ++done;
    const int kind = static_cast<int>(r.item);
    EXPECT_EQ(game.currentTaskNumber, done) << kind;
    EXPECT_FALSE(*player.CarryFlag(kind)) << kind;
    EXPECT_FALSE((*player.HandModel(kind))->ActiveSelf()) << kind;
    EXPECT_FALSE(player.currentObjectInHand) << kind;
    EXPECT_FALSE(game.currentInteractableObjects) << kind;
    EXPECT_FALSE(player.playerHand->ActiveSelf()) << kind;
    EXPECT_FALSE(ui.performTask_BTN->ActiveSelf()) << kind;
    EXPECT_EQ(ui.hintText->text, "") << kind;
    EXPECT_FALSE(item.ActiveSelf()) << "a used item is gone for good";
    p.g.w.Frames(1);
  }
  // All 11 of 11 tasks are done.
  EXPECT_EQ(ui.progressText->text, "Progress : 100%");
}

// The wrong lock costs the player no item: the carry flag, the model and the record stay, while
// haveItem and the drop button go.
TEST_F(Hand, MismatchKeepsTheItemButEmptiesTheHandFlag) {
  SceneObject& golden = Item(ObjectType::GoldenKey);
  PickUp(golden);
  Target(*p.tasks->silverLock);
  game.PerformTask();
  EXPECT_EQ(game.currentTaskNumber, 0);
  EXPECT_FALSE(player.haveItem) << "treated as empty-handed";
  EXPECT_TRUE(player.has_GoldenKey);
  EXPECT_TRUE(player.gb_GoldenKey->ActiveSelf());
  EXPECT_EQ(player.currentObjectInHand.get(), &golden);
  EXPECT_FALSE(ui.dropHand_BTN->ActiveSelf());
  // The flag alone is what the dispatch looks at: the key still opens its own padlock.
  Target(*p.tasks->goldenLock);
  game.PerformTask();
  EXPECT_EQ(game.currentTaskNumber, 1);
  // Targets outside the table are mismatches too.
  SceneObject& door = Item(ObjectType::Door, false);
  // The golden key was spent on its padlock, so another flag is set by hand to have something in
  // hand for the next two tries.
  player.has_SilverKey = true;
  Target(door);
  game.PerformTask();
  EXPECT_EQ(game.currentTaskNumber, 1);
  // With no target at all the call must change nothing; the silver key's flag is checked after it.
  game.secondaryInterctableObject = nullptr;
  game.PerformTask();
  EXPECT_TRUE(player.has_SilverKey);
}

// The text drops the fraction and does not round: 10 of 11 is 90.9 and shows as 90%. The log keeps
// the fraction, as in 27.27273 for 3 of 11.
TEST_F(Hand, ProgressTextAndLogLines) {
  const std::vector<std::pair<int, std::string>> cases = {{1, "Progress : 9%"},
                                                          {2, "Progress : 18%"},
                                                          {3, "Progress : 27%"},
                                                          {10, "Progress : 90%"},
                                                          {11, "Progress : 100%"}};
  int count = 0;
  for (const auto& [n, text] : cases) {
    // Counts up to n and never back, so the cases must be in rising order. From 3 to 10 it
    // finishes seven tasks.
    while (count < n) {
      game.IncrementTaskNumberAndSave();
      ++count;
    }
    EXPECT_EQ(ui.progressText->text, text);
    // The count is also written to the preferences after each step, not only shown.
    EXPECT_EQ(p.g.store().GetInt("TaskCompleted"), n);
    EXPECT_TRUE(p.g.w.log().Contains("Current Task Number: " + std::to_string(n)));
  }
  EXPECT_TRUE(p.g.w.log().Contains("Progress: 27.27273"));
  EXPECT_TRUE(p.g.w.log().Contains("Progress: 9.090909"));
  EXPECT_TRUE(p.g.w.log().Contains("Progress: 100"));
}

TEST_F(Hand, DoorToggleClearsTheEnemyMarkAndIgnoresOtherThings) {
  DoorController& door = MakeDoor(*p.house, "Plain");
  door.Object().AddComponent<InteractableObjects>().objectType = ObjectType::Door;
  // Marked as if the enemy had used the door, so that the player's toggle has a mark to clear.
  door.isEnemy = true;
  player.secondaryItem = &door.Object();
  game.Open_Close_Door();
  EXPECT_FALSE(door.isEnemy);
  EXPECT_TRUE(door.isOpen);
  EXPECT_EQ(game.doorController.get(), &door);
  // Gives the door a second to move before it is toggled again.
  p.g.w.Seconds(1);
  game.Open_Close_Door();
  EXPECT_FALSE(door.isOpen);
  SceneObject& key = Item(ObjectType::GoldenKey);
  player.secondaryItem = &key;
  game.Open_Close_Door();
  // The controller from the last real door stays in place, which shows that the key was passed
  // over.
  EXPECT_EQ(game.doorController.get(), &door) << "not a door: nothing happens";
}

}  // namespace
}  // namespace lh::test
