#pragma once
// The keys that press on-screen buttons: each key's buttons in order, the first of them that a
// finger could press now is the one it presses (a key presses only what a finger could).

#include <SDL.h>

#include <optional>
#include <string_view>

#include "engine/desktop/desktop.h"
#include "engine/desktop/window_screen.h"

namespace lh::desktop {

// The button `key` presses now, or null.
const UiItem* KeyButton(WindowScreen& screen, SDL_Keycode key);
// Presses it, if there is one.
void PressWithKey(WindowScreen& screen, SDL_Keycode key);
// The key that presses the button of that name now, if one does.
std::optional<Key> KeyFor(WindowScreen& screen, std::string_view name);

}  // namespace lh::desktop
