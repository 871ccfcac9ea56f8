// The simulated ad networks: their settings, and when and to whom callbacks arrive.

#include "engine/ads/ad_networks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_world.h"

namespace lh::test {
namespace {

// The cases go through ParseAdSettings one by one. Each pairs a settings text that must be refused
// with a fragment to look for in the message, so the wording round the fragment can change without
// breaking the test.
TEST(AdSettingsFile, BadInputSaysWhereAndWhy) {
  struct Case {
    std::string json;
    std::string error;  // a part of the message
  };
  // Positions read line:column, counted from 1. For the lone brace, 1:2 is just past its single
  // character; for 1e400, too large for a double, column 31 is the number's last digit. 4294967296
  // is 2^32, one more than 32 bits hold: cut down to 32 bits it would become 0, the value that
  // "failed" has, so it has to be refused rather than narrowed.
  const std::vector<Case> cases = {
      {"{", "ads.json:1:2: broken JSON"},
      {R"({"admob": {"loadSeconds": 1e400}})", "ads.json:1:31: broken JSON: number overflow"},
      {R"({"admob": {"fill": true, "fill": false}})",
       "ads.json: broken JSON: the key \"fill\" appears twice in the object at /admob"},
      {R"({"vantor": {"result": 4294967296}})", "vantor.result: wants a number that fits 32 bits"},
      {"[]", "settings: wants an object"},
      {R"({"admob": {"fil": true}})", "admob: unknown key \"fil\""},
      {R"({"admob": {"fill": 1}})", "admob.fill: wants true or false"},
      {R"({"admob": {"click": true}})", "admob: unknown key \"click\""},
      {R"({"audienceRewardedVideo": {"loadSeconds": -1}})", "loadSeconds: wants a number"},
      {R"({"vantor": {"result": "done"}})", "vantor.result: wants \"failed\""},
      {R"({"identifiers": {"vantorPlacementID": "123456"}})", "seven decimal digits"},
      {R"({"identifiers": {"appID": "ca-app-pub-12/34"}})",
       "appID: wants a publisher number, \"~\""},
      {R"({"identifiers": {"interstitialADMobID": "ca-app-pub-12~34"}})", "\"/\""},
      {R"({"identifiers": {"rewardedVideoFBID": "12345_67890"}})", "fifteen digits"},
      {R"({"admob": {"outcomes": "fill"}})", "admob.outcomes: wants a list of at most 10000 of"},
      {R"({"admob": {"outcomes": ["fill", "click"]}})",
       "admob.outcomes[1]: wants one of \"fill\", \"no fill\", \"leave\""},
      {R"({"audienceRewardedVideo": {"outcomes": ["leave"]}})",
       "audienceRewardedVideo.outcomes[0]: wants one of \"fill\", \"no fill\", \"no "
       "impression\", \"click\""},
      {R"({"audienceInterstitial": {"leave": true}})", "unknown key \"leave\""},
      {R"({"vantor": {"results": ["finished", "done"]}})", "vantor.results[1]: wants one of"},
      {R"({"vantor": {"results": [4294967296]}})", "vantor.results[0]: wants one of"},
  };
  // Settings and message are fresh for each case, so nothing left by an earlier one can make a
  // later one pass.
  for (const Case& c : cases) {
    AdSettings s;
    std::string error;
    EXPECT_FALSE(ParseAdSettings(c.json, "ads.json", s, error)) << c.json;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " -> " << error;
    // A refused text must not leave its placement ID behind. This matters most for the "123456"
    // case, where the bad value is that very field.
    EXPECT_EQ(s.identifiers.vantorPlacementID, AdSettings{}.identifiers.vantorPlacementID);
  }
}

TEST(AdSettingsFile, OnlyWhatIsGivenChanges) {
  AdSettings s;
  // Set before parsing and absent from the JSON, so it shows that the parser writes over the
  // settings it is handed instead of starting from defaults.
  s.admob.loadSeconds = 4;
  std::string error;
  ASSERT_TRUE(ParseAdSettings(
      R"({"admob": {"fill": false, "error": "Timeout"}, "vantor": {"result": 9},
          "identifiers": {"interstitialFBID": "111111111111111_222222222222222"}})",
      "ads.json", s, error))
      << error;
  EXPECT_FALSE(s.admob.fill);
  EXPECT_EQ(s.admob.error, "Timeout");
  EXPECT_EQ(s.admob.loadSeconds, 4);
  // A plain number is accepted as a result as well as the named ones, even one that matches no
  // name used here.
  EXPECT_EQ(s.vantor.result, 9);
  EXPECT_EQ(s.identifiers.interstitialFBID, "111111111111111_222222222222222");
  // Compared with a default-constructed AdSettings, so the test still holds if the default ID
  // changes.
  EXPECT_EQ(s.identifiers.appID, AdSettings{}.identifiers.appID);
}

