// The ad component against the simulated networks: start-up, the interstitial chain, and the
// rewarded video with its two callbacks.

#include "ads/ad_network_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/ad_networks.h"
#include "platform/audio.h"
#include "tests/support/test_world.h"
#include "ui/preference_keys.h"

namespace lh::test {
namespace {

// Stands in for the level controller: counts the outcomes it is told of.
class Receiver final : public Component {
 public:
  int rewards = 0;
  int failures = 0;
  void Reward() { ++rewards; }
  void Fail() { ++failures; }
};

// One scene with the ad component, an optional duplicate of it and a Receiver. The raw pointers
// belong to the scene, so they are good only while that scene runs; a duplicate's pointer dangles
// once its object is destroyed.
struct AdsWorld {
  TestWorld w;
  SimulatedAdNetworks* sim = nullptr;
  AdNetworkScript* ads = nullptr;
  AdNetworkScript* second = nullptr;
  Receiver* receiver = nullptr;

  // `tune` changes the networks' behaviour before the scene starts.
  explicit AdsWorld(const std::function<void(AdSettings&)>& tune = {}, bool duplicate = false) {
    sim = SimulatedAdNetworks::Of(w.engine());
    AdSettings s = sim->Settings();
    if (tune) tune(s);
    // Configured before the scene starts, so that the component's first loads already meet the
    // tuned behaviour.
    sim->Configure(s);
    w.Start("GamePlay", [&](Scene& scene) {
      ads = &scene.CreateObject("Ads").AddComponent<AdNetworkScript>();
      if (duplicate) second = &scene.CreateObject("Ads2").AddComponent<AdNetworkScript>();
      receiver = &scene.CreateObject("Level").AddComponent<Receiver>();
    });
    w.Frames(1);
  }

