#pragma once
// An ad component that only counts the interstitials asked of it, in order with other events.

#include <string>
#include <vector>

#include "ads/ad_network_script.h"

namespace lh::test {

class CountingAds : public AdNetworkScript {
 public:
  explicit CountingAds(std::vector<std::string>& journal) : journal_(journal) {}
  void ShowInterstitialFacebook() override { journal_.push_back("interstitial"); }

 protected:
  void Awake() override { SingleInstance<AdNetworkScript>::Register(*this); }

 private:
  std::vector<std::string>& journal_;
};

}  // namespace lh::test
