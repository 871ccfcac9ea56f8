// The stock house's jump scares, walked into as a player does: through the room's door by the
// movement controller's input, looking the way one walks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "tests/game_support/house_hands.h"

namespace lh::test {
namespace {

// The angle in degrees between the camera's forward and the way to `at`.
float OffView(const SceneObject& camera, const Vec3& at) {
  const Vec3 to = (at - camera.Position()).Normalized();
  return std::acos(std::clamp(Vec3::Dot(to, camera.Forward()), -1.0f, 1.0f)) * 57.2958f;
}

struct Walk {
  std::string scare, figure, door;
  Vec3 start, heading;  // where one stands before the door (a point 1.8 over the floor)
};

TEST(HouseScares, OneWhoWalksInSeesTheFigureWhereTheScreamComesFrom) {
  const float u = 6;
  const Walk walks[] = {
      // From the corridor into the library; from the stair hall into the kitchen.
      {"LibraryScare", "zombie2", "LibraryDoor", {19, u + 1.8f, 21.5f}, {0, 0, 1}},
      {"KitchenScare", "zombie1", "KitchenDoor", {26.5f, 1.8f, 24}, {-1, 0, 0}},
  };
  for (const Walk& walk : walks) {
    StockHouse h(1);
    h.Begin();
    h.w.Frames(2);
    SceneObject& figure = h.Get("Scares/" + walk.figure);
    const SceneObject& scare = h.Get("Scares/" + walk.scare);
    StandAt(h, walk.start);
    UseDoor(h, h.Get("Doors/" + walk.door + "/Leaf"), walk.start - walk.heading * 3,
            walk.scare + ": its door");
    SceneObject& camera = *h.player().playerCamera;
    LookAt(h, camera.Position() + walk.heading * 10);
    auto& legs = h.Get<RigidbodyFirstPersonController>("Player");
    legs.SetMoveInput({0, 1});
    for (int i = 0; i < 300 && !figure.ActiveSelf(); ++i) h.w.Frames(1);
    legs.SetMoveInput({});
    ASSERT_TRUE(figure.ActiveSelf()) << walk.scare << ": walking in fires it";
    EXPECT_EQ(h.w.Started("Scares/" + walk.scare), 1) << walk.scare;

    const Vec3 face = h.Get("Scares/" + walk.figure + "/Figure/Head").Position();
    EXPECT_LT(OffView(camera, face), 25.0f) << walk.scare << ": its face is before the eyes";
    // Nothing solid between the eyes and the face.
    RaycastHit hit;
    const Vec3 to = face - camera.Position();
    EXPECT_FALSE(h.w.engine().physics->Raycast(camera.Position(), to.Normalized(),
                                               to.Length() - 0.5f, ~0u, hit))
        << walk.scare << ": " << (hit.object ? hit.object->Path() : "") << " hides it";
    Vec3 apart = scare.Position() - figure.Position();
    apart.y = 0;
    EXPECT_LT(apart.Length(), 0.5f) << walk.scare << ": the scream comes from the figure";
    EXPECT_GT(to.Length(), 2.0f) << walk.scare << ": a few steps ahead";
  }
}

}  // namespace
}  // namespace lh::test
