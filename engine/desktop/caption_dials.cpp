/*
 * Puts a faint disc and a bright dot beside each caption that has a direction, computing the line
 * positions from the label's rectangle and font size.
 */
#include "engine/desktop/caption_dials.h"

#include <algorithm>

#include "platform/ui.h"

namespace lh::desktop {

void AddCaptionDials(const Audio* audio, const UiLayout& ui, const Renderer& renderer,
                     std::vector<Overlay>& overlays) {
  if (!audio || audio->Captions().empty()) return;
  const auto marked = std::find_if(ui.Items().begin(), ui.Items().end(), [](const UiItem& i) {
    return i.label && i.object->GetComponent<CaptionDials>();
  });
  if (marked == ui.Items().end()) return;
  const UiItem* item = &*marked;
  // The dials go over everything, as the rings do: not where a black sheet drawn over the
  // captions hides their lines (the opening's dark, the fader at its darkest).
  const bool hidden = std::any_of(marked + 1, ui.Items().end(), [&](const UiItem& i) {
    const ScreenRect& r = i.rect;
    const ScreenRect& c = item->rect;
    // The sheet must be practically opaque after its fade and cover the label's whole rectangle.
    return i.image && (i.image->sprite == "black" || i.image->sprite == "splash") &&
           i.image->color.a * i.fade >= 0.99f && r.x <= c.x && r.y <= c.y &&
           r.x + r.w >= c.x + c.w && r.y + r.h >= c.y + c.h;
  });
  if (hidden) return;
  const auto& lines = audio->Captions();
  const float lineH = item->label->fontSize * ui.Scale() * 1.25f;
  // Lines are centred on the label and y grows upwards: centre 100, line height 50 and two lines
  // give a top of 150 and line centres at 125 and 75.
  const float top = item->rect.y + item->rect.h / 2 + lineH * static_cast<float>(lines.size()) / 2;
  const float r = lineH * 0.4f;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Caption& c = lines[i];
    // Skipped without a dial, but the caption still takes up its line, as i goes on counting.
    if (c.where.empty()) continue;
    const float width = std::min(renderer.TextWidth(c.Line(), item->label->fontSize * ui.Scale()),
                                 item->rect.w * 0.96f);
    const Vec2 at{item->rect.Centre().x - width / 2 - r * 1.5f,
                  top - lineH * (static_cast<float>(i) + 0.5f)};
    overlays.push_back({at, r, {1, 1, 1, 0.35f * c.opacity}});
    overlays.push_back({at + c.pointer * (r * 0.75f), r * 0.35f, {1, 0.85f, 0.5f, c.opacity}});
  }
}

}  // namespace lh::desktop
