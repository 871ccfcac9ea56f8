#pragma once
// The three advertising networks as the game uses them: AdMob (interstitials), Audience Network
// (interstitials and rewarded videos) and the Vantor video ad service (interstitial and rewarded
// placements). Services::ads holds them, with the game's ad identifiers.
//
// Every callback arrives on the main thread during a later frame, never inside the call that
// caused it. An Audience Network ad delivers its callbacks through the scene object it was
// attached to with AttachTo and drops them once that object is gone; an ad that was never
// attached delivers none. The network keeps a handle alive while it has callbacks to deliver, so
// an ad replaced by the next request still reports its impression, click and close.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene_object.h"

namespace lh {

// The game's identifiers at the networks.
struct AdIdentifiers {
  std::string vantorPlacementID;     // Vantor game identifier: seven decimal digits
  std::string appID;                 // AdMob application: "ca-app-pub-" publisher "~" application
  std::string interstitialADMobID;   // AdMob ad unit: "ca-app-pub-" publisher "/" unit
  std::string rewardedVideoADMobID;  // same form
  std::string interstitialFBID;      // Audience Network placement: application "_" placement
  std::string rewardedVideoFBID;     // same form
};

// --- AdMob ---------------------------------------------------------------------------------

// A default ad request: no keywords, no test devices.
struct AdRequest {};

class AdMobInterstitial {
 public:
  virtual ~AdMobInterstitial() = default;
  std::function<void()> OnAdLoaded;
  std::function<void(const std::string& message)> OnAdFailedToLoad;
  std::function<void()> OnAdOpening;
  std::function<void()> OnAdClosed;
  std::function<void()> OnAdLeavingApplication;

  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;  // does nothing unless loaded
};

class AdMob {
 public:
  virtual ~AdMob() = default;
  virtual void Initialize(std::function<void()> onComplete) = 0;
  virtual std::shared_ptr<AdMobInterstitial> CreateInterstitial(std::string_view adUnitId) = 0;
};

// --- Audience Network -----------------------------------------------------------------------

class AudienceInterstitialAd {
 public:
  virtual ~AudienceInterstitialAd() = default;
  std::function<void()> InterstitialAdDidLoad;
  std::function<void(const std::string& error)> InterstitialAdDidFailWithError;
  std::function<void()> InterstitialAdWillLogImpression;
  std::function<void()> InterstitialAdDidClick;
  std::function<void()> InterstitialAdDidClose;

  virtual void AttachTo(SceneObject& owner) = 0;
  virtual void LoadAd() = 0;
  virtual bool Show() = 0;  // true when showing started
};

class AudienceRewardedVideoAd {
 public:
  virtual ~AudienceRewardedVideoAd() = default;
  std::function<void()> RewardedVideoAdDidLoad;
  std::function<void(const std::string& error)> RewardedVideoAdDidFailWithError;
  std::function<void()> RewardedVideoAdWillLogImpression;
  std::function<void()> RewardedVideoAdDidClick;
  std::function<void()> RewardedVideoAdComplete;
  std::function<void()> RewardedVideoAdDidClose;

  virtual void AttachTo(SceneObject& owner) = 0;
  virtual void LoadAd() = 0;
  virtual bool Show() = 0;  // true when showing started
};

class AudienceNetwork {
 public:
  virtual ~AudienceNetwork() = default;
  virtual void Initialize() = 0;
  virtual std::shared_ptr<AudienceInterstitialAd> CreateInterstitial(
      std::string_view placement) = 0;
  // `rewardData` empty: no reward data.
  virtual std::shared_ptr<AudienceRewardedVideoAd> CreateRewardedVideo(
      std::string_view placement, std::string_view rewardData = {}) = 0;
};

// --- Vantor video ad service ----------------------------------------------------------------

// The outcome of a shown placement. Values other than these three can arrive and mean nothing.
enum class ShowResult : int { kFailed = 0, kSkipped = 1, kFinished = 2 };

class VantorAds {
 public:
  virtual ~VantorAds() = default;
  virtual void Initialize(std::string_view gameId, bool testMode) = 0;
  // An empty placement is the service's default (rewarded) placement.
  virtual bool IsReady(std::string_view placement = {}) const = 0;
  virtual void Show(std::string_view placement = {},
                    std::function<void(ShowResult)> onResult = nullptr) = 0;
};

// --- the table --------------------------------------------------------------------------------

class AdNetworks {
 public:
  virtual ~AdNetworks() = default;
  virtual AdMob& Admob() = 0;
  virtual AudienceNetwork& Audience() = 0;
  virtual VantorAds& Vantor() = 0;
  virtual const AdIdentifiers& Identifiers() const = 0;
};

}  // namespace lh
