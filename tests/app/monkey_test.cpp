// The monkey catches a broken rule of the game, and names it.

#include "app/monkey.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "characters/player_handler.h"
#include "engine/core/scene.h"
#include "level/game_manager.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

// Breaks the game's state on one frame, the way a faulty component would.
class Saboteur final : public Component {
 public:
  // An empty function stands for no fault: the run then goes on undisturbed, which is how the
  // first case checks that a healthy game passes.
  std::function<void(GameManager&, PlayerHandler&, PreferenceStore&)> fault;
  int atFrame = 30;

 protected:
  void Update() override {
    // The countdown runs before the fault is looked at. From 30 the first update leaves 29 and the
    // thirtieth reaches 0, which fires; later updates go below zero, so the fault strikes once.
    if (--atFrame != 0 || !fault) return;
    // The player is looked up on the saboteur's own object, so this component must sit beside the
    // PlayerHandler.
    fault(*GameManager::instance(), *GetComponent<PlayerHandler>(), *Engine().preferences);
  }
};

TEST(Monkey, StopsAtTheFirstBrokenRuleAndSaysWhich) {
  using Fault = std::function<void(GameManager&, PlayerHandler&, PreferenceStore&)>;
  // Each fault is paired with a part of the message it must cause. An empty string means the run
  // has to last to its end.
  const std::vector<std::pair<Fault, std::string>> cases = {
      {nullptr, ""},
      {[](GameManager&, PlayerHandler& p, PreferenceStore&) {
         p.haveItem = true;  // a full hand, not one emptied by a mismatch
         p.has_Ax = p.has_RedKey = true;
       },
       "carries 2 kinds of item"},
      {[](GameManager&, PlayerHandler& p, PreferenceStore&) { p.has_Hammer = true; }, ""},
      {[](GameManager& g, PlayerHandler&, PreferenceStore&) { g.currentTaskNumber = 12; },
       "the task count is 12, outside 0..11"},
      {[](GameManager& g, PlayerHandler&, PreferenceStore&) {
         g.totalTask = 12;  // a house of twelve tasks may count to twelve
         g.currentTaskNumber = 12;
       },
       ""},
      {[](GameManager& g, PlayerHandler&, PreferenceStore&) { g.currentTaskNumber = -1; },
       "the task count is -1"},
      {[](GameManager& g, PlayerHandler&, PreferenceStore& s) {
         // Neither a task count of 3 out of 11 nor a write of 5 unlocked levels may stop the run.
         g.currentTaskNumber = 3;
         s.SetInt("TotalUnlockedLevels", 5);
       },
       ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    TestWorld w;
    w.Start("Level", [&](Scene& scene) {
      SceneObject& o = scene.CreateObject("Player");
      auto& game = o.AddComponent<GameManager>();
      // Eleven tasks give the range 0..11 that the message for a count of 12 quotes.
      game.totalTask = 11;
      auto& player = o.AddComponent<PlayerHandler>();
      game.playerHandler = Ref<PlayerHandler>(&player);
      o.AddComponent<Saboteur>().fault = cases[i].first;
    });
    const app::MonkeyReport r = app::RunMonkey(w.runtime, 100, 7);
    if (cases[i].second.empty()) {
      EXPECT_TRUE(r.ok) << "case " << i << ": " << r.broken;
      EXPECT_EQ(r.frames, 100) << "case " << i;
    } else {
      EXPECT_FALSE(r.ok) << "case " << i;
      EXPECT_NE(r.broken.find(cases[i].second), std::string::npos) << r.broken;
      // The saboteur acts on its thirtieth update, so this also proves that the break is found on
      // the frame it happens.
      EXPECT_NE(r.broken.find("frame 30"), std::string::npos) << r.broken;
      EXPECT_NE(r.broken.find("scene \"Level\""), std::string::npos) << r.broken;
    }
  }
}

TEST(Monkey, TaskCountAndUnlockedLevelsMayNotFall) {
  const std::vector<std::pair<std::function<void(GameManager&, PreferenceStore&)>, std::string>>
      cases = {
          {[](GameManager& g, PreferenceStore&) { g.currentTaskNumber = 0; },
           "the task count fell from 4 to 0"},
          {[](GameManager&, PreferenceStore& s) { s.SetInt("TotalUnlockedLevels", 1); },
           "TotalUnlockedLevels fell from 3 to 1"},
      };
  for (const auto& [fault, expected] : cases) {
    TestWorld w;
    // Stored before the run, so that the monkey has a 3 to compare with when the fault writes 1.
    w.engine().preferences->SetInt("TotalUnlockedLevels", 3);
    // The init capture gives the structured binding a name of its own, which C++17 needs, and the
    // inner lambda copies it again because the saboteur calls it long after this setup has
    // returned.
    w.Start("Level", [&, f = fault](Scene& scene) {
      SceneObject& o = scene.CreateObject("Player");
      auto& game = o.AddComponent<GameManager>();
      // Both 4 and 0 lie within 0..11, so the range rule stays quiet and only the fall can be
      // reported.
      game.currentTaskNumber = 4;
      game.totalTask = 11;
      auto& player = o.AddComponent<PlayerHandler>();
      game.playerHandler = Ref<PlayerHandler>(&player);
      o.AddComponent<Saboteur>().fault = [f](GameManager& g, PlayerHandler&, PreferenceStore& s) {
        f(g, s);
      };
    });
    const app::MonkeyReport r = app::RunMonkey(w.runtime, 100, 3);
    EXPECT_FALSE(r.ok) << expected;
    EXPECT_NE(r.broken.find(expected), std::string::npos) << r.broken;
  }
}

}  // namespace
}  // namespace lh::test
