// The in-game panels: winning, failing, pausing, leaving, and the fader.

#include <gtest/gtest.h>

#include <climits>

#include "tests/game_support/gameplay_fixture.h"
#include "ui/preference_keys.h"

namespace lh::test {
namespace {

// Each row plays one win on its own store. Selected levels up to 6 raise the unlocked count by
// one, 7 leaves it and turns Next off, and 8 does neither.
TEST(LevelComplete, UnlockRule) {
  struct Case {
    int selected;
    int unlockedBefore, unlockedAfter;
    bool nextInteractable;
  };
  // Row {2, 8, 9} shows that the rise does not depend on which levels are already open, and row
  // {-1, 2, 3} that a negative number counts as below the last level.
  const std::vector<Case> cases = {
      {0, 1, 2, true},
      {6, 7, 8, true},
      {7, 8, 8, false},
      {8, 3, 3, true},
      {-1, 2, 3, true},
      {2, 8, 9, true},
      {0, INT_MAX, INT_MAX, true},  // the count stays at its top, never wraps
  };
  for (const auto& c : cases) {
    // A new game for each row, so the journal count checked at the end belongs to a single win.
    Gameplay g([&](PreferenceStore& s) {
      s.SetInt(prefs::kSelectedLevelNumber, c.selected);
      s.SetInt(prefs::kTotalUnlockedLevels, c.unlockedBefore);
    });
    g.ui->LevelComplete();
    EXPECT_EQ(g.store().GetInt(prefs::kTotalUnlockedLevels), c.unlockedAfter) << c.selected;
    EXPECT_EQ(g.ui->nextButton->interactable, c.nextInteractable) << c.selected;
    EXPECT_TRUE(g.ui->wonDialogue->ActiveSelf());
    EXPECT_FALSE(g.ui->playerControls->ActiveSelf());
    EXPECT_EQ(g.journal.size(), 1u);
  }
}

TEST(InGameUi, NextStaysAtTheLastLevelNumberAnIntHolds) {
  // Next adds with SaturatingAdd, so INT_MAX plus 1 stays INT_MAX instead of turning negative.
  Gameplay g([](PreferenceStore& s) { s.SetInt(prefs::kSelectedLevelNumber, INT_MAX); });
  g.ui->Next();
  EXPECT_EQ(g.store().GetInt(prefs::kSelectedLevelNumber), INT_MAX);
}

TEST(LevelComplete, WinningTwiceRaisesTwice) {
  // The selected level is not set here; LevelComplete reads an absent one as 0, so both calls take
  // the raising branch: 1, then 2, then 3.
  Gameplay g([](PreferenceStore& s) { s.SetInt(prefs::kTotalUnlockedLevels, 1); });
  g.ui->LevelComplete();
  g.ui->LevelComplete();
  EXPECT_EQ(g.store().GetInt(prefs::kTotalUnlockedLevels), 3);
}

TEST(InGameUi, DecliningTheVideoFailsTheLevel) {
  Gameplay g;
  // Turned on beforehand because hiding the blood image is the last step of LevelFail: finding it
  // off shows that the method ran to its end.
  g.ui->bloodImage->SetEnabled(true);
  g.ui->WatchVideoCancelButton();
  // The one request comes from the cancel handler; LevelFail makes none of its own.
  EXPECT_EQ(g.journal.size(), 1u);
  EXPECT_FALSE(g.ui->timeOverPanel->ActiveSelf());
  EXPECT_FALSE(g.ui->watchVideoPanel->ActiveSelf());
  EXPECT_FALSE(g.ui->playerControls->ActiveSelf());
  EXPECT_TRUE(g.ui->failDialogue->ActiveSelf());
  EXPECT_FALSE(g.ui->bloodImage->Enabled());
}

TEST(InGameUi, PauseTwiceThenHome) {
  Gameplay g;
  g.ui->Pause();
  g.ui->Pause();
  EXPECT_EQ(g.clock().TimeScale(), 0.0f);
  EXPECT_TRUE(g.ui->pauseDialogue->ActiveSelf());
  g.ui->Home();
  // Two presses of Pause and one of Home make three requests, as a repeated Pause asks again.
  EXPECT_EQ(g.journal.size(), 3u);
  EXPECT_TRUE(g.ui->loading->ActiveSelf());
  // Home leaves the time scale alone, so the load starts while game time stands still.
  EXPECT_EQ(g.clock().TimeScale(), 0.0f);
  g.w.Frames(10);  // the load goes on frame by frame under the pause
  EXPECT_EQ(g.w.engine().scenes->ActiveSceneName(), "MainMenu");
}

TEST(InGameUi, ResumeWithoutPauseAndRestartAndNext) {
  Gameplay g([](PreferenceStore& s) { s.SetInt(prefs::kSelectedLevelNumber, 3); });
  g.ui->pauseDialogue->SetActive(true);
  // Half speed shows that Resume sets the scale to 1 outright and does not bring back an earlier
  // value.
  g.clock().SetTimeScale(0.5f);
  g.ui->Resume();
  EXPECT_EQ(g.clock().TimeScale(), 1.0f);
  EXPECT_FALSE(g.ui->pauseDialogue->ActiveSelf());
  g.ui->Next();
  EXPECT_EQ(g.store().GetInt(prefs::kSelectedLevelNumber), 4);
  EXPECT_TRUE(g.ui->loading->ActiveSelf());
  EXPECT_TRUE(g.journal.empty()) << "Next asks for no interstitial";
  // The Ref is taken before the load and tests false once its manager is gone, which proves a
  // reload where the scene name alone would not.
  const Ref<UIManager> before(g.ui);
  g.w.Frames(10);
  EXPECT_EQ(g.w.engine().scenes->ActiveSceneName(), "GamePlay");
  EXPECT_FALSE(before) << "a fresh gameplay scene";
}

TEST(InGameUi, FaderHoldsUnderPause) {
  Gameplay g;
  g.clock().SetTimeScale(0);
  g.ui->FaderControl();
  auto* animator = g.ui->fader->GetComponent<AnimationController>();
  EXPECT_TRUE(g.ui->fader->ActiveSelf());
  EXPECT_TRUE(animator->GetBool("Out"));
  // The fader's 1.5 second wait counts game time, so five seconds at scale 0 add nothing to it.
  // After the scale returns to 1, 1.4 seconds are still short of it and 1.6 are past it.
  g.w.Seconds(5);
  EXPECT_TRUE(animator->GetBool("Out"));
  g.clock().SetTimeScale(1);
  g.w.Seconds(1.4);
  EXPECT_TRUE(animator->GetBool("Out"));
  g.w.Seconds(0.2);
  EXPECT_FALSE(animator->GetBool("Out"));
}

}  // namespace
}  // namespace lh::test
