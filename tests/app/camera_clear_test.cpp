// The player's view never enters what the house draws: walked straight into each piece of
// furniture, each lock and each door leaf of the stock house (and crawling under the bed), the
// camera stays outside every drawn part of it, by more than the near plane's reach.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "characters/player_handler.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/engine.h"
#include "level/game_manager.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "ui/preference_keys.h"

namespace lh::test {
namespace {

// How far the near plane's corners reach from the eye (0.05 ahead, at 60 degrees up and down and
// the widest phone's width across), with a little to spare.
constexpr float kNearReach = 0.12f;

std::string Str(const Vec3& v) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return text;
}

// The drawn part of `o` or below it that holds `p` (by more than kNearReach's margin), or "".
std::string PartHolding(const SceneObject& o, const Vec3& p) {
  if (!o.ActiveInHierarchy()) return "";
  for (const auto& c : o.Components()) {
    const auto* m = dynamic_cast<const MeshRenderer*>(c.get());
    if (!m || !m->Enabled()) continue;
    const Quat turn = o.Rotation() * m->rotation;
    const Vec3 local = turn.Inverse() * (p - o.TransformPoint(m->center));
    if (std::fabs(local.x) < m->size.x / 2 + kNearReach &&
        std::fabs(local.y) < m->size.y / 2 + kNearReach &&
        std::fabs(local.z) < m->size.z / 2 + kNearReach)
      return o.Path() + " (" + m->mesh + ")";
  }
  for (const auto& child : o.Children())
    if (std::string in = PartHolding(*child, p); !in.empty()) return in;
  return "";
}

class House {
 public:
  House() : runtime_(RuntimeConfig{}, InstallEngineServices) {
    std::string why;
    if (!app::SetUpGame(runtime_, LOCKHOUSE_SOURCE_DIR "/content", why)) {
      ADD_FAILURE() << why;
      return;
    }
    runtime_.Engine().preferences->SetInt(prefs::kGhost, 1);  // nothing hunts the test
    runtime_.Engine().preferences->SetInt(prefs::kCutSceneStart, 1);
    if (!runtime_.StartScene("GamePlay")) {
      ADD_FAILURE() << "the house does not start";
      return;
    }
    runtime_.Frame();
    GameManager* game = GameManager::instance();
    if (!game || !game->playerHandler) {
      ADD_FAILURE() << "no level or player";
      return;
    }
    player_ = game->playerHandler.get();
    game->ObjectiveOKButton();
    runtime_.Frame();
  }
  bool Ready() const { return player_ != nullptr; }
  Scene& scene() { return *runtime_.ActiveScene(); }
  bool Run(const std::string& line) {
    std::string why;
    const std::optional<app::Script> script = app::ParseScript(line + "\n", "test", why);
    app::ScriptRunner runner(runtime_, stderr);
    return script && runner.Run(*script);
  }
  SceneObject& Body() const { return player_->Object(); }
  Vec3 Eye() const { return player_->playerCamera->Position(); }
  RigidbodyFirstPersonController& Legs() {
    return *player_->Object().GetComponent<RigidbodyFirstPersonController>();
  }
  // Walks with `move` for `frames` frames; the first drawn part of `piece` the eye was in, or "".
  std::string WalkInto(const SceneObject& piece, Vec2 move, int frames) {
    Legs().SetMoveInput(move);
    std::string in;
    for (int i = 0; i < frames && in.empty(); ++i) {
      runtime_.Frame();
      in = PartHolding(piece, Eye());
      if (!in.empty()) in += " with the eye at " + Str(Eye());
    }
    Legs().SetMoveInput({});
    return in;
  }

 private:
  Runtime runtime_;
  PlayerHandler* player_ = nullptr;
};

TEST(CameraClear, WalkingIntoFurnitureLocksAndDoorsLeavesTheViewOutsideThem) {
  House h;
  ASSERT_TRUE(h.Ready());
  std::vector<const SceneObject*> pieces;
  for (const char* group : {"Furniture", "Locks", "Hiding"}) {
    const SceneObject* g = h.scene().Find(group);
    ASSERT_NE(g, nullptr) << group;
    for (const auto& child : g->Children()) pieces.push_back(child.get());
  }
  for (const char* leaf : {"Doors/ShelfDoor/Leaf", "Doors/BedroomDoor/Leaf",
                           "Doors/UpperBigDoor/Leaf", "Doors/LowerDoors/East/Leaf"})
    pieces.push_back(h.scene().Find(leaf));
  // Those one stands before by what is on or in them.
  const std::map<std::string, std::string> before = {
      {"Cupboard", "KitchenDrawer"}, {"KitchenDrawerFrame", "KitchenDrawer"},
      {"Wardrobe", "WardrobeDoor"},  {"Closet", "ClosetDoor"},
      {"UnderBed", "Bed"},           {"UnderBedGate", "Bed"}};
  for (const SceneObject* piece : pieces) {
    ASSERT_NE(piece, nullptr);
    SCOPED_TRACE(piece->Path());
    const auto other = before.find(piece->Name());
    ASSERT_TRUE(h.Run("teleport " + (other == before.end() ? piece->Name() : other->second)));
    // Straight at it, then a shoulder along it each way, as a player feels for a way past.
    for (const Vec2 move : {Vec2{0, 1}, Vec2{0.7f, 0.7f}, Vec2{-0.7f, 0.7f}}) {
      const std::string in = h.WalkInto(*piece, move, 50);
      EXPECT_EQ(in, "") << "walking " << move.x << "," << move.y;
    }
  }
}

TEST(CameraClear, CrawlingUnderTheBedKeepsTheViewUnderIt) {
  House h;
  ASSERT_TRUE(h.Ready());
  const SceneObject* bed = h.scene().Find("Furniture/Bed");
  ASSERT_NE(bed, nullptr);
  const float floor = h.scene().Find("Furniture/UnderBed")->Position().y;
  // Before the bed, facing it; a look down at the rug crouches the player.
  h.Body().SetPosition({bed->Position().x, floor + 1.75f, bed->Position().z - 5});
  h.Body().SetRotation(Quat::LookRotation({0, 0, 1}));
  ASSERT_TRUE(h.Run("frames 10"));
  ASSERT_TRUE(h.Run("look UnderBed"));
  ASSERT_TRUE(h.Run("frames 10"));
  EXPECT_EQ(h.WalkInto(*bed, {0, 1}, 120), "");
  EXPECT_GT(h.Body().Position().z, bed->Position().z - 1.5f) << "under the bed";
  // The eye sinks with the body, kept inside its capsule's head.
  const auto& capsule = *h.Body().GetComponent<CapsuleCollider>();
  EXPECT_LT(capsule.Height(), 2.0f) << "crouched";
  EXPECT_LT(h.Eye().y, h.Body().Position().y + capsule.Height() / 2 - 0.1f);
  EXPECT_GT(h.Eye().y, floor + 0.5f);
}

}  // namespace
}  // namespace lh::test
