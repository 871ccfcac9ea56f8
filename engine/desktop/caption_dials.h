#pragma once
// Captions on screen: just left of each caption line (the label marked CaptionDials shows them one
// a line, centred), a small dial whose bright dot points where the sound came from: up is ahead,
// down behind.

#include <vector>

#include "engine/desktop/renderer.h"
#include "platform/audio.h"

namespace lh::desktop {

// The dials of `audio`'s captions over the label as `ui` laid it out, after `overlays`.
void AddCaptionDials(const Audio* audio, const UiLayout& ui, const Renderer& renderer,
                     std::vector<Overlay>& overlays);

}  // namespace lh::desktop
