// Walks of the stock house with the path follower, past what the navigation mesh knows nothing of.

#include "app/path_follower.h"

#include <gtest/gtest.h>

#include <string>

#include "app/autoplay_hands.h"
#include "characters/player_handler.h"
#include "puzzle/door_controller.h"
#include "tests/game_support/stock_house.h"

namespace lh::test {
namespace {

// Walks with the movement controller's hands and nothing else to answer.
class Legs final : public app::Walker {
 public:
  explicit Legs(Runtime& runtime) : hands_(runtime) {}
  app::AutoplayHands& Hands() override { return hands_; }
  void Frame() override { hands_.Frame(); }
  bool Visible(const std::string&) override { return true; }
  bool Caught() override { return false; }
  bool Press(const std::string& name) override { return hands_.Press(name); }
  void Note(const std::string&) override {}

 private:
  app::ControllerHands hands_;
};

TEST(PathFollower, WalksRoundTheKitchenDrawerPulledOutAcrossItsWay) {
  // The drawer slides out of the counter across the floor along it; the mesh's way from one end
  // of the counter to the other runs straight through it, from where a walk meets its side.
  StockHouse h(1);
  h.Begin();
  h.w.Frames(2);
  auto& drawer = h.Get<DoorController>("Furniture/KitchenDrawerFrame/KitchenDrawer");
  drawer.DoorOpen();
  h.w.Seconds(1.5);
  ASSERT_TRUE(drawer.isOpen);
  const Vec3 beside{17.8f, 1.8f, 27.8f}, farSide{20.2f, 0, 27.8f};
  SceneObject& body = h.playerObject();
  body.SetPosition(beside);
  body.SetRotation(Quat::LookRotation(Vec3{1, 0, 0}));
  h.w.Frames(5);

  Legs legs(h.w.runtime);
  app::PathFollower follower(h.w.runtime, legs);
  const app::WalkResult walked = follower.WalkTo(
      [&](Vec3& feet) {
        feet = farSide;
        return true;
      },
      "the far end of the counter", h.w.runtime.GetClock().Time() + 30, false);
  EXPECT_EQ(walked, app::WalkResult::kArrived);
  Vec3 left = body.Position() - farSide;
  left.y = 0;
  EXPECT_LT(left.Length(), 1.2f) << "the player stopped at (" << body.Position().x << ", "
                                 << body.Position().z << ")";
}

}  // namespace
}  // namespace lh::test
