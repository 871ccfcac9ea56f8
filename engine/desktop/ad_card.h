#pragma once
// The full-screen ad of the simulated networks as the window draws it: an opaque card over the
// game and its UI with the network's name, the kind of ad and a countdown to its close.

#include <vector>

#include "engine/ads/ad_networks.h"
#include "engine/desktop/renderer.h"

namespace lh::desktop {

// Whole seconds until the ad closes, rounded up; 0 once it is due.
int AdSecondsLeft(const AdPanel& panel, double now);

// The card's parts for a screen of width × height pixels; UI `scale` as in UiLayout. Empty when
// no ad is open.
std::vector<CardPart> AdCard(const AdPanel& panel, double now, int width, int height, float scale);

}  // namespace lh::desktop
