/*
 * Finds the simulated networks' open ad and moves the fingers held when it opens from the game to
 * the ad.
 */
#include "engine/desktop/ad_cover.h"

#include "engine/input/input_system.h"

namespace lh::desktop {

const AdPanel* OpenAd(Runtime& runtime) {
  const SimulatedAdNetworks* ads = SimulatedAdNetworks::Of(runtime.Engine());
  return ads && ads->Panel().open ? &ads->Panel() : nullptr;
}

bool AdCover::Follow(Runtime& runtime) {
  const bool open = OpenAd(runtime) != nullptr;
  // Only the step from closed to open counts; later calls during the same ad return false.
  const bool opened = open && !covering_;
  covering_ = open;
  return opened;
}

void AdCover::Take(Runtime& runtime, const std::vector<int>& down) {
  InputSystem* in = InputSystem::Of(runtime.Engine());
  for (const int id : down) {
    eaten_.insert(id);
    if (in) in->CancelTouch(id);
  }
}

}  // namespace lh::desktop
