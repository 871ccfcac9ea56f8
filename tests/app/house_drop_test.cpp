// Drops in the stock house: an item let go of facing a wall stays on the player's side of it, and
// one that ends up out of every room comes back to where it was taken.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/play_invariants.h"
#include "level/interactable_objects.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "tests/game_support/program_house.h"
#include "tests/support/named.h"

namespace lh::test {
namespace {

SceneObject& Item(ProgramHouse& h, std::string_view name) {
  for (const auto& root : h.scene().Roots())
    if (SceneObject* found = Named(*root, name);
        found && found->GetComponent<InteractableObjects>())
      return *found;
  throw std::runtime_error("the house has no item \"" + std::string(name) + "\"");
}

// The player takes `item`, stands at `at` facing `yaw` and presses the Drop button; the item has a
// few seconds to fall and settle.
void TakeAndDropAt(ProgramHouse& h, SceneObject& item, const Vec3& at, float yaw) {
  h.player().currentObjectInHand = &item;
  h.game().PickUp_InteractableObjects();
  SceneObject& player = h.playerObject();
  player.SetPosition(at);
  player.SetRotation(Quat::Euler(0, yaw, 0));
  if (auto* body = player.GetComponent<Rigidbody>()) body->SetVelocity({});
  h.Frames(3);
  Button* drop = h.ui().dropHand_BTN->GetComponent<Button>();
  ASSERT_NE(drop, nullptr);
  ASSERT_TRUE(drop->Press()) << "the Drop button shows while an item is in the hand";
  h.Seconds(3);
}

TEST(HouseDrop, AnItemDroppedFacingAWallStaysOnThePlayersSide) {
  struct Case {
    const char* what;
    const char* item;
    Vec3 at;  // where the player stands, facing the wall
    float yaw;
    std::function<bool(const Vec3&)> playersSide;
  };
  const Case cases[] = {
      // The key-code note facing the secret room's east wall, beyond it the storage room that
      // only the note's keypad opens.
      {"the note in the secret room",
       "KeyCode",
       {29.3f, 6 + 1.8f, 26.5f},
       90,
       [](const Vec3& p) { return p.x < 29.8f; }},
      // The axe on the stairs facing the living room's wall, beyond it the room behind the
      // lower doors the axe opens.
      {"the axe on the stairs",
       "Ax",
       {31, 3 + 1.8f, 13.4f},
       180,
       [](const Vec3& p) { return p.z > 12.2f; }},
  };
  for (const Case& c : cases) {
    ProgramHouse h;
    SceneObject& item = Item(h, c.item);
    TakeAndDropAt(h, item, c.at, c.yaw);
    const Vec3 p = item.Position();
    EXPECT_TRUE(item.ActiveSelf()) << c.what;
    EXPECT_TRUE(c.playersSide(p)) << c.what << ": the item lies at (" << p.x << ", " << p.y << ", "
                                  << p.z << ")";
    EXPECT_TRUE(app::WithinReach(h.runtime, h.player(), item))
        << c.what << ": the player cannot walk to it at (" << p.x << ", " << p.y << ", " << p.z
        << ") from (" << h.playerObject().Position().x << ", " << h.playerObject().Position().y
        << ", " << h.playerObject().Position().z << ")";
  }
}

// An item knocked out of the house (below its floor) goes back to where the player took it.
TEST(HouseDrop, AnItemOutOfEveryRoomGoesBackWhereItWasTaken) {
  ProgramHouse h;
  SceneObject& note = Item(h, "KeyCode");
  const Vec3 taken = note.Position();
  TakeAndDropAt(h, note, {27, 6 + 1.8f, 26}, 0);
  ASSERT_TRUE(app::WithinReach(h.runtime, h.player(), note));
  note.SetPosition({27, -40, 26});
  h.Seconds(1);
  EXPECT_LT((note.Position() - taken).Length(), 0.5f)
      << "at (" << note.Position().x << ", " << note.Position().y << ", " << note.Position().z
      << ")";
  bool said = false;
  for (const std::string& line : h.runtime.GetLog().Lines())
    said = said || line.find("\"KeyCode\" was out of every room") != std::string::npos;
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace lh::test
