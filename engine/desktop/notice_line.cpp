/*
 * Adds a centred notice strip as two card parts, background first and then text.
 */
#include "engine/desktop/notice_line.h"

#include <algorithm>

namespace lh::desktop {

void AddNoticeLine(const std::string& text, int width, float scale, std::vector<CardPart>& parts) {
  if (text.empty()) return;
  const float s = std::max(0.1f, scale);
  // At scale 1, a 1920-pixel screen gets a 640-wide strip starting at x = 640.
  const float w = std::min(static_cast<float>(width), 640 * s), h = 44 * s;
  const ScreenRect strip{(static_cast<float>(width) - w) * 0.5f, 10 * s, w, h};
  parts.push_back({strip, {0.05f, 0.04f, 0.04f, 0.85f}, {}, 0});
  parts.push_back({strip, {1, 0.86f, 0.62f, 1}, text, 28 * s});
}

}  // namespace lh::desktop
