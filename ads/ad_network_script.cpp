/*
 * Starts three ad networks one after another, keeps ads loaded ahead of need, and turns the
 * networks' notifications into log lines, sound restoration and reward callbacks. Identifiers must
 * be copied in before the start-up routine runs, because the load calls read them from the
 * component's fields. A show request uses an ad that has already been loaded and falls through to
 * the next network when there is none. Two flags record which Audience Network ads are ready, and
 * a third records whether the current rewarded video has paid, which decides who loads its
 * successor.
 */
#include "ads/ad_network_script.h"

#include "platform/audio.h"
#include "ui/preference_keys.h"

namespace lh {
namespace {

constexpr float kStartUpStep = 0.5f;  // game seconds between the networks' start-ups
constexpr const char* kVantorInterstitialPlacement = "init";

}  // namespace

void AdNetworkScript::Awake() {
  // No ad of this scene is showing yet: a pause of the sound an earlier one left goes.
  RestoreAfterAd();
  // Without an ad service the identifier fields keep the values they had, and the later steps do
  // nothing because each looks the service up again.
  if (const AdNetworks* ads = Networks()) {
    const AdIdentifiers& ids = ads->Identifiers();
    vantorPlacementID = ids.vantorPlacementID;
    appID = ids.appID;
    interstitialADMobID = ids.interstitialADMobID;
    rewardedVideoADMobID = ids.rewardedVideoADMobID;
    interstitialFBID = ids.interstitialFBID;
    rewardedVideoFBID = ids.rewardedVideoFBID;
  }
}

void AdNetworkScript::Start() {
  Singleton();
  StartRoutine(Initialize_SDKS(), "Initialize_SDKS");
}

// A duplicate destroys its own object; its start-up routine then dies in its first wait.
void AdNetworkScript::Singleton() {
  SingleInstance<AdNetworkScript>::Register(*this);
}

// With a step of 0.5, AdMob starts at about 0.5 game seconds, Vantor at 1.0 and Audience Network
// at 1.5. The service is fetched anew after each wait, so no pointer to it is held while the
// routine is suspended.
TimedRoutine AdNetworkScript::Initialize_SDKS() {
  co_await WaitForSeconds{kStartUpStep};
  if (AdNetworks* ads = Networks()) ads->Admob().Initialize([] {});
  LoadInterstitialAdmob();
  co_await WaitForSeconds{kStartUpStep};
  if (AdNetworks* ads = Networks()) ads->Vantor().Initialize(vantorPlacementID, false);
  co_await WaitForSeconds{kStartUpStep};
  if (AdNetworks* ads = Networks()) ads->Audience().Initialize();
  LoadInterstitialFacebook();
  LoadRewardedVideoFacebook();
}

void AdNetworkScript::Write(const std::string& line) const {
  if (Log* log = Engine().log) log->Write(line);
}

// --- interstitials --------------------------------------------------------------------------

void AdNetworkScript::LoadInterstitialFacebook() {
  AdNetworks* ads = Networks();
  if (!ads) return;
  // Replaces the handle of the previous ad, so one that was just shown is no longer reachable
  // through this field.
  interstitialAd = ads->Audience().CreateInterstitial(interstitialFBID);
  interstitialAd->AttachTo(Object());
  // The ad's callbacks come through this object and stop with it; the reference guards the rest.
  const Ref<AdNetworkScript> self(this);
  interstitialAd->InterstitialAdDidLoad = [self] {
    if (!self) return;
    self->Write("Interstitial ad loaded.");
    self->isLoaded = true;
  };
  interstitialAd->InterstitialAdDidFailWithError = [self](const std::string& error) {
    if (self) self->Write("Interstitial ad failed to load with error: " + error);
  };
  interstitialAd->InterstitialAdWillLogImpression = [self] {
    if (self) self->Write("Interstitial ad logged impression.");
  };
  interstitialAd->InterstitialAdDidClick = [self] {
    if (self) self->Write("Interstitial ad clicked.");
  };
  interstitialAd->InterstitialAdDidClose = [self] {
    if (self) self->RestoreAfterAd();
  };
  // Requested last, once the handlers are in place, so that even an immediate answer reaches them.
  interstitialAd->LoadAd();
}

void AdNetworkScript::LoadInterstitialAdmob() {
  AdNetworks* ads = Networks();
  if (!ads) return;
  interstitial = ads->Admob().CreateInterstitial(interstitialADMobID);
  // This ad is not attached to the object as the Audience Network ones are, so its handlers rely
  // on this reference alone to notice that the component has gone.
  const Ref<AdNetworkScript> self(this);
  interstitial->OnAdLoaded = [self] {
    if (self) self->HandleInterstitialLoaded();
  };
  interstitial->OnAdFailedToLoad = [self](const std::string& message) {
    if (self) self->HandleInterstitialFailedToLoad(message);
  };
  interstitial->OnAdOpening = [self] {
    if (self) self->HandleInterstitialOpened();
  };
  interstitial->OnAdClosed = [self] {
    if (self) self->HandleInterstitialClosed();
  };
  interstitial->OnAdLeavingApplication = [self] {
    if (self) self->HandleInterstitialLeftApplication();
  };
  interstitial->LoadAd(AdRequest{});
}

void AdNetworkScript::ShowInterstitialFacebook() {
  if (isLoaded) {
    if (interstitialAd) interstitialAd->Show();  // whether it started is not our business
    // Cleared before the next load is requested: the other way round, a load that reported at once
    // would have its flag wiped.
    isLoaded = false;
    LoadInterstitialFacebook();
    Write("Ad Shown Interstitial. Click load to request an ad.");
    return;
  }
  ShowVantorInterstitial();
  Write("Ad not loaded. Click load to request an ad.");
}

void AdNetworkScript::ShowVantorInterstitial() {
  if (AdNetworks* ads = Networks(); ads && ads->Vantor().IsReady(kVantorInterstitialPlacement)) {
    // No result callback is passed, because HandleShowResult would treat the interstitial as a
    // rewarded video and pay for it.
    ads->Vantor().Show(kVantorInterstitialPlacement);
    return;
  }
  ShowInterstitialAdmob();
}

void AdNetworkScript::ShowInterstitialAdmob() {
  Write("Showing AdMob Interstitial");
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
    LoadInterstitialAdmob();
  } else {
    Write("Interstitial is not ready yet");
  }
}

