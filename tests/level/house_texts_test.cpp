// What the stock house's texts say in each mode: the objective and the tip speak of the hunter in
// enemy mode and of ghost mode in ghost mode, where nothing hunts the player.

#include <gtest/gtest.h>

#include <string>

#include "tests/game_support/stock_house.h"

namespace lh::test {
namespace {

bool Says(const std::string& text, const std::string& words) {
  return text.find(words) != std::string::npos;
}

TEST(HouseTexts, TheObjectiveAndTheTipFitTheMode) {
  for (const int ghost : {0, 1}) {
    SCOPED_TRACE(ghost ? "ghost mode" : "enemy mode");
    StockHouse h(ghost);
    h.w.Frames(2);
    const std::string objective = h.ui().objectiveText->text, tip = h.ui().tipText->text;
    EXPECT_EQ(Says(objective, "Ghost mode"), ghost == 1) << objective;
    EXPECT_EQ(Says(objective, "must not see you"), ghost == 0) << objective;
    EXPECT_EQ(Says(tip, "Ghost mode"), ghost == 1) << tip;
    EXPECT_EQ(Says(tip, "wardrobe"), ghost == 0) << tip;
    EXPECT_TRUE(Says(objective, "way out")) << objective;
  }
}

}  // namespace
}  // namespace lh::test
