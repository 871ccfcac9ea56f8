// The player's view never enters what the house draws: walked straight into each piece of
// furniture, each lock and each door leaf of the stock house (and crawling under the bed), the
// camera stays outside every drawn part of it, by more than the near plane's reach.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/script_runner.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "tests/game_support/program_house.h"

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
  Scene& scene() { return h_.scene(); }
  bool Run(const std::string& line) {
    std::string why;
    const std::optional<app::Script> script = app::ParseScript(line + "\n", "test", why);
    app::ScriptRunner runner(h_.runtime, stderr);
    return script && runner.Run(*script);
  }
  SceneObject& Body() { return h_.playerObject(); }
  Vec3 Eye() { return h_.player().playerCamera->Position(); }
  RigidbodyFirstPersonController& Legs() {
    return *Body().GetComponent<RigidbodyFirstPersonController>();
  }
  // Walks with `move` for `frames` frames; the first drawn part of `piece` the eye was in, or "".
  std::string WalkInto(const SceneObject& piece, Vec2 move, int frames) {
    Legs().SetMoveInput(move);
    std::string in;
    for (int i = 0; i < frames && in.empty(); ++i) {
      h_.runtime.Frame();
      in = PartHolding(piece, Eye());
      if (!in.empty()) in += " with the eye at " + Str(Eye());
    }
    Legs().SetMoveInput({});
    return in;
  }

 private:
  ProgramHouse h_{{.ghost = true}};  // nothing hunts the test
};

TEST(CameraClear, WalkingIntoFurnitureLocksAndDoorsLeavesTheViewOutsideThem) {
  House h;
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
  const std::map<std::string, std::string> before = {{"Cupboard", "KitchenDrawer"},
                                                     {"KitchenDrawerFrame", "KitchenDrawer"},
                                                     {"Wardrobe", "WardrobeDoor"},
                                                     {"Closet", "ClosetDoor"},
                                                     {"CoatCupboard", "CoatCupboardDoor"},
                                                     {"UnderBed", "Bed"},
                                                     {"UnderBedGate", "Bed"}};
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
