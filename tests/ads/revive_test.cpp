// The level controller's watch-video button against the real ad component and the simulated
// networks.

#include <gtest/gtest.h>

#include "engine/ads/ad_networks.h"
#include "platform/navigation.h"
#include "tests/game_support/gameplay_fixture.h"
#include "tests/game_support/stock_house.h"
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

// The house's watch-video button, pressed after a catch, shows a video that ends without its
// impression: the sound comes back when it closes (not only when a video pays), the next press
// revives, and the level after it plays with sound.
TEST(WatchVideo, AVideoWithoutAnImpressionLeavesTheHouseWithSound) {
  StockHouse h;
  SimulatedAdNetworks& sim = *SimulatedAdNetworks::Of(h.w.engine());
  AdSettings s = sim.Settings();
  s.audienceRewardedVideo.outcomes = {"no impression", "fill"};
  sim.Configure(s);
  h.Begin();
  h.game().currentTaskNumber = 7;  // revives in the kitchen
  h.w.Frames(2);
  // Caught by the kitchen's revive point, the enemy a few steps away.
  SceneObject& revive = *h.game().playerSpawnPoint->Child(2);
  SceneObject& player = h.playerObject();
  h.Get<NavAgent>("Enemy").Warp(revive.Position() - Vec3{0, 1.8f, 3});
  player.SetPosition(revive.Position());
  h.enemy().GoToPlayerCustom(player, false);  // as a sighting does
  h.w.Seconds(3);
  ASSERT_TRUE(h.game().isGameOver) << "caught";
  h.w.Seconds(6);  // the networks have started and the first video has loaded meanwhile
  ASSERT_TRUE(h.ui().watchVideoPanel->ActiveSelf());
  const auto press = [&h](const char* name) {
    SceneObject* o = h.ui().watchVideoPanel->FindChild(name);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    return b && b->Press();
  };
  Audio& audio = *h.w.engine().audio;
  ASSERT_TRUE(press("WatchVideoButton"));
  EXPECT_TRUE(audio.Paused()) << "the video's sound pause";
  h.w.Seconds(s.audienceRewardedVideo.showSeconds + 0.1);
  EXPECT_FALSE(sim.Panel().open);
  EXPECT_FALSE(audio.Paused()) << "the video closed without its impression and kept the sound";
  EXPECT_TRUE(h.game().isGameOver) << "and paid nothing";
  EXPECT_TRUE(h.ui().watchVideoPanel->ActiveSelf());
  h.w.Seconds(s.audienceRewardedVideo.loadSeconds + 0.1);
  ASSERT_TRUE(press("WatchVideoButton"));
  h.w.Frames(2);
  EXPECT_FALSE(h.game().isGameOver) << "the second video revived";
  EXPECT_FALSE(audio.Paused());
  h.w.Seconds(s.audienceRewardedVideo.showSeconds + 0.1);
  EXPECT_FALSE(audio.Paused());
}

}  // namespace
}  // namespace lh::test
