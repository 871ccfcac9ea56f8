// The win, the revive offer and the revive, and the enemy's pause after a door-opening task.

#include <gtest/gtest.h>

#include "tests/game_support/enemy_fixture.h"
#include "ui/preference_keys.h"

namespace lh::test {
namespace {

// An ad component whose rewarded video always counts as watched (or never can be shown).
class RewardingAds : public CountingAds {
 public:
  // The journal is the fixture's own, passed on to the base; pays decides the answer to each video
  // request.
  RewardingAds(std::vector<std::string>& journal, bool pays) : CountingAds(journal), pays_(pays) {}
  // The callback runs before this returns, so a test can check the outcome straight after the
  // press, with no frame between. It must have been stored by an earlier WatchVideo press.
  void ShowVantorRewaredVideoAD() override {
    if (pays_)
      rewardGive_Delegate();
    else
      vantorVideo_FailToLoad_Delegate();
  }

 private:
  bool pays_;
};

// Swaps the scene's ad component for one of these.
void UseAds(Gameplay& g, bool pays) {
  g.w.scene().Find("Ads")->Destroy();
  // Lets the old component go before the new one is made, so that instance() can become the new
  // one; the cast below proves that it did.
  g.w.Frames(1);
  g.w.scene().CreateObject("Rewards").AddComponent<RewardingAds>(g.journal, pays);
  // A failed ASSERT leaves only this helper: the calling test is marked failed but runs on.
  ASSERT_NE(dynamic_cast<RewardingAds*>(AdNetworkScript::instance()), nullptr);
}

TEST(Outcome, TheScenesLastTaskWinsAfterThreeAndThirteenSeconds) {
  Gameplay g({}, [](GameManager& gm) { gm.totalTask = 12; });
  SceneObject& ending = g.w.scene().CreateObject("Ending");
  ending.SetActive(false);
  g.game->EndingCutScene = &ending;
  g.player->playerHand = &g.player->Object().CreateChild("Hand");
  for (int i = 0; i < 11; ++i) g.game->IncrementTaskNumberAndSave();
  // 11 / 12 is 91.67 percent; the text drops the fraction instead of rounding to 92.
  EXPECT_EQ(g.ui->progressText->text, "Progress : 91%");
  g.w.Frames(1);
  EXPECT_FALSE(g.game->isGameOver) << "eleven of twelve tasks do not win";
  g.game->IncrementTaskNumberAndSave();
  g.w.Frames(1);
  EXPECT_TRUE(g.game->isGameOver);
  // 2.9 s, then 3.1 s after the win: the cutscene starts between the two.
  g.w.Seconds(2.9);
  EXPECT_FALSE(ending.ActiveSelf());
  g.w.Seconds(0.2);
  EXPECT_TRUE(ending.ActiveSelf());
  EXPECT_FALSE(g.ui->playerControls->ActiveSelf());
  EXPECT_FALSE(g.player->playerHand->ActiveSelf());
  g.w.Seconds(12.8);
  EXPECT_FALSE(g.ui->wonDialogue->ActiveSelf());
  // The thirteen seconds count from the cutscene, not from the win: 3.1 + 12.8 = 15.9 s is too
  // early, 16.1 s is past 3 + 13 = 16.
  g.w.Seconds(0.2);
  EXPECT_TRUE(g.ui->wonDialogue->ActiveSelf());
  EXPECT_EQ(g.Played("complete_AudioSource"), 1);
}

TEST(Outcome, ReviveAtThePointThatProgressChoosesKeepingTheTasks) {
  // Pairs of tasks done and the spawn child expected. The values sit on the edges of the ranges:
  // up to 2 tasks gives child 0, 3 to 6 gives child 1, and 7 or more gives child 2.
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {2, 0}, {3, 1}, {6, 1}, {7, 2}, {10, 2}};
  for (const auto& [tasks, child] : cases) {
    Hunt h;
    UseAds(h.g, true);
    h.g.game->currentTaskNumber = tasks;
    // The fixture starts with this panel shown, as NoVideoAnywhere relies on; left so, the check
    // below would pass without any offer being made.
    h.g.ui->watchVideoPanel->SetActive(false);
    h.enemy->SetDestinationAtStart();
    h.InFront(1.5f);
    h.enemy->GoToPlayerCustom(*h.player, true);
    // Covers both the strike and the delay before the revive offer appears.
    h.g.w.Seconds(6.1);
    ASSERT_TRUE(h.g.ui->watchVideoPanel->ActiveSelf()) << tasks;
    h.g.game->WatchVideo();  // the first press only stores the callbacks
    EXPECT_TRUE(h.g.game->isGameOver) << tasks;
    h.g.game->WatchVideo();
    EXPECT_FALSE(h.g.game->isGameOver) << tasks;
    EXPECT_EQ(h.player->Tag(), "Player");
    EXPECT_FALSE(h.g.ui->watchVideoPanel->ActiveSelf());
    EXPECT_TRUE(h.g.ui->playerControls->ActiveSelf());
    EXPECT_FALSE(h.g.player->_rigidBody->IsKinematic());
    EXPECT_TRUE(
        ApproxEqual(h.player->Position(), h.g.game->playerSpawnPoint->Child(child)->Position()))
        << tasks;
    EXPECT_EQ(h.g.game->currentTaskNumber, tasks);
    EXPECT_FALSE(h.enemy->isPlayerDetected);
    EXPECT_TRUE(h.enemy->IsRoutineRunning("StartRayCast_Coroutine")) << "back on patrol";
  }
}

TEST(Outcome, NoVideoAnywhere) {
  Gameplay g;
  UseAds(g, false);
  g.game->WatchVideo();
  EXPECT_TRUE(g.ui->watchVideoPanel->ActiveSelf()) << "the first press changes no panel";
  EXPECT_FALSE(g.ui->noAdsAvailablePanel->ActiveSelf());
  // The callbacks are stored by now, so this press reaches the ad component, which reports failure
  // at once and swaps the offer for the no-ads panel.
  g.game->WatchVideo();
  EXPECT_FALSE(g.ui->watchVideoPanel->ActiveSelf());
  EXPECT_FALSE(g.ui->timeOverPanel->ActiveSelf());
  EXPECT_TRUE(g.ui->noAdsAvailablePanel->ActiveSelf());
}

TEST(Outcome, AStrikeDuringAnIdlePauseLeavesTheEnemyFreeToPatrolAfterTheRevive) {
  Hunt h;
  UseAds(h.g, true);
  h.enemy->GoIdle();
  h.InFront(1.5f);
  h.enemy->GoToPlayerCustom(*h.player, true);  // a held chase
  // The player is already within reach, so a single frame brings the strike.
  h.g.w.Frames(1);
  EXPECT_TRUE(h.g.game->isGameOver);
  EXPECT_FALSE(h.enemy->isIdle) << "the strike stopped the pause: nothing would end it";
  h.g.w.Seconds(7);
  h.g.game->WatchVideo();
  // The first press stores the callbacks, the second earns the revive.
  h.g.game->WatchVideo();
  EXPECT_FALSE(h.g.game->isGameOver);
  EXPECT_FALSE(h.enemy->isIdle);
  EXPECT_FALSE(h.agent->IsStopped()) << "sent on its patrol";
}

TEST(Outcome, TheEnemyComesBackFiveSecondsAfterTheControlInEnemyModeOnly) {
  for (const int ghost : {0, 1}) {
    Hunt h({{-10, 0, 0}, {10, 0, 0}},
           [ghost](PreferenceStore& s) { s.SetInt(prefs::kGhost, ghost); });
    // Switched off by hand in both modes, so that they start alike and only the call below can
    // bring the enemy back.
    h.g.enemy->SetActive(false);
    h.g.game->EnableEnemyAfterSomeTask();
    h.g.w.Seconds(4.9);
    EXPECT_FALSE(h.g.enemy->ActiveSelf()) << ghost;
    // 4.9 + 0.2 = 5.1 s, just past the five-second delay; in ghost mode the same wait must change
    // nothing.
    h.g.w.Seconds(0.2);
    EXPECT_EQ(h.g.enemy->ActiveSelf(), ghost == 0) << ghost;
    if (ghost == 0) {
      // The enemy returns standing idle, with the animator's flag in step, rather than walking at
      // once.
      EXPECT_TRUE(h.enemy->isIdle);
      EXPECT_TRUE(h.animator->GetBool("Idle"));
    }
  }
}

}  // namespace
}  // namespace lh::test
