#pragma once
// The game's single point of contact with its three advertising networks: AdMob, Audience
// Network and the Vantor video ad service. When it starts it registers as the single instance and
// starts the networks half a second apart, then asks AdMob for an interstitial and Audience
// Network for an interstitial and a rewarded video.
//
// Other components ask for an interstitial at the game's natural breaks through
// ShowInterstitialFacebook, which tries Audience Network, then the Vantor placement "init", then
// AdMob, and never tells the caller whether an ad showed. The level controller asks for a
// rewarded video through ShowVantorRewaredVideoAD (Audience Network first, then the Vantor
// service) and learns the outcome only through the two callbacks it stores here.
//
// The identifiers come from the ad service's settings (content/settings/ads.json), not from the
// scene.

#include <functional>
#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/object_ref.h"
#include "platform/scene_object.h"
#include "platform/single_instance.h"

namespace lh {

class AdNetworkScript : public Component {
 public:
  // A callback bound to one component and one of its methods. It does nothing once that
  // component is gone.
  class RewardGiveToPlayerVantor {
   public:
    RewardGiveToPlayerVantor() = default;
    template <class T>
    RewardGiveToPlayerVantor(T& target, void (T::*method)())
        : target_(&target), call_([t = &target, method] { (t->*method)(); }) {}
    explicit operator bool() const { return target_ && call_; }
    void operator()() const {
      if (*this) call_();
    }

   private:
    Ref<Component> target_;
    std::function<void()> call_;
  };

  static AdNetworkScript* instance() { return SingleInstance<AdNetworkScript>::Get(); }

  std::string vantorPlacementID;
  std::string appID;
  std::string interstitialADMobID;
  std::string rewardedVideoADMobID;
  std::string interstitialFBID;
  std::string rewardedVideoFBID;
  bool isLoaded = false;
  bool isLoadedVideo = false;
  std::shared_ptr<AudienceInterstitialAd> interstitialAd;
  std::shared_ptr<AudienceRewardedVideoAd> rewardedVideoFacebook;
  std::shared_ptr<AdMobInterstitial> interstitial;
  RewardGiveToPlayerVantor rewardGive_Delegate;
  RewardGiveToPlayerVantor vantorVideo_FailToLoad_Delegate;
  std::string testDevice_ID;

  // Interstitials: the chain Audience Network, Vantor "init", AdMob.
  virtual void ShowInterstitialFacebook();
  void ShowVantorInterstitial();
  void ShowInterstitialAdmob();

  // AdMob's interstitial notifications; each writes one log line.
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const std::string& message);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  void HandleInterstitialLeftApplication();

  // Rewarded video.
  void LoadRewardedVideoFacebook();
  virtual void ShowVantorRewaredVideoAD();
  void HandleShowResult(ShowResult result);
  void RewardedVideoSuccess();
  void RewardedVideoFailure();

 protected:
  void Awake() override;
  void Start() override;

 private:
  void Singleton();
  TimedRoutine Initialize_SDKS();
  void LoadInterstitialFacebook();
  void LoadInterstitialAdmob();
  AdNetworks* Networks() const { return Engine().ads; }
  // What an ad took ends with it, however it ended (shown, closed, failed, without an
  // impression, left for another application): the sound's pause goes. The game's clock is held
  // only while the ad covers the screen (the networks hold it) and needs nothing here.
  void RestoreAfterAd();
  void Write(const std::string& line) const;

  bool rewardPaidSinceShow_ = false;  // the shown video paid its reward (impression or click)
};

}  // namespace lh
