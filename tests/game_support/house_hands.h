#pragma once
// A player's hands in the stock house: where it stands, where it looks, and the Door button.

#include <gtest/gtest.h>

#include <string>

#include "tests/game_support/stock_house.h"

namespace lh::test {

// Turns the player and its camera to look at `at`.
inline void LookAt(StockHouse& h, const Vec3& at) {
  SceneObject& body = h.playerObject();
  Vec3 flat = at - body.Position();
  flat.y = 0;
  body.SetRotation(Quat::LookRotation(flat));
  h.player().playerCamera->LookAt(at);
}

// Puts the player on its feet at `spot` (a point 1.8 above the floor).
inline void StandAt(StockHouse& h, const Vec3& spot) {
  h.playerObject().SetPosition(spot - Vec3{0, 0.05f, 0});
  h.w.Frames(10);
}

// The middle of a door leaf, where a player looks to use it.
inline Vec3 Middle(SceneObject& leaf) {
  return leaf.Position() + leaf.Rotation() * leaf.GetComponent<BoxCollider>()->center;
}

// Looks at `leaf` (after a glance at `away`, so that the probe takes it up) and presses Door.
inline void UseDoor(StockHouse& h, SceneObject& leaf, const Vec3& away, const std::string& where) {
  LookAt(h, away);
  h.w.Frames(2);
  LookAt(h, Middle(leaf));
  h.w.Frames(2);
  ASSERT_TRUE(h.ui().doorOpenClose_BTN->ActiveSelf()) << where << ": the Door button shows";
  ASSERT_EQ(h.player().secondaryItem.get(), &leaf)
      << where << ": " << (h.player().secondaryItem ? h.player().secondaryItem->Path() : "nothing");
  h.game().Open_Close_Door();
  h.w.Seconds(1.2);
}

}  // namespace lh::test