void AdNetworkScript::HandleInterstitialLoaded() {
  Write("HandleInterstitialLoaded event received");
}

void AdNetworkScript::HandleInterstitialFailedToLoad(const std::string& message) {
  Write("HandleInterstitialFailedToLoad event received with message: " + message);
}

void AdNetworkScript::HandleInterstitialOpened() {
  Write("HandleInterstitialOpened event received");
}

void AdNetworkScript::HandleInterstitialClosed() {
  Write("HandleInterstitialClosed event received");
  RestoreAfterAd();
}

void AdNetworkScript::HandleInterstitialLeftApplication() {
  Write("HandleInterstitialLeftApplication event received");
  // A close may still follow; the second restore then finds the sound playing and changes nothing.
  RestoreAfterAd();
}

// --- rewarded video -------------------------------------------------------------------------

void AdNetworkScript::LoadRewardedVideoFacebook() {
  AdNetworks* ads = Networks();
  if (!ads) return;
  rewardedVideoFacebook = ads->Audience().CreateRewardedVideo(rewardedVideoFBID, {});
  rewardedVideoFacebook->AttachTo(Object());
  const Ref<AdNetworkScript> self(this);
  rewardedVideoFacebook->RewardedVideoAdDidLoad = [self] {
    if (self) self->isLoadedVideo = true;
  };
  rewardedVideoFacebook->RewardedVideoAdDidFailWithError = [self](const std::string& error) {
    if (!self) return;
    self->Write("RewardedVideo ad failed to load with error: " + error);
    self->RestoreAfterAd();
  };
  // The end of every shown video, with or without its impression: the sound comes back, and a
  // video that paid nothing is loaded again for the next press.
  rewardedVideoFacebook->RewardedVideoAdDidClose = [self] {
    if (!self) return;
    self->RestoreAfterAd();
    // A video closed without impression or click leaves both flags false, so it is loaded again
    // here. After a payment rewardPaidSinceShow_ is true and the paying handler has already asked
    // for the next video; loading here too would replace that request.
    if (!self->isLoadedVideo && !self->rewardPaidSinceShow_) self->LoadRewardedVideoFacebook();
  };
  // These two replace the handle that holds them; the network calls a copy.
  rewardedVideoFacebook->RewardedVideoAdWillLogImpression = [self] {
    if (!self) return;
    self->RewardedVideoSuccess();
    // The reward callback runs game code that may destroy this component, so the reference is
    // tested again before it is used.
    if (!self) return;
    self->LoadRewardedVideoFacebook();
    self->Write("RewardedVideo ad logged impression.");
  };
  rewardedVideoFacebook->RewardedVideoAdDidClick = [self] {
    if (!self) return;
    self->Write("RewardedVideo ad clicked.");
    self->RewardedVideoSuccess();
    if (self) self->LoadRewardedVideoFacebook();
  };
  rewardedVideoFacebook->LoadAd();
}

