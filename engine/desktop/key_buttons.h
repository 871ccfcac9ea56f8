#pragma once
// The keys that press on-screen buttons, as the scene binds them (KeyBinding): the first of a
// key's buttons that a finger could press now is the one it presses.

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
