#include "engine/desktop/ad_card.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lh::desktop {

int AdSecondsLeft(const AdPanel& panel, double now) {
  // A hair under a whole second still reads as that second: the clock sums its steps.
  const double left = std::ceil(panel.closesAt - now - 1e-9);
  return left > 0 ? static_cast<int>(left) : 0;
}

std::vector<CardPart> AdCard(const AdPanel& panel, double now, int width, int height, float scale) {
  if (!panel.open) return {};
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float s = std::max(0.1f, scale);
  const Color white{1, 1, 1, 1}, ink{0.08f, 0.07f, 0.05f, 1};
  const Color gold{0.96f, 0.76f, 0.16f, 1};
  std::vector<CardPart> parts;
  // The backdrop, a banner along the top, the "Ad" mark and the countdown in the corner.
  parts.push_back({{0, 0, w, h}, {0.07f, 0.09f, 0.17f, 1}, {}, 0});
  const float band = 90 * s;
  parts.push_back({{0, h - band, w, band}, {0.13f, 0.16f, 0.29f, 1}, {}, 0});
  const ScreenRect mark{24 * s, h - band + 18 * s, 90 * s, band - 36 * s};
  parts.push_back({mark, gold, {}, 0});
  parts.push_back({mark, ink, "Ad", 40 * s});
  parts.push_back({{mark.x + mark.w, h - band, 420 * s, band}, white, "Advertisement", 40 * s});
  const ScreenRect clock{w - 360 * s, h - band + 14 * s, 336 * s, band - 28 * s};
  parts.push_back({clock, {0.02f, 0.02f, 0.04f, 1}, {}, 0});
  parts.push_back({clock, white, "Closes in " + std::to_string(AdSecondsLeft(panel, now)), 40 * s});
  // The advert itself: who shows it and what it is, and the button every advert has.
  const ScreenRect card{w * 0.5f - 700 * s, h * 0.5f - 300 * s, 1400 * s, 600 * s};
  parts.push_back({card, {0.16f, 0.21f, 0.38f, 1}, {}, 0});
  parts.push_back({{card.x, card.y + 360 * s, card.w, 180 * s}, white, panel.network, 110 * s});
  // Vantor's kinds are the game's placement names.
  const std::string kind =
      panel.network == "Vantor" ? "placement \"" + panel.kind + "\"" : panel.kind;
  parts.push_back(
      {{card.x, card.y + 230 * s, card.w, 110 * s}, {0.78f, 0.84f, 0.98f, 1}, kind, 60 * s});
  const ScreenRect action{w * 0.5f - 260 * s, card.y + 50 * s, 520 * s, 120 * s};
  parts.push_back({action, gold, {}, 0});
  parts.push_back({action, ink, "Learn more", 56 * s});
  return parts;
}

}  // namespace lh::desktop