void AdNetworkScript::ShowVantorRewaredVideoAD() {
  if (isLoadedVideo) {
    isLoadedVideo = false;
    // A video that does not start takes nothing; the service below is asked instead.
    if (rewardedVideoFacebook && rewardedVideoFacebook->Show()) {
      // Forgets the payment of an earlier video; left true, it would stop the close handler from
      // reloading after this one.
      rewardPaidSinceShow_ = false;
      if (Audio* audio = Engine().audio) audio->SetPaused(true);
      return;
    }
  }
  AdNetworks* ads = Networks();
  // The rewarded video names no placement, unlike the interstitial, which asks for its own.
  if (ads && ads->Vantor().IsReady()) {
    const Ref<AdNetworkScript> self(this);
    ads->Vantor().Show({}, [self](ShowResult result) {
      if (self) self->HandleShowResult(result);
    });
    return;
  }
  // With no video from either network the request ends as a failure, so the caller's failure
  // callback still runs if it is bound.
  RewardedVideoFailure();
}

void AdNetworkScript::HandleShowResult(ShowResult result) {
  // Comes before the switch so that the sound returns for every result, including those that
  // neither pay nor fail.
  RestoreAfterAd();
  switch (result) {
    case ShowResult::kFailed:
      RewardedVideoFailure();
      break;
    case ShowResult::kSkipped:  // a skipped video counts as watched
    case ShowResult::kFinished:
      RewardedVideoSuccess();
      break;
    default:
      break;
  }
}

// Preferences and the clock must exist here, while audio may be absent. The watched mark and the
// sound are settled before the callback, which can therefore read the mark, and nothing follows
// the callback because it may destroy this component.
void AdNetworkScript::RewardedVideoSuccess() {
  Engine().preferences->SetInt(prefs::kPlayerWatchedVideo, 1);
  Engine().clock->SetTimeScale(1);
  rewardPaidSinceShow_ = true;
  RestoreAfterAd();
  if (rewardGive_Delegate) rewardGive_Delegate();
}

// Mirrors the success path with a mark of 0, but leaves the time scale as it is.
void AdNetworkScript::RewardedVideoFailure() {
  Engine().preferences->SetInt(prefs::kPlayerWatchedVideo, 0);
  RestoreAfterAd();
  if (vantorVideo_FailToLoad_Delegate) vantorVideo_FailToLoad_Delegate();
}

void AdNetworkScript::RestoreAfterAd() {
  // Lifts whatever pause the audio holds, and does nothing when the sound is already playing, so
  // several endings of one ad may each call it.
  if (Audio* audio = Engine().audio; audio && audio->Paused()) audio->SetPaused(false);
}

}  // namespace lh
