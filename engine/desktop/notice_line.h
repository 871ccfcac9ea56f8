#pragma once
// The application's notice as the window draws it (their progress is not being saved): one small
// line at the foot of the screen, over everything else, the ad too, for as long as it stands.

#include <string>
#include <vector>

#include "engine/desktop/renderer.h"

namespace lh::desktop {

// The line's parts for a screen `width` pixels wide, UI `scale` as in UiLayout, put after
// `parts`. Nothing when `text` is empty.
void AddNoticeLine(const std::string& text, int width, float scale, std::vector<CardPart>& parts);

}  // namespace lh::desktop
