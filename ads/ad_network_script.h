#pragma once
// The game's single point of contact with its advertising networks. Other components ask it for an
// interstitial at the game's natural breaks through ShowInterstitialFacebook and are never told
// whether one was shown.

#include "platform/scene_object.h"
#include "platform/single_instance.h"

namespace lh {

class AdNetworkScript : public Component {
 public:
  static AdNetworkScript* instance() { return SingleInstance<AdNetworkScript>::Get(); }

  // Shows an interstitial from the first network that has one ready.
  virtual void ShowInterstitialFacebook();

 protected:
  void Start() override;
};

}  // namespace lh
