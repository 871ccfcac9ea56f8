// The level controller's watch-video button against the real ad component and the simulated
// networks.

#include <gtest/gtest.h>

#include "engine/ads/ad_networks.h"
#include "tests/game_support/gameplay_fixture.h"
#include "ui/preference_keys.h"

namespace lh::test {
namespace {

TEST(WatchVideo, AnAudienceVideoRevivesAtTheCheckpointOfTheProgress) {
  Gameplay g({}, [](GameManager& game) { game.currentTaskNumber = 4; });
  g.w.Seconds(4);  // the networks have started and the video has loaded
  ASSERT_TRUE(AdNetworkScript::instance()->isLoadedVideo);
  g.game->isGameOver = true;
  g.ui->playerControls->SetActive(false);
  g.game->WatchVideo();
  EXPECT_TRUE(g.ui->watchVideoPanel->ActiveSelf());  // the outcome comes on a later frame
  g.w.Frames(1);
  EXPECT_FALSE(g.ui->watchVideoPanel->ActiveSelf());
  EXPECT_TRUE(g.ui->playerControls->ActiveSelf());
  EXPECT_FALSE(g.game->isGameOver);
  EXPECT_EQ(g.game->currentTaskNumber, 4);
  const Vec3 at = g.player->Object().Position(), spawn{10, 0, 1};
  EXPECT_LT((at - spawn).Length(), 1e-3f);
  EXPECT_EQ(g.store().GetInt(prefs::kPlayerWatchedVideo, -1), 1);
}

TEST(WatchVideo, WithoutAnyVideoOnlyTheSecondPressShowsTheNoAdsPanel) {
  Gameplay g;
  SimulatedAdNetworks* sim = SimulatedAdNetworks::Of(g.w.engine());
  AdSettings s = sim->Settings();
  s.audienceRewardedVideo.fill = false;
  s.vantor.rewardedReady = false;
  sim->Configure(s);
  g.w.Seconds(4);
  g.game->WatchVideo();
  g.w.Frames(2);
  EXPECT_TRUE(g.ui->watchVideoPanel->ActiveSelf());
  EXPECT_TRUE(g.ui->timeOverPanel->ActiveSelf());
  EXPECT_FALSE(g.ui->noAdsAvailablePanel->ActiveSelf());
  g.game->WatchVideo();
  EXPECT_FALSE(g.ui->watchVideoPanel->ActiveSelf());
  EXPECT_FALSE(g.ui->timeOverPanel->ActiveSelf());
  EXPECT_TRUE(g.ui->noAdsAvailablePanel->ActiveSelf());
}

}  // namespace
}  // namespace lh::test
