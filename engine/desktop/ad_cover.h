#pragma once
// A full-screen ad takes every touch, click and key while it shows, as a phone's does: the
// fingers that were down when it opened are let go, and one that lands on it belongs to it until
// it is lifted.

#include <set>
#include <vector>

#include "engine/ads/ad_networks.h"
#include "engine/core/runtime.h"

namespace lh::desktop {

// The open ad of the simulated networks, or null.
const AdPanel* OpenAd(Runtime& runtime);

class AdCover {
 public:
  // Follows the ad on screen; true when it has opened since the last call, and the fingers
  // down then are to be let go and given to it (Take).
  bool Follow(Runtime& runtime);
  // The fingers the controls held when the ad opened become the ad's, and the input system's
  // touches of them are cancelled.
  void Take(Runtime& runtime, const std::vector<int>& down);
  bool Covering() const { return covering_; }

  // A finger that landed on the ad (the mouse's too) and belongs to it until it is lifted.
  void Eat(int finger) { eaten_.insert(finger); }
  bool Eaten(int finger) const { return eaten_.count(finger) > 0; }
  // Lifted: true if it was the ad's.
  bool Lift(int finger) { return eaten_.erase(finger) > 0; }

 private:
  std::set<int> eaten_;
  bool covering_ = false;
};

}  // namespace lh::desktop
