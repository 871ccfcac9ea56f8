// The player's view probe, posture, hiding and zones.

#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "level/interactable_objects.h"
#include "platform/physics.h"
#include "puzzle/hidden_trigger.h"
#include "tests/game_support/door_fixture.h"
#include "tests/game_support/gameplay_fixture.h"

namespace lh::test {
namespace {

// A camera high above the house looking along +z, and things to put in front of it one at a time.
struct Probe : ::testing::Test {
  // Declared first, so it is built before the pointers below, which SetUp fills with objects from
  // its scene.
  Gameplay g;
  SceneObject* camera = nullptr;
  CapsuleCollider* capsule = nullptr;
  RigidbodyFirstPersonController* controller = nullptr;
  std::vector<SceneObject*> things;

  void SetUp() override {
    Scene& s = g.w.scene();
    camera = &s.CreateObject("ProbeCamera");
    // Put places its objects at this same height, 3 units along +z, well inside the
    // rayCastDistance of 10 set below.
    camera->SetPosition({0, 50, 0});
    SceneObject& body = g.player->Object();
    capsule = &body.AddComponent<CapsuleCollider>();
    // The standing height: the crouch test expects the capsule to come back to exactly this value.
    capsule->InitHeight(3.5f);
    controller = &body.AddComponent<RigidbodyFirstPersonController>();
    // Disabled, the controller still holds the forwardSpeed and jumpForce that the crouch test
    // reads.
    controller->SetEnabled(false);
    PlayerHandler& p = *g.player;
    p.playerCamera = camera;
    p.rigidbodyFirstPersonController = controller;
    p.playerCapsuleCollider = capsule;
    p.rayCastDistance = 10;
    p.detectionLayerMask = kAllLayers;
    // Not empty, so a later check for an empty hint can pass only if something cleared the line.
    g.ui->hintText->text = "before";
    g.w.Frames(1);
  }
  // An object 3 units ahead of the camera (inactive until Show picks it).
  SceneObject& Put(const std::string& name, int layer, std::string hint = {}) {
    SceneObject& o = g.w.scene().CreateObject(name);
    o.SetPosition({0, 50, 3});
    o.SetLayer(layer);
    o.AddComponent<BoxCollider>();
    // The marker exists only when a hint is given; a test that needs one without a hint adds it
    // itself.
    if (!hint.empty()) o.AddComponent<InteractableObjects>().hint = std::move(hint);
    // Everything made here stands on the same spot, so two active objects would compete for the
    // probe's ray.
    o.SetActive(false);
    things.push_back(&o);
    return o;
  }
  // Shows only `o` (or nothing) and lets the probe look at it.
  void Show(SceneObject* o) {
    // Compares addresses, so a null `o` matches nothing and turns every object off.
    for (SceneObject* t : things) t->SetActive(t == o);
    g.w.Frames(2);
  }
  bool Shown(const Ref<SceneObject>& button) const { return button->ActiveSelf(); }
};

TEST_F(Probe, DoorsLocksItemsAndNothing) {
  // The layer tells the probe what it sees: 9 is a door, 14 a lock, 12 an item and 0 a plain wall.
  SceneObject& doorA = Put("DoorA", 9);
  SceneObject& doorB = Put("DoorB", 9);
  SceneObject& lock = Put("Lock", 14);
  SceneObject& key = Put("Key", 12);
  SceneObject& wall = Put("Wall", 0);
  UIManager& ui = *g.ui;
  PlayerHandler& p = *g.player;

  Show(&doorA);
  EXPECT_EQ(p.secondaryItem.get(), &doorA);
  EXPECT_TRUE(Shown(ui.doorOpenClose_BTN));
  Show(&doorB);  // straight from door A to door B: the button works the door in view
  EXPECT_EQ(p.secondaryItem.get(), &doorB);
  Show(&lock);  // empty hands: the lock changes nothing, the door button stays
  EXPECT_EQ(p.secondaryItem.get(), &doorB);
  EXPECT_TRUE(Shown(ui.doorOpenClose_BTN));
  EXPECT_FALSE(Shown(ui.performTask_BTN));
  Show(nullptr);
  EXPECT_FALSE(Shown(ui.doorOpenClose_BTN));
  EXPECT_FALSE(Shown(ui.pickUpHand_BTN));
  EXPECT_EQ(p.secondaryItem.get(), nullptr);
  EXPECT_EQ(ui.hintText->text, "");
  Show(&key);
  // Looking is enough to set currentObjectInHand: no pick-up has happened yet, so the reference
  // alone does not mean that something is carried.
  EXPECT_EQ(p.currentObjectInHand.get(), &key);
  EXPECT_TRUE(Shown(ui.pickUpHand_BTN));
  // Unlike the empty view above, the ray has something to hit here, and the button must still go.
  Show(&wall);
  EXPECT_FALSE(Shown(ui.pickUpHand_BTN));
  EXPECT_FALSE(Shown(ui.performTask_BTN));
}

TEST_F(Probe, WithAnItemInHand) {
  SceneObject& lock = Put("Lock", 14);
  SceneObject& other = Put("OtherKey", 12);
  auto& marker = lock.AddComponent<InteractableObjects>();
  marker.objectType = ObjectType::GoldenLock;
  PlayerHandler& p = *g.player;
  // Made without Put, so Show never deactivates it, and without a collider, so the probe cannot
  // hit it.
  SceneObject& held = g.w.scene().CreateObject("HeldKey");
  p.currentObjectInHand = &held;
  // Carrying is set by hand in three parts: the reference, the general flag and the flag of the
  // key that goes with the golden lock.
  p.haveItem = true;
  p.has_GoldenKey = true;
  Show(&lock);
  EXPECT_EQ(p.secondaryItem.get(), &lock);
  EXPECT_EQ(g.game->secondaryInterctableObject.get(), &marker);
  EXPECT_TRUE(Shown(g.ui->performTask_BTN));
  Show(&other);  // a second item while carrying one: no pick-up
  EXPECT_FALSE(Shown(g.ui->pickUpHand_BTN));
  EXPECT_EQ(p.currentObjectInHand.get(), &held);
}

TEST_F(Probe, TheCrosshairBrightensOnWhatCanBeUsedNow) {
  Image& crosshair = g.w.scene().CreateObject("Crosshair").AddComponent<Image>();
  PlayerHandler& p = *g.player;
  p.crosshair = &crosshair;
  p.crosshairDim = 0.3f;
  p.crosshairBright = 1;
  struct Case {
    const char* what;
    int layer;
    bool carrying;
    bool bright;
  };
  const Case cases[] = {
      {"a door", 9, false, true},
      {"an item, empty hands", 12, false, true},
      {"an item, hands full", 12, true, false},
      {"a lock, empty hands", 14, false, false},
      {"a lock, carrying", 14, true, true},
      {"a wall", 0, false, false},
      {"a crouch marker", 15, false, false},
      {"nothing", -1, false, false},
  };
  for (const Case& c : cases) {
    // Both flags are written for each row, so a carrying row leaves nothing behind for the next
    // one.
    p.haveItem = p.has_RedKey = c.carrying;
    // Put runs only for a real layer; -1 stands for an empty view. Objects of earlier rows stay in
    // the list, and Show turns them off.
    Show(c.layer < 0 ? nullptr : &Put(c.what, c.layer));
    EXPECT_FLOAT_EQ(crosshair.color.a, c.bright ? 1.0f : 0.3f) << c.what;
  }
}

TEST_F(Probe, HintsOfLockedAndUnlockedDoors) {
  SceneObject& locked = Put("Locked", 9, "It is locked.");
  SceneObject& open = Put("Open", 9, "Never shown.");
  auto& lockedDoor = locked.AddComponent<DoorController>();
  lockedDoor.isLocked = true;
  // The marker came from the hint passed to Put; its link to the door is made here by hand.
  locked.GetComponent<InteractableObjects>()->doorController = &lockedDoor;
  auto& openDoor = open.AddComponent<DoorController>();
  open.GetComponent<InteractableObjects>()->doorController = &openDoor;
  // The locked door goes first so that the line holds a known text when the unlocked one comes
  // into view.
  Show(&locked);
  EXPECT_EQ(g.ui->hintText->text, "It is locked.");
  Show(&open);  // an unlocked door writes no hint: the line keeps what it had
  EXPECT_EQ(g.ui->hintText->text, "It is locked.");
  // Proves the probe did reach the unlocked door, so the unchanged hint is not just a missed ray.
  EXPECT_EQ(g.player->interactableObjects.get(), open.GetComponent<InteractableObjects>());
}

TEST_F(Probe, CrouchAndStandAtExactHeights) {
  SceneObject& marker = Put("UnderBed", 15);
  SceneObject& door = Put("Door", 9);
  SceneObject& item = Put("Item", 12);
  SceneObject& lock = Put("Lock", 14);
  SceneObject& wall = Put("Wall", 0);
  Show(&marker);
  EXPECT_EQ(capsule->Height(), 1.5f);
  EXPECT_EQ(controller->forwardSpeed, 4.0f);
  EXPECT_EQ(controller->jumpForce, 0.0f);
  EXPECT_EQ(g.w.log().Count("Crouching"), 1u) << "once, however long the player looks";
  // The cast gives the list a single pointer type; a bare nullptr would stop the loop from
  // deducing one. None of these views makes a crouching player stand, only the wall below does.
  for (SceneObject* o : {&door, &item, &lock, static_cast<SceneObject*>(nullptr)}) {
    Show(o);
    EXPECT_EQ(capsule->Height(), 1.5f) << (o ? o->Name() : "nothing");
  }
  Show(&wall);
  EXPECT_EQ(capsule->Height(), 3.5f);
  EXPECT_EQ(controller->forwardSpeed, 10.0f);
  EXPECT_EQ(controller->jumpForce, 50.0f);
  EXPECT_TRUE(g.w.log().Contains("Standing"));
  // Any other height is left alone by both.
  capsule->SetHeight(2.0f);
  // 2.0 is neither the standing 3.5 nor the crouched 1.5, so neither the marker nor the wall
  // changes it.
  Show(&marker);
  Show(&wall);
  EXPECT_EQ(capsule->Height(), 2.0f);
}

TEST_F(Probe, PeekCameraByAspect) {
  SceneObject& peek = camera->CreateChild("Peek");
  camera->AddComponent<Camera>();
  PlayerHandler& p = *g.player;
  p.position_1 = {1, 0, 0};
  p.position_2 = {2, 0, 0};
  p.position_3 = {3, 0, 0};
  // The height is fixed at 1000, so a width of 1490 is an aspect of 1.49 and gives x = 1, while
  // 1500 is 1.5 and gives x = 2. The last row relies on the order: it keeps the 3 left by 2600.
  const std::vector<std::pair<int, float>> cases = {{1300, 1}, {1490, 1}, {1500, 2}, {1999, 2},
                                                    {2000, 3}, {2600, 3}, {1290, 3}};
  for (const auto& [width, expected] : cases) {
    InputSystem::Of(g.w.engine())->SetScreenSize(width, 1000);
    p.SetPeekCameraPortraitPosition();
    EXPECT_EQ(peek.LocalPosition().x, expected) << width;  // 1290: below the bands, unchanged
  }
  EXPECT_TRUE(g.w.log().Contains("1.3"));
}

TEST(Hiding, ClosedDoorHidesOpenDoorKeepsSteppingOutReveals) {
  Gameplay g;
  SceneObject& wardrobe = g.w.scene().CreateObject("Wardrobe");
  DoorController& door = MakeDoor(wardrobe, "Door");
  SceneObject& volume = door.Object().CreateChild("Volume");
  volume.SetTag("HiddenTrigger");
  volume.AddComponent<HiddenTrigger>();
  g.w.Frames(1);
  PlayerHandler& p = *g.player;
  SceneObject& player = p.Object();
  // Nothing here sets this link, so the trigger must have found its parent door during the frame
  // above.
  ASSERT_EQ(volume.GetComponent<HiddenTrigger>()->doorController.get(), &door);

  door.isOpen = true;
  p.OnTriggerStay(volume);
  EXPECT_EQ(player.Tag(), "Player") << "the door is open: still seen";
  door.isOpen = false;
  p.OnTriggerStay(volume);
  EXPECT_EQ(player.Tag(), "Untagged");
  door.isOpen = true;
  p.OnTriggerStay(volume);
  EXPECT_EQ(player.Tag(), "Untagged") << "opening the door from inside keeps the player hidden";
  // The door is still open here: leaving the volume is what reveals the player, whatever the door
  // did.
  p.OnTriggerExit(volume);
  EXPECT_EQ(player.Tag(), "Player");
  SceneObject& other = g.w.scene().CreateObject("Other");
  p.OnTriggerStay(other);
  p.OnTriggerExit(other);
  EXPECT_EQ(player.Tag(), "Player");
}

TEST(Zones, NumberedZoneSwitchesThePatrolSetAndKeepsTheIndex) {
  Gameplay g;
  auto* enemy = g.enemy->GetComponent<EnemyController>();
  // Sized before any zone is entered, because currentPatrolPoints points into this vector and a
  // later resize could leave it dangling.
  enemy->patrolPoints.resize(8);
  g.w.Frames(1);  // the enemy starts and registers
  ASSERT_EQ(EnemyController::instance(), enemy);
  // Not zero, so a zone that reset the index would be noticed.
  enemy->destinationPoint = 2;
  const auto zone = [&](const std::string& tag) -> SceneObject& {
    SceneObject& z = g.w.scene().CreateObject("Zone" + tag);
    z.SetTag(tag);
    return z;
  };
  // Tags count from 1 and the sets from 0, so zone "3" selects patrolPoints[2].
  g.player->OnTriggerEnter(zone("3"));
  EXPECT_EQ(enemy->currentPatrolPoints, &enemy->patrolPoints[2]);
  EXPECT_EQ(enemy->destinationPoint, 2);
  for (const char* ignored : {"9", "0", "33", "Player", ""}) {
    g.player->OnTriggerEnter(zone(ignored));
    EXPECT_EQ(enemy->currentPatrolPoints, &enemy->patrolPoints[2]) << ignored;
  }
  // The highest zone, 8, selects the last of the eight sets, index 7.
  g.player->OnTriggerEnter(zone("8"));
  EXPECT_EQ(enemy->currentPatrolPoints, &enemy->patrolPoints[7]);
}

}  // namespace
}  // namespace lh::test
