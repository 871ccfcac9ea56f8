#include "ads/ad_network_script.h"

namespace lh {

void AdNetworkScript::Start() { SingleInstance<AdNetworkScript>::Register(*this); }

// The network chain arrives with the advertising networks themselves; until then a request shows
// nothing, which is what callers already expect when no network has an ad ready.
void AdNetworkScript::ShowInterstitialFacebook() {}

}  // namespace lh
