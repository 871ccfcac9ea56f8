// The rigid-body first-person controller walking, turning and jumping a capsule body.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/input.h"
#include "platform/physics.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

class Walker {
 public:
  Walker() {
    w.Start("Walk", [&](Scene& s) {
      auto& floor = s.CreateObject("Floor");
      floor.SetLocalPosition({0, -2, 0});
      floor.AddComponent<BoxCollider>().size = {200, 4, 200};
      player = &s.CreateObject("Player");
      player->SetLocalPosition({0, 1.75f, 0});
      body = &player->AddComponent<Rigidbody>();
      body->mass = 10;
      body->freezeRotation = true;
      player->AddComponent<CapsuleCollider>().InitHeight(3.5f);
      controller = &player->AddComponent<RigidbodyFirstPersonController>();
      camera = &player->CreateChild("Camera");
      camera->SetLocalPosition({0, 1.5f, 0});
      controller->camera = camera;
    });
    w.Seconds(0.5);  // settle on the floor
  }
  // Mean horizontal velocity over one second of walking.
  Vec3 Walk(Vec2 move) {
    controller->SetMoveInput(move);
    w.Frames(6);  // up to speed
    const Vec3 from = player->Position();
    w.Seconds(1);
    const Vec3 d = player->Position() - from;
    return {d.x, 0, d.z};
  }
  TestWorld w;
  SceneObject* player = nullptr;
  SceneObject* camera = nullptr;
  Rigidbody* body = nullptr;
  RigidbodyFirstPersonController* controller = nullptr;
};

TEST(FirstPersonController, WalksAtItsSpeedsAlongItsHeading) {
  const struct {
    Vec2 move;
    float yaw;  // look input before walking
    Vec3 velocity;
  } cases[] = {
      {{0, 1}, 0, {0, 0, 8}},    {{0, -1}, 0, {0, 0, -4}}, {{1, 0}, 0, {4, 0, 0}},
      {{0, 0.5f}, 0, {0, 0, 4}}, {{0, 1}, 45, {8, 0, 0}},  // 45 units of 2 degrees: facing +X
      {{0, 3}, 0, {0, 0, 8}},                              // input beyond 1 counts as 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.move.x) + "," + std::to_string(c.move.y) + " yaw " +
                 std::to_string(c.yaw));
    Walker t;
    t.controller->AddLookInput({c.yaw, 0});
    const Vec3 v = t.Walk(c.move);
    EXPECT_TRUE(ApproxEqual(v, c.velocity, 0.25f)) << v.x << " " << v.z;
    EXPECT_NEAR(t.player->Position().y, 1.75f, 0.02f);  // walks, does not climb or sink
    EXPECT_TRUE(t.controller->Grounded());
  }
}

TEST(FirstPersonController, StopsWhenDisabledAndLeavesAKinematicBodyAlone) {
  Walker t;
  ASSERT_GT(t.Walk({0, 1}).z, 7.5f);
  t.controller->SetEnabled(false);
  const Vec3 at = t.player->Position();
  t.w.Seconds(1);
  EXPECT_TRUE(ApproxEqual(t.player->Position(), at, 0.02f));

  t.controller->SetEnabled(true);
  EXPECT_GT(t.Walk({0, 1}).z, 7.5f);  // input was let go with the body; given again, it walks
  t.body->SetKinematic(true);
  EXPECT_TRUE(ApproxEqual(t.Walk({0, 1}), {}, 1e-4f));
}

TEST(FirstPersonController, JumpsOnlyFromTheGround) {
  Walker t;
  t.controller->jumpForce = 50;  // 10 kg: 5 m/s up
  t.controller->Jump();
  t.w.Frames(2);
  EXPECT_NEAR(t.body->Velocity().y, 5 - 9.81f / 60, 0.3f);
  float top = 0;
  for (int i = 0; i < 40; ++i) {
    t.controller->Jump();  // in the air: no second push
    t.w.Frames(1);
    top = std::max(top, t.player->Position().y);
  }
  EXPECT_FALSE(t.controller->Grounded());
  EXPECT_NEAR(top, 1.75f + 5 * 5 / (2 * 9.81f), 0.15f);
  t.w.Seconds(2);
  EXPECT_NEAR(t.player->Position().y, 1.75f, 0.02f);
  EXPECT_TRUE(t.controller->Grounded());
  t.controller->jumpForce = 0;  // crouching
  t.controller->Jump();
  t.w.Frames(10);
  EXPECT_NEAR(t.player->Position().y, 1.75f, 0.02f);
}

TEST(FirstPersonController, LookPitchesTheCameraWithinLimits) {
  Walker t;
  t.controller->AddLookInput({0, 15});  // 30 degrees up
  t.w.Frames(1);
  EXPECT_NEAR(t.camera->Forward().y, 0.5f, 1e-3);
  EXPECT_TRUE(ApproxEqual(t.player->Forward(), {0, 0, 1}));
  t.controller->AddLookInput({0, 100});
  t.w.Frames(1);
  EXPECT_GT(t.camera->Forward().y, 0.99f);
  EXPECT_GT(t.camera->Up().y, 0);  // never over the top
}

// Walking into a wall (its face at z = 3, running from x = -10 to `end`) at `yaw` degrees off
// straight at it, the body slides along it at the share of its speed that runs along the wall,
// and past the wall's end (a door jamb) it walks on.
TEST(FirstPersonController, SlidesAlongWallsAndRoundsJambsAtAGlancingAngle) {
  const struct {
    float yaw, end;
    bool rounds;  // the end is reached within the walk
  } cases[] = {{30, 10, false}, {60, 10, false}, {30, 2.5f, true}, {15, 1.5f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("yaw " + std::to_string(c.yaw) + " wall to x " + std::to_string(c.end));
    Walker t;
    auto& wall = t.w.scene().CreateObject("Wall");
    wall.SetLocalPosition({(c.end - 10) / 2, 2, 3.5f});
    wall.AddComponent<BoxCollider>().size = {c.end + 10, 4, 1};
    t.controller->AddLookInput({c.yaw / 2, 0});  // 2 degrees a unit
    t.controller->SetMoveInput({0, 1});
    t.w.Seconds(1);
    if (c.rounds) {
      t.w.Seconds(1.5f);
      EXPECT_GT(t.player->Position().z, 4.5f) << "past the jamb";
      continue;
    }
    const float radius = t.player->GetComponent<CapsuleCollider>()->radius;
    EXPECT_NEAR(t.player->Position().z, 3 - radius, 0.05f) << "against the wall";
    const float from = t.player->Position().x;
    t.w.Seconds(0.5);
    const float along = 8 * std::sin(c.yaw * kDegToRad);
    EXPECT_NEAR((t.player->Position().x - from) / 0.5f, along, along * 0.05f) << "slides on";
  }
}

}  // namespace
}  // namespace lh::test
