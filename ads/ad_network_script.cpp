#include "ads/ad_network_script.h"

namespace lh {

void AdNetworkScript::Start() {
  SingleInstance<AdNetworkScript>::Register(*this);
}

// The network chains arrive with the advertising networks themselves; until then no network has
// an ad ready: an interstitial request shows nothing, and a video request reports that no video
// could be shown.
void AdNetworkScript::ShowInterstitialFacebook() {}

void AdNetworkScript::ShowVantorRewaredVideoAD() {
  vantorVideo_FailToLoad_Delegate();
}

}  // namespace lh