  // The level controller's order: ask for the video, then store the callbacks.
  void PressWatchVideo() {
    // The instance is looked up as the level controller would do it, and ASSERT_NE leaves this
    // helper alone: the calling test goes on after a failure here.
    AdNetworkScript* a = AdNetworkScript::instance();
    ASSERT_NE(a, nullptr);
    // The request runs before this press's callbacks are stored, so an outcome reported inside the
    // call can reach only those left by an earlier press.
    a->ShowVantorRewaredVideoAD();
    a->rewardGive_Delegate = {*receiver, &Receiver::Reward};
    a->vantorVideo_FailToLoad_Delegate = {*receiver, &Receiver::Fail};
  }
  // Log lines written since `from`.
  std::vector<std::string> LinesSince(std::size_t from) {
    const auto& l = w.log().Lines();
    return {l.begin() + static_cast<std::ptrdiff_t>(from), l.end()};
  }
  // The default of -1 tells a preference that was never written from a stored 0.
  int Watched() { return w.engine().preferences->GetInt(prefs::kPlayerWatchedVideo, -1); }
  bool AudioPaused() { return w.engine().audio->Paused(); }
};

// Closes both sources of a rewarded video: the Audience Network fills no request and Vantor
// reports none ready.
void NoRewardedVideo(AdSettings& s) {
  s.audienceRewardedVideo.fill = false;
  s.vantor.rewardedReady = false;
}

// --- start-up -------------------------------------------------------------------------------

TEST(AdStartUp, NetworksStartHalfASecondApartOnceForADuplicate) {
  AdsWorld a({}, /*duplicate=*/true);
  EXPECT_EQ(AdNetworkScript::instance(), a.ads);
  // The start-ups fall at about 0.5, 1.0 and 1.5 seconds. The waits add up to 0.45, 0.55, 1.05 and
  // 1.55, so each check sits just beside a boundary and shows one network starting at a time.
  a.w.Seconds(0.45);
  EXPECT_EQ(a.sim->AdMobStarts(), 0);
  a.w.Seconds(0.1);
  EXPECT_EQ(a.sim->AdMobStarts(), 1);
  EXPECT_EQ(a.sim->AdMobLoads(), 1);
  EXPECT_EQ(a.sim->VantorStarts(), 0);
  a.w.Seconds(0.5);
  EXPECT_EQ(a.sim->VantorStarts(), 1);
  EXPECT_EQ(a.sim->AudienceStarts(), 0);
  a.w.Seconds(0.5);
  EXPECT_EQ(a.sim->AudienceStarts(), 1);
  EXPECT_EQ(a.sim->AudienceInterstitialLoads(), 1);
  EXPECT_EQ(a.sim->AudienceRewardedLoads(), 1);
  a.w.Seconds(3);
  // The duplicate destroyed its own object and never started anything.
  EXPECT_EQ(a.w.scene().Find("Ads2"), nullptr);
  // One start for each of the three networks; a duplicate that had run its own sequence would
  // raise the sum above 3.
  EXPECT_EQ(a.sim->AdMobStarts() + a.sim->VantorStarts() + a.sim->AudienceStarts(), 3);
  EXPECT_EQ(a.sim->AdMobLoads(), 1);
}

TEST(AdStartUp, PauseHoldsTheRemainingStartUps) {
  AdsWorld a;
  a.w.Seconds(0.6);
  ASSERT_EQ(a.sim->AdMobStarts(), 1);
  // The delays run on scaled time, so at scale 0 five more seconds bring no start-up closer.
  a.w.engine().clock->SetTimeScale(0);
  a.w.Seconds(5);
  EXPECT_EQ(a.sim->VantorStarts(), 0);
  EXPECT_EQ(a.sim->AudienceStarts(), 0);
  a.w.engine().clock->SetTimeScale(1);
  // Only unpaused time counts: 0.6 + 0.45 = 1.05 is past Vantor's start at 1.0 but short of the
  // Audience Network's at 1.5, which the next 0.5 passes.
  a.w.Seconds(0.45);
  EXPECT_EQ(a.sim->VantorStarts(), 1);
  EXPECT_EQ(a.sim->AudienceStarts(), 0);
  a.w.Seconds(0.5);
  EXPECT_EQ(a.sim->AudienceStarts(), 1);
}

// --- interstitials --------------------------------------------------------------------------

TEST(Interstitial, ShowInTheFirstHalfSecondWritesExactlyThreeLines) {
  AdsWorld a;
  const std::size_t from = a.w.log().Lines().size();
  // Nothing has started yet, so the request falls through the whole chain, and each link leaves
  // its line in the log.
  a.ads->ShowInterstitialFacebook();
  EXPECT_EQ(a.LinesSince(from),
            (std::vector<std::string>{"Showing AdMob Interstitial", "Interstitial is not ready yet",
                                      "Ad not loaded. Click load to request an ad."}));
  EXPECT_FALSE(a.sim->Panel().open);
}

// The first request takes the loaded Audience Network ad. The second comes with no time passed, so
// the replacement is still loading and the chain goes on to Vantor if it is ready, else to AdMob.
TEST(Interstitial, TwoRequestsOfALevelChoice) {
  struct Case {
    bool vantorInitReady;
    std::vector<std::string> secondLines;
    const char* secondNetwork;
  };
  const std::vector<Case> cases = {
      {false,
       {"Showing AdMob Interstitial", "Ad not loaded. Click load to request an ad."},
       "AdMob"},
      {true, {"Ad not loaded. Click load to request an ad."}, "Vantor"},
  };
  for (const Case& c : cases) {
    AdsWorld a([&](AdSettings& s) { s.vantor.interstitialReady = c.vantorInitReady; });
    a.w.Seconds(3);  // everything has loaded
    ASSERT_TRUE(a.ads->isLoaded);
    std::size_t from = a.w.log().Lines().size();
    a.ads->ShowInterstitialFacebook();
    EXPECT_EQ(a.LinesSince(from),
              std::vector<std::string>{"Ad Shown Interstitial. Click load to request an ad."});
    EXPECT_FALSE(a.ads->isLoaded);
    EXPECT_EQ(a.sim->AudienceInterstitialLoads(), 2);  // the next one, at once
    EXPECT_EQ(a.sim->Panel().network, "Audience Network");

    from = a.w.log().Lines().size();
    a.ads->ShowInterstitialFacebook();
    EXPECT_EQ(a.LinesSince(from), c.secondLines) << c.vantorInitReady;
    EXPECT_EQ(a.sim->Panel().network, c.secondNetwork);
    // AdMob loads once at start-up. Being shown makes it request another, hence 2 when Vantor was
    // not ready; when Vantor takes the second request AdMob stays at 1.
    EXPECT_EQ(a.sim->AdMobLoads(), c.vantorInitReady ? 1 : 2);
    EXPECT_EQ(a.sim->AudienceInterstitialLoads(), 2);
  }
}

// An AdMob ad the player leaves the game from says so, and the game's sound is not left paused.
TEST(Interstitial, LeavingTheApplicationIsReported) {
  // With the other two networks out of the way both requests reach AdMob, whose outcomes are used
  // up in order: the first ad is left, the second is watched to its end.
  AdsWorld a([](AdSettings& s) {
    s.audienceInterstitial.fill = false;
    s.vantor.interstitialReady = false;
    s.admob.outcomes = {"leave", "fill"};
    s.admob.showSeconds = 1;
  });
  a.w.Seconds(3);
  // Paused by hand, so that the check below proves the ad's end lifts a pause it did not set
  // itself.
  a.w.engine().audio->SetPaused(true);
  a.ads->ShowInterstitialFacebook();
  a.w.Seconds(1.1);
  EXPECT_EQ(a.w.log().Count("HandleInterstitialLeftApplication event received"), 1u);
  EXPECT_FALSE(a.AudioPaused());
  a.w.Seconds(2);
  a.ads->ShowInterstitialFacebook();  // the next one is shown to the end
  a.w.Seconds(1.1);
  EXPECT_EQ(a.w.log().Count("HandleInterstitialLeftApplication event received"), 1u);
  // Two closes against one leaving: the ad the player left is reported as closed as well.
  EXPECT_EQ(a.w.log().Count("HandleInterstitialClosed event received"), 2u);
}

TEST(Interstitial, AFailedAudienceLoadIsNeverRetried) {
  AdsWorld a([](AdSettings& s) {
    s.audienceInterstitial.fill = false;
    s.audienceInterstitial.error = "No fill";
    s.vantor.interstitialReady = false;
    s.admob.showSeconds = 0.5;
  });
  a.w.Seconds(3);
  EXPECT_TRUE(a.w.log().Contains("Interstitial ad failed to load with error: No fill"));
  // Each round leaves 2 seconds for a 0.5 second ad to end and the next to load, so AdMob serves
  // all three requests while the Audience Network's load count stays at 1.
  for (int i = 0; i < 3; ++i) {
    const std::size_t from = a.w.log().Lines().size();
    a.ads->ShowInterstitialFacebook();
    EXPECT_EQ(a.LinesSince(from).front(), "Showing AdMob Interstitial");
    a.w.Seconds(2);
  }
  EXPECT_FALSE(a.ads->isLoaded);
  EXPECT_EQ(a.sim->AudienceInterstitialLoads(), 1);
  EXPECT_EQ(a.w.log().Count("HandleInterstitialClosed event received"), 3u);
}

// --- rewarded video -------------------------------------------------------------------------

TEST(RewardedVideo, WithoutAnyVideoTheFirstPressReachesNoCallback) {
  AdsWorld a(NoRewardedVideo);
  a.w.Seconds(3);
  EXPECT_TRUE(a.w.log().Contains("RewardedVideo ad failed to load with error: No fill"));
  a.PressWatchVideo();
  // The failure is recorded as 0 during the press itself, before PressWatchVideo has stored any
  // callback to tell.
  EXPECT_EQ(a.Watched(), 0);
  EXPECT_EQ(a.receiver->failures, 0);
  a.w.Seconds(1);
  EXPECT_EQ(a.receiver->failures, 0);
  // The second press fails in the same way, but now finds the callback stored by the first.
  a.PressWatchVideo();
  EXPECT_EQ(a.receiver->failures, 1);  // at once, inside the call
  EXPECT_EQ(a.receiver->rewards, 0);
  EXPECT_EQ(a.sim->AudienceRewardedLoads(), 1);  // never retried
}

TEST(RewardedVideo, AudienceImpressionThenClickCountTwice) {
  AdsWorld a([](AdSettings& s) {
    s.audienceRewardedVideo.click = true;
    s.audienceRewardedVideo.showSeconds = 2;
  });
  a.w.Seconds(3);
  ASSERT_TRUE(a.ads->isLoadedVideo);
  // Scale 0 must not hold up the video: its events still have to arrive, and the reward has to set
  // the scale back to 1.
  a.w.engine().clock->SetTimeScale(0);  // the level is paused while the offer shows
  a.PressWatchVideo();
  EXPECT_FALSE(a.ads->isLoadedVideo);
  EXPECT_TRUE(a.AudioPaused());
  EXPECT_EQ(a.receiver->rewards, 0);  // never inside the call
  a.w.Frames(1);
  EXPECT_EQ(a.receiver->rewards, 1);  // at the impression, without waiting for the end
  EXPECT_EQ(a.Watched(), 1);
  EXPECT_FALSE(a.AudioPaused());
  EXPECT_EQ(a.w.engine().clock->TimeScale(), 1);
  // One load at start-up and one at the reward; the click's reward below brings the third.
  EXPECT_EQ(a.sim->AudienceRewardedLoads(), 2);
  // Stopped again, so that the scale of 1 seen afterwards can come only from the click. The 1.1
  // seconds are still within the 2 second video.
  a.w.engine().clock->SetTimeScale(0);
  a.w.Seconds(1.1);
  EXPECT_EQ(a.receiver->rewards, 2);
  EXPECT_EQ(a.w.engine().clock->TimeScale(), 1);
  EXPECT_EQ(a.sim->AudienceRewardedLoads(), 3);
  EXPECT_EQ(a.w.log().Count("RewardedVideo ad logged impression."), 1u);
  EXPECT_EQ(a.w.log().Count("RewardedVideo ad clicked."), 1u);
}

TEST(RewardedVideo, VantorResults) {
  struct Case {
    int result;
    int rewards, failures, watched;
  };
  const std::vector<Case> cases = {
      {static_cast<int>(ShowResult::kFinished), 1, 0, 1},
      {static_cast<int>(ShowResult::kSkipped), 1, 0, 1},  // a skipped video counts as watched
      {static_cast<int>(ShowResult::kFailed), 0, 1, 0},
      {7, 0, 0, -1},  // unknown: nothing changes
  };
  for (const Case& c : cases) {
    AdsWorld a([&](AdSettings& s) {
      // Without an Audience Network fill the press goes to Vantor, whose result is then set case
      // by case.
      s.audienceRewardedVideo.fill = false;
      s.vantor.result = c.result;
      s.vantor.showSeconds = 1;
    });
    a.w.Seconds(3);
    a.w.engine().clock->SetTimeScale(0);
    a.PressWatchVideo();
    EXPECT_FALSE(a.AudioPaused()) << c.result;  // only the Audience Network path pauses audio
    EXPECT_EQ(a.sim->Panel().network, "Vantor");
    // Half of the 1 second video: no outcome may arrive before it ends. The next 0.6 carries it to
    // 1.1, past the end.
    a.w.Seconds(0.5);
    EXPECT_EQ(a.receiver->rewards + a.receiver->failures, 0) << c.result;
    a.w.Seconds(0.6);
    EXPECT_EQ(a.receiver->rewards, c.rewards) << c.result;
    EXPECT_EQ(a.receiver->failures, c.failures) << c.result;
    EXPECT_EQ(a.Watched(), c.watched) << c.result;
    // The scale was set to 0 before the press, so only a paid result starts the game again; a
    // failed or unknown one leaves it stopped.
    EXPECT_EQ(a.w.engine().clock->TimeScale(), c.rewards ? 1 : 0) << c.result;
  }
}

TEST(RewardedVideo, SuccessFromVantorLiftsAnAudioPauseLeftOn) {
  AdsWorld a([](AdSettings& s) {
    s.audienceRewardedVideo.fill = false;
    s.vantor.showSeconds = 1;
  });
  a.w.Seconds(3);
  // The Vantor path does not pause audio itself, so this stands for a pause left by something
  // else.
  a.w.engine().audio->SetPaused(true);
  a.PressWatchVideo();
  a.w.Seconds(1.1);
  EXPECT_EQ(a.receiver->rewards, 1);
  EXPECT_FALSE(a.AudioPaused());
}

// However a video ends, the sound's pause it took goes with it; a video that paid nothing is
// loaded again, so the next press can be paid.
TEST(RewardedVideo, EveryEndOfAVideoBringsTheSoundBack) {
  struct Case {
    const char* what;
    std::vector<std::string> outcomes;  // the Audience Network videos, one per load
    int rewardsAfterFirst;
  };
  const std::vector<Case> cases = {
      {"an impression", {"fill"}, 1},
      {"no impression", {"no impression", "fill"}, 0},
      {"an impression and a click (each pays)", {"click"}, 2},
  };
  for (const Case& c : cases) {
    AdsWorld a([&](AdSettings& s) {
      s.audienceRewardedVideo.outcomes = c.outcomes;
      s.audienceRewardedVideo.showSeconds = 2;
      // Vantor is shut out, so that no fallback video can pay in place of the one under test.
      s.vantor.rewardedReady = false;
    });
    a.w.Seconds(3);
    ASSERT_TRUE(a.ads->isLoadedVideo) << c.what;
    a.PressWatchVideo();
    EXPECT_TRUE(a.AudioPaused()) << c.what;
    // One second into a 2 second video the panel must still be open; the following 1.1 reaches
    // 2.1, just past its close.
    a.w.Seconds(1);
    EXPECT_TRUE(a.sim->Panel().open) << c.what;
    a.w.Seconds(1.1);
    EXPECT_FALSE(a.sim->Panel().open) << c.what;
    EXPECT_FALSE(a.AudioPaused()) << c.what << ": the sound is back once the video closed";
    // The expected 0 for a video without an impression shows that closing alone does not pay, and
    // the failure callback stays silent as well.
    EXPECT_EQ(a.receiver->rewards, c.rewardsAfterFirst) << c.what;
    EXPECT_EQ(a.receiver->failures, 0) << c.what;
    a.w.Seconds(1.1);
    EXPECT_TRUE(a.ads->isLoadedVideo) << c.what << ": the next video is there to press";
  }
}

// The list of outcomes gives one per request: the first video has no impression and pays
// nothing, the second fills and pays.
TEST(RewardedVideo, TheFirstVideoFailsAndTheNextPays) {
  AdsWorld a([](AdSettings& s) {
    // The first outcome is spent by the load at start-up, so the test has to ask for the second
    // itself; the third is requested when the second video closes.
    s.audienceRewardedVideo.outcomes = {"no fill", "no impression", "fill"};
    s.audienceRewardedVideo.showSeconds = 1;
    s.vantor.rewardedReady = false;
  });
  a.w.Seconds(3);
  EXPECT_TRUE(a.w.log().Contains("RewardedVideo ad failed to load with error: No fill"));
  EXPECT_FALSE(a.ads->isLoadedVideo);
  a.ads->LoadRewardedVideoFacebook();  // the second request
  a.w.Seconds(1.1);
  a.PressWatchVideo();
  a.w.Seconds(1.1);
  EXPECT_EQ(a.receiver->rewards, 0);
  EXPECT_FALSE(a.AudioPaused());
  a.w.Seconds(1.1);  // the third, loaded when the second closed
  a.PressWatchVideo();
  // One frame is enough, since the reward comes with the impression and not with the end of the
  // video.
  a.w.Frames(1);
  EXPECT_EQ(a.receiver->rewards, 1);
  // The four loads are start-up, the explicit request, the one after the unpaid video closed and
  // the one after the reward.
  EXPECT_EQ(a.sim->AudienceRewardedLoads(), 4);
}

TEST(RewardedVideo, AScenesStartClearsASoundPauseLeftOn) {
  AdsWorld a;
  a.w.engine().audio->SetPaused(true);
  // Starting the scene again replaces the old one, so a.ads must not be used after this line; the
  // check reads only the engine's audio.
  a.w.Start("GamePlay",
            [](Scene& scene) { scene.CreateObject("Ads").AddComponent<AdNetworkScript>(); });
  EXPECT_FALSE(a.AudioPaused());
}

TEST(RewardedVideo, CallbacksOfAnEndedSceneAreDropped) {
  AdsWorld a([](AdSettings& s) { s.audienceRewardedVideo.showSeconds = 2; });
  a.w.runtime.RegisterScene("MainMenu", [](Scene& s) { s.CreateObject("Menu"); });
  a.w.Seconds(3);
  a.PressWatchVideo();
  // No frame runs between the press and the scene change, so the impression is still pending when
  // its component goes away.
  a.w.runtime.StartScene("MainMenu");  // before the impression arrives
  a.w.Seconds(3);
  EXPECT_EQ(AdNetworkScript::instance(), nullptr);
  // Still the default, so the dropped impression wrote no preference; the wait of 3 seconds
  // outlasts the 2 second video.
  EXPECT_EQ(a.Watched(), -1);
  EXPECT_FALSE(a.w.log().Contains("RewardedVideo ad logged impression."));
}

}  // namespace
}  // namespace lh::test
