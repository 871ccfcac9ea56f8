/*
 * Ties SDL's window to the active scene: it keeps the drawable's pixel size, lays the UI out on it
 * and finds the player's controller. Layout and ToScreen use the size stored by the last Resized,
 * which starts as 1 by 1.
 */
#include "engine/desktop/window_screen.h"

#include <algorithm>

#include "engine/input/input_system.h"

namespace lh::desktop {

void WindowScreen::Resized() {
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  if (watch_) return;
  if (InputSystem* in = InputSystem::Of(runtime_.Engine())) in->SetScreenSize(width_, height_);
}

const UiLayout& WindowScreen::Layout() {
  if (const Scene* s = runtime_.ActiveScene()) layout_.Build(*s, width_, height_);
  return layout_;
}

// With an 800x600 window on a 1600x1200 drawable, (100, 50) becomes (200, 1100): scaled by 2, then
// counted from the bottom.
Vec2 WindowScreen::ToScreen(int x, int y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  const float sx = static_cast<float>(width_) / static_cast<float>(std::max(1, ww));
  const float sy = static_cast<float>(height_) / static_cast<float>(std::max(1, wh));
  return {static_cast<float>(x) * sx, static_cast<float>(height_) - static_cast<float>(y) * sy};
}

RigidbodyFirstPersonController* WindowScreen::Player() {
  const Scene* s = runtime_.ActiveScene();
  if (!s) return nullptr;
  // Only the scan is cached; whether a player is active is checked at every call.
  if (players_.Changed(*s)) {
    found_.clear();
    for (Component* c : s->CreatedComponents())
      if (auto* p = dynamic_cast<RigidbodyFirstPersonController*>(c)) found_.push_back(p);
  }
  for (const auto& p : found_)
    if (p && p->IsActiveAndEnabled()) return p.get();
  return nullptr;
}

}  // namespace lh::desktop