// An engine with its simulated networks and one object for ads to be attached to. Callbacks append
// to `heard`, so comparing that list checks both which ones came and in what order. They capture
// the AdWorld by reference, so it has to outlive any frame that may run them.
struct AdWorld {
  TestWorld w;
  SimulatedAdNetworks* sim = nullptr;
  SceneObject* owner = nullptr;
  std::vector<std::string> heard;

  AdWorld() {
    sim = SimulatedAdNetworks::Of(w.engine());
    w.Start("Ads", [&](Scene& s) { owner = &s.CreateObject("Ads"); });
  }
};

TEST(SimulatedAds, CallbacksComeOnALaterFrameAndStopWithTheirObject) {
  AdWorld a;
  AdSettings s = a.sim->Settings();
  s.audienceRewardedVideo.loadSeconds = 0;
  s.audienceRewardedVideo.showSeconds = 1;
  s.audienceRewardedVideo.click = true;
  // `s` is a copy; the edits above reach the networks through this call.
  a.sim->Configure(s);
  auto video = a.w.engine().ads->Audience().CreateRewardedVideo("p");
  video->AttachTo(*a.owner);
  video->RewardedVideoAdDidLoad = [&] { a.heard.push_back("load"); };
  video->RewardedVideoAdWillLogImpression = [&] { a.heard.push_back("impression"); };
  video->RewardedVideoAdDidClick = [&] { a.heard.push_back("click"); };
  video->RewardedVideoAdDidClose = [&] { a.heard.push_back("close"); };
  video->LoadAd();
  EXPECT_TRUE(a.heard.empty());  // even with no delay, not inside the call
  a.w.Frames(1);
  EXPECT_EQ(a.heard, std::vector<std::string>{"load"});
  EXPECT_TRUE(video->Show());
  EXPECT_FALSE(video->Show());  // shown once per load
  EXPECT_TRUE(a.sim->Panel().open);
  video.reset();  // the network keeps a shown ad until it has said everything
  // Slightly more than the 1 s show time, so the close is due within it.
  a.w.Seconds(1.1);
  EXPECT_EQ(a.heard, (std::vector<std::string>{"load", "impression", "click", "close"}));
  EXPECT_FALSE(a.sim->Panel().open);

  // An ad whose object is gone says nothing more.
  auto next = a.w.engine().ads->Audience().CreateRewardedVideo("p");
  next->AttachTo(*a.owner);
  next->RewardedVideoAdDidLoad = [&] { a.heard.push_back("late load"); };
  next->LoadAd();
  // Destroyed while the load is still pending. With a zero delay the callback would otherwise
  // arrive within the next frames, as it did for the first ad, and the count would go from 4 to 5.
  a.owner->Destroy();
  a.w.Frames(3);
  EXPECT_EQ(a.heard.size(), 4u);
}

TEST(SimulatedAds, AShownAdHoldsTheGamesClockUntilItCloses) {
  AdWorld a;
  AdSettings s = a.sim->Settings();
  s.admob.loadSeconds = 0;
  s.admob.showSeconds = 2;
  a.sim->Configure(s);
  auto ad = a.w.engine().ads->Admob().CreateInterstitial("unit");
  ad->LoadAd({});
  // Lets the zero-delay load finish, since callbacks wait for a later frame.
  a.w.Frames(2);
  const Clock& clock = a.w.runtime.GetClock();
  const double before = clock.Time(), realBefore = clock.RealTime();
  ad->Show();
  // Stops 0.1 s short of the 2 s show, so the ad is still open for the checks below.
  a.w.Seconds(1.9);
  // Exact equality is meant: game time may not creep at all, while real time moves on by the full
  // 1.9 s.
  EXPECT_EQ(clock.Time(), before) << "the game waits under the ad";
  EXPECT_EQ(clock.DeltaTime(), 0.0f);
  EXPECT_EQ(clock.TimeScale(), 1.0f) << "the game's own time scale is untouched";
  EXPECT_NEAR(clock.RealTime() - realBefore, 1.9, 1e-6);
  // Brings the total to 2.4 s, past the end of the show, and leaves some frames for game time to
  // move again.
  a.w.Seconds(0.5);
  EXPECT_FALSE(a.sim->Panel().open);
  EXPECT_GT(clock.Time(), before);
}

