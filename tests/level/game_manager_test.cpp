// The level controller's start-up: placing, modes, the objective and the tips.

#include <gtest/gtest.h>

#include <set>

#include "tests/game_support/gameplay_fixture.h"
#include "ui/preference_keys.h"

namespace lh::test {
namespace {

// Each test builds its own Gameplay world, with one hook that seeds the preference store and
// another that changes the GameManager before start-up runs, then advances simulated time with
// w.Seconds or w.Frames and checks panels, objects and stored values. Many waits come in pairs
// around a deadline, so an event that comes too early fails as surely as one too late. A time
// scale of 0 tells waits in game time, which stop, from waits in real time, which go on.
TEST(LevelStart, PlacesPlayerByWorldPoseAndEnemyByLocalPose) {
  // With level 5 stored the player still lands on spawn child 0: the selected level does not
  // choose the spawn point.
  Gameplay g([](PreferenceStore& s) { s.SetInt(prefs::kSelectedLevelNumber, 5); });
  SceneObject& player = g.player->Object();
  SceneObject* spawn0 = g.game->playerSpawnPoint->Child(0);
  EXPECT_TRUE(ApproxEqual(player.Position(), spawn0->Position()));
  EXPECT_TRUE(ApproxEqual(player.Rotation(), spawn0->Rotation()));
  // The enemy takes the spawn's local numbers, not its world position (its parent is elsewhere).
  EXPECT_TRUE(ApproxEqual(g.enemy->LocalPosition(), {3, 0, 4}));
  EXPECT_TRUE(ApproxEqual(g.enemy->LocalRotation(), Quat::Euler(0, 180, 0)));
  // Start-up raises the time scale from 0 to 1; MissingSpawnChildStopsStartUpAtThatStep relies on
  // this to see that start-up stopped early.
  EXPECT_EQ(g.clock().TimeScale(), 1.0f);
  EXPECT_EQ(g.game->gamePlay_clip_Length, std::vector<float>{30});
}

TEST(LevelStart, ModeFromTheStore) {
  struct Case {
    const char* name;
    std::function<void(PreferenceStore&)> prepare;
    bool temp;
    bool enemyActive, trapsActive, alertShown;
    // The value in the store after start-up. The isTemp row seeds 1 and expects 0, so the override
    // is written back to the store, not just held in memory.
    int ghostAfter;
  };
  const std::vector<Case> cases = {
      {"absent: enemy mode", {}, false, true, false, false, 0},
      {"ghost", [](PreferenceStore& s) { s.SetInt(prefs::kGhost, 1); }, false, false, false, true,
       1},
      {"2: neither mode", [](PreferenceStore& s) { s.SetInt(prefs::kGhost, 2); }, false, false,
       true, false, 2},
      {"isTemp overrides ghost", [](PreferenceStore& s) { s.SetInt(prefs::kGhost, 1); }, true, true,
       false, false, 0},
  };
  for (const auto& c : cases) {
    Gameplay g(c.prepare, [&](GameManager& gm) { gm.isTemp = c.temp; });
    EXPECT_EQ(g.enemy->ActiveSelf(), c.enemyActive) << c.name;
    EXPECT_EQ(g.traps->ActiveSelf(), c.trapsActive) << c.name;
    EXPECT_EQ(g.ui->adAlertPanelDescription->ActiveSelf(), c.alertShown) << c.name;
    EXPECT_EQ(g.store().GetInt(prefs::kGhost), c.ghostAfter) << c.name;
    // No ad prompt is scheduled outside ghost mode.
    g.w.Seconds(25);
    // In ghost mode the prompt is up by 20.1 s, so 25 s is long enough to show it there and to
    // prove it absent in the other rows.
    EXPECT_EQ(g.ui->adPanel->ActiveSelf(), c.alertShown) << c.name;
  }
}

TEST(LevelStart, GhostAlertHidesSixRealSecondsAfterTheObjectiveEvenWhenPaused) {
  Gameplay g([](PreferenceStore& s) { s.SetInt(prefs::kGhost, 1); });
  // Longer than the alert's six seconds, so an alert timed from the level's start would already be
  // gone.
  g.w.Seconds(10);
  EXPECT_TRUE(g.ui->adAlertPanelDescription->ActiveSelf()) << "unread under the objective";
  g.game->ObjectiveOKButton();
  // Must come after the OK press, which sets the time scale back to 1.
  g.clock().SetTimeScale(0);
  g.w.Seconds(5.9);
  EXPECT_TRUE(g.ui->adAlertPanelDescription->ActiveSelf());
  g.w.Seconds(0.2);
  EXPECT_FALSE(g.ui->adAlertPanelDescription->ActiveSelf());
  // Only about 10 s of game time have passed, since the last 6.1 s ran at scale 0; the prompt
  // needs about 20.
  EXPECT_FALSE(g.ui->adPanel->ActiveSelf()) << "the ad prompt waits in game time";
}

TEST(LevelStart, GhostAdPromptReturnsAfterEachPress) {
  Gameplay g([](PreferenceStore& s) { s.SetInt(prefs::kGhost, 1); });
  g.w.Seconds(20.1);
  ASSERT_TRUE(g.ui->adPanel->ActiveSelf());
  // Stopped first to show that the press itself restarts time; otherwise the next prompt would
  // never come due.
  g.clock().SetTimeScale(0);
  g.game->ShowGhostModeAd();
  EXPECT_FALSE(g.ui->adPanel->ActiveSelf());
  EXPECT_EQ(g.journal.size(), 1u);
  EXPECT_EQ(g.clock().TimeScale(), 1.0f);
  g.w.Seconds(19.8);
  EXPECT_FALSE(g.ui->adPanel->ActiveSelf());
  // 19.8 + 0.3 = 20.1 s after the press: the wait starts afresh from the press.
  g.w.Seconds(0.3);
  EXPECT_TRUE(g.ui->adPanel->ActiveSelf());
}

TEST(Objective, OkHidesTheDialogueAndTipsShowForFiveSecondsHeldByPause) {
  Gameplay g;
  g.clock().SetTimeScale(0);
  g.game->ObjectiveOKButton();
  EXPECT_EQ(g.clock().TimeScale(), 1.0f);
  EXPECT_FALSE(g.ui->objectiveDialogue->ActiveSelf());
  g.w.Seconds(1.4);
  EXPECT_FALSE(g.ui->tipsPanel->ActiveSelf());
  g.w.Seconds(0.2);
  EXPECT_TRUE(g.ui->tipsPanel->ActiveSelf());
  g.ui->Pause();
  g.w.Seconds(30);
  EXPECT_TRUE(g.ui->tipsPanel->ActiveSelf()) << "the pause holds the tips";
  g.ui->Resume();
  g.w.Seconds(4.7);  // 6.3 s of game time since OK
  EXPECT_TRUE(g.ui->tipsPanel->ActiveSelf());
  // The tips came up between 1.4 and 1.6 s and last five, so they end between 6.4 and 6.6 s of
  // game time: still up at 6.3, gone at 6.6. The 30 s of pause count for nothing.
  g.w.Seconds(0.3);
  EXPECT_FALSE(g.ui->tipsPanel->ActiveSelf());
}

TEST(LevelStart, MissingSpawnChildStopsStartUpAtThatStep) {
  Gameplay g({}, [](GameManager& gm) { gm.enemySpawnPoints = nullptr; });
  // The player was placed, the rest of start-up did not run: the time scale stays 0.
  EXPECT_TRUE(
      ApproxEqual(g.player->Object().Position(), g.game->playerSpawnPoint->Child(0)->Position()));
  // A full start with the same empty store leaves the enemy active, so switching it on comes after
  // the failed step.
  EXPECT_FALSE(g.enemy->ActiveSelf());
  EXPECT_EQ(g.clock().TimeScale(), 0.0f);
}

TEST(LevelStart, SecondControllerRemovesItself) {
  Gameplay g;
  auto& extra = g.w.scene().CreateObject("Extra");
  extra.AddComponent<GameManager>();
  // One frame is enough for the whole extra object to go, not just its component, and the first
  // controller stays the instance.
  g.w.Frames(1);
  EXPECT_EQ(g.w.scene().Find("Extra"), nullptr);
  EXPECT_EQ(GameManager::instance(), g.game);
}

TEST(Music, PiecesFollowEachOtherHeldByPauseAndSurviveAStop) {
  Gameplay g({}, {}, {2.0f, 3.0f, 5.0f});
  ASSERT_EQ(g.Music().size(), 1u);  // the first piece starts with the level
  g.clock().SetTimeScale(0);
  g.w.Seconds(30);
  EXPECT_EQ(g.Music().size(), 1u) << "the pause holds the sequence";
  g.clock().SetTimeScale(1);
  g.game->gamePlay_AudioSource->Stop();  // the level's end stops the source, not the sequence
  g.w.Seconds(40);
  const auto pieces = g.Music();
  // 40 s of pieces 2 to 5 s long: between 8 and 21 pieces, and more than one kind.
  EXPECT_GE(pieces.size(), 9u);
  // The piece already started, plus 40 / 5 = 8 if each is the longest or 40 / 2 = 20 if each is
  // the shortest, gives 9 to 21.
  EXPECT_LE(pieces.size(), 21u);
  EXPECT_GT(std::set<std::string>(pieces.begin(), pieces.end()).size(), 1u);
}

TEST(Music, SameSeedSameSequence) {
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    // Equal lengths keep the timing the same whichever piece is picked, so only the order of the
    // picks could differ between the runs.
    Gameplay g({}, {}, {1.0f, 1.0f, 1.0f, 1.0f});
    g.w.Seconds(10);
    if (run == 0)
      first = g.Music();
    else
      EXPECT_EQ(g.Music(), first);
  }
}

}  // namespace
}  // namespace lh::test
