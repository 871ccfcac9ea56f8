// The autoplayer's road: the house's own reads, and a bad one is refused with where and why.

#include <gtest/gtest.h>

#include <fstream>

#include "app/autoplay.h"
#include "app/game_setup.h"
#include "tests/support/temp_dir.h"

namespace lh::test {
namespace {

TEST(AutoplayRoad, TheHousesRoadReadsWithItsStretchesInAnyOrder) {
  std::vector<app::AutoplayLeg> road;
  std::string why;
  ASSERT_TRUE(
      app::ReadAutoplayRoad(app::DefaultContentDir() / "settings" / "autoplay.json", road, why))
      << why;
  std::size_t steps = 0, choices = 0;
  for (const auto& leg : road) {
    // A leg with more than one run leaves the player a choice of order; the comparison adds 1 for
    // each such leg.
    choices += leg.anyOrder.size() > 1;
    // Steps are summed over every run of every leg, so the total does not depend on the order in
    // which runs are played.
    for (const auto& run : leg.anyOrder) steps += run.size();
  }
  EXPECT_EQ(steps, 23u);  // eleven items taken and used, and the kitchen drawer opened
  EXPECT_GT(choices, 0u);
}

// Each case pairs a bad text with part of its message. Indices count from zero and follow the
// nesting: steps[0].anyOrder[1] is the second run of the first step.
TEST(AutoplayRoad, ABadRoadSaysWhereAndWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"not json", "broken JSON"},
      {R"({"steps": [], "steps": []})", "appears twice"},
      {R"({"steps": {}})", "not a list of \"steps\""},
      {R"({"steps": [{"grab": "Ax"}]})", "steps[0]: unknown step \"grab\""},
      {R"({"steps": [{"take": 3}]})", "steps[0]: a step is"},
      {R"({"steps": [{"take": "Ax"}, {"anyOrder": []}]})", "steps[1]: \"anyOrder\" is a list"},
      {R"({"steps": [{"anyOrder": [[{"take": "Ax"}], {}]}]})", "steps[0].anyOrder[1]: a run"},
      {R"({"steps": [{"anyOrder": [[{"use": "Ax", "take": "B"}]]}]})",
       "steps[0].anyOrder[0][0]: a step is"},
  };
  TempDir dir;
  for (const auto& [text, expected] : cases) {
    const auto file = dir / "road.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read, and opening it again empties the file of the previous case.
    std::ofstream(file) << text;
    std::vector<app::AutoplayLeg> road;
    std::string why;
    EXPECT_FALSE(app::ReadAutoplayRoad(file, road, why)) << text;
    EXPECT_NE(why.find(expected), std::string::npos) << text << ": " << why;
    EXPECT_NE(why.find("road.json"), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace lh::test
