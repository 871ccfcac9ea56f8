// Hiding in the stock house: the wardrobe and the closet, closed from inside; and under the bed.

#include <gtest/gtest.h>

#include <string>

#include "platform/input.h"
#include "puzzle/door_controller.h"
#include "tests/game_support/house_hands.h"

namespace lh::test {
namespace {

TEST(HouseHiding, InTheWardrobeAndTheClosetTheDoorButtonShutsTheDoorFromInside) {
  for (const std::string place : {"Wardrobe", "Closet"}) {
    StockHouse h(1);
    h.Begin();
    h.w.Frames(2);
    SceneObject& leaf = h.Get("Hiding/" + place + "/Hinge/" + place + "Door");
    const auto& door = *leaf.GetComponent<DoorController>();
    SceneObject& spot = h.Get("Hiding/" + place + "/" + place + "Spot");
    // The spot's forward points out of the hiding place, so one set of offsets serves both places:
    // 5 units along it is out in the room, 0.3 is still inside.
    const Vec3 out = spot.Forward();
    StandAt(h, spot.Position() + out * 5.0f);
    UseDoor(h, leaf, spot.Position() + out * 9.0f + Vec3{0, -1.5f, 0}, place + " from outside");
    ASSERT_TRUE(door.isOpen) << place;
    StandAt(h, spot.Position() + out * 0.3f);
    EXPECT_EQ(h.playerObject().Tag(), "Player") << place << ": open, the player is seen";
    const SceneObject& sign = h.Get("Canvas/hiddenSign");
    EXPECT_FALSE(sign.ActiveInHierarchy()) << place;
    UseDoor(h, leaf, spot.Position() - out * 2.0f, place + " from inside");
    EXPECT_FALSE(door.isOpen) << place;
    EXPECT_EQ(h.playerObject().Tag(), "Untagged") << place << ": shut in, the player is hidden";
    EXPECT_TRUE(sign.ActiveInHierarchy()) << place << ": and the screen says so";
    UseDoor(h, leaf, spot.Position() - out * 2.0f, place + " from inside, shut");
    EXPECT_TRUE(door.isOpen) << place << ": and can get out again";
    // On the way in an open door left the player seen, but after being shut in once the player
    // stays hidden with the door open. The five frames give a tag that followed the door time to
    // change back.
    h.w.Frames(5);
    EXPECT_EQ(h.playerObject().Tag(), "Untagged") << place << ": still inside, still hidden";
    EXPECT_TRUE(sign.ActiveInHierarchy()) << place << ": the sign stays while inside";
    StandAt(h, spot.Position() + out * 5.0f);
    EXPECT_FALSE(sign.ActiveInHierarchy()) << place << ": out, the sign goes";
  }
}

TEST(HouseHiding, UnderTheBedCrouchedWithoutFlickering) {
  StockHouse h(1);
  h.Begin();
  h.w.Frames(2);
  auto& legs = h.Get<RigidbodyFirstPersonController>("Player");
  const CapsuleCollider& capsule = *h.player().playerCapsuleCollider;
  SceneObject& body = h.playerObject();
  // Heights are measured from this floor. The capsule is 3.5 high standing and 1.5 crouched, so
  // with the feet down the body's centre is 1.75 or 0.75 above it.
  const float floor = h.Get("House/Structure/UpperWest").Position().y + 0.2f;
  const SceneObject& bed = h.Get("Furniture/Bed");
  const Vec3 rug = h.Get("Furniture/UnderBed").Position();
  StandAt(h, {bed.Position().x, floor + 1.8f, bed.Position().z - 5});
  LookAt(h, rug);  // a look down at the rug before the bed
  h.w.Frames(30);
  EXPECT_EQ(capsule.Height(), 1.5f);
  EXPECT_NEAR(body.Position().y, floor + 0.75f, 0.1f) << "down, with the feet on the floor";

  // Crawl in, then look straight ahead at the head of the bed.
  legs.SetMoveInput({0, 1});
  h.w.Seconds(2);
  legs.SetMoveInput({});
  // The target is at the camera's own height, so the look is level. A level look stands the player
  // up where there is room, as at the end of the test; here the height must stay 1.5.
  LookAt(h, h.player().playerCamera->Position() + body.Forward() * 4);
  h.w.Seconds(2);
  EXPECT_EQ(capsule.Height(), 1.5f) << "no room to stand under the bed";
  EXPECT_GT(body.Position().z, bed.Position().z - 1.5f) << "under it";
  EXPECT_LT(body.Position().y, floor + 1) << "under it";

  // Back out, and a look ahead stands the player up on the floor.
  legs.SetMoveInput({0, -1});
  h.w.Seconds(3);
  legs.SetMoveInput({});
  h.w.Seconds(1);
  EXPECT_EQ(capsule.Height(), 3.5f);
  EXPECT_NEAR(body.Position().y, floor + 1.75f, 0.1f);
  // One line of each in the whole run: a body that kept rising and ducking under the bed would log
  // more.
  EXPECT_EQ(h.w.log().Count("Crouching"), 1u);
  EXPECT_EQ(h.w.log().Count("Standing"), 1u);
}

}  // namespace
}  // namespace lh::test