// Outcome lists answer one request each, in order, and then the kind's own switches answer.
TEST(SimulatedAds, OutcomeListsAnswerOneRequestEach) {
  AdWorld a;
  AdSettings s = a.sim->Settings();
  std::string error;
  ASSERT_TRUE(ParseAdSettings(R"({
      "admob": {"loadSeconds": 0, "showSeconds": 1, "outcomes": ["no fill", "leave"]},
      "audienceRewardedVideo": {"loadSeconds": 0, "showSeconds": 1,
                                "outcomes": ["no impression", "click"]},
      "vantor": {"readySeconds": 0, "showSeconds": 1, "results": ["failed", 7],
                 "result": "skipped"}})",
                              "ads.json", s, error))
      << error;
  a.sim->Configure(s);
  auto ad = a.w.engine().ads->Admob().CreateInterstitial("unit");
  ad->OnAdLoaded = [&] { a.heard.push_back("admob load"); };
  ad->OnAdFailedToLoad = [&](const std::string& e) { a.heard.push_back("admob " + e); };
  ad->OnAdLeavingApplication = [&] { a.heard.push_back("admob leave"); };
  ad->OnAdClosed = [&] { a.heard.push_back("admob close"); };
  auto video = a.w.engine().ads->Audience().CreateRewardedVideo("p");
  video->AttachTo(*a.owner);
  video->RewardedVideoAdWillLogImpression = [&] { a.heard.push_back("video impression"); };
  video->RewardedVideoAdDidClick = [&] { a.heard.push_back("video click"); };
  video->RewardedVideoAdDidClose = [&] { a.heard.push_back("video close"); };
  VantorAds& vantor = a.w.engine().ads->Vantor();
  vantor.Initialize("1234567", false);
  // Two listed outcomes and three rounds: rounds one and two use up the lists, and round three
  // falls back on the plain settings, which for vantor is "skipped".
  for (int request = 0; request < 3; ++request) {
    ad->LoadAd({});
    video->LoadAd();
    a.w.Frames(2);
    // In round one the load got "no fill", so this shows nothing and no "admob close" is expected.
    ad->Show();
    video->Show();
    vantor.Show({}, [&](ShowResult r) {
      a.heard.push_back("vantor " + std::to_string(static_cast<int>(r)));
    });
    // Outlasts the 1 s shows, so all closes and results land before the "--" that ends the round.
    a.w.Seconds(1.1);
    a.heard.push_back("--");
  }
  // Round one is the first row, round two the next two and round three the rest. The vantor
  // numbers are ShowResult values: "failed" gives 0, the listed 7 passes through unchanged, and
  // "skipped" gives 1.
  EXPECT_EQ(a.heard, (std::vector<std::string>{
                         "admob No fill", "video close", "vantor 0", "--",                //
                         "admob load", "video impression", "admob leave", "video click",  //
                         "admob close", "video close", "vantor 7", "--",                  //
                         "admob load", "video impression", "admob close", "video close",  //
                         "vantor 1", "--"}));
}

TEST(SimulatedAds, VantorIsReadyOnlyAfterStartUpAndBetweenShows) {
  AdWorld a;
  AdSettings s = a.sim->Settings();
  s.vantor.readySeconds = 0.5;
  s.vantor.showSeconds = 1;
  // Affects the "init" placement alone: below, IsReady() is true while IsReady("init") is false.
  s.vantor.interstitialReady = false;
  a.sim->Configure(s);
  VantorAds& v = a.w.engine().ads->Vantor();
  EXPECT_FALSE(v.IsReady());
  v.Initialize("1234567", false);
  // Past the 0.5 s start-up, which counts from Initialize.
  a.w.Seconds(0.6);
  EXPECT_TRUE(v.IsReady());
  EXPECT_FALSE(v.IsReady("init"));
  std::vector<int> results;
  v.Show({}, [&](ShowResult r) { results.push_back(static_cast<int>(r)); });
  EXPECT_FALSE(v.IsReady());
  v.Show({}, [&](ShowResult r) { results.push_back(static_cast<int>(r)); });  // not ready: fails
  EXPECT_TRUE(results.empty());
  a.w.Frames(1);
  // The refused second show reports first, as 0 on the next frame, while the first show is still
  // running.
  EXPECT_EQ(results, std::vector<int>{0});
  a.w.Seconds(1);
  // By now the first show has run its 1 s and reports 2, a completed show.
  EXPECT_EQ(results, (std::vector<int>{0, 2}));
  // Longer than readySeconds, so the check holds even if that wait starts over when a show ends.
  a.w.Seconds(0.6);
  EXPECT_TRUE(v.IsReady());
}

}  // namespace
}  // namespace lh::test
