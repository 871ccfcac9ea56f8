/*
 * Turns a keyboard key into the on-screen button the current layout binds to it, and presses that
 * button or finds a key by the button's name. Every lookup asks the layout afresh, so answers
 * follow what is on screen.
 */
#include "engine/desktop/key_buttons.h"

#include <utility>

#include "platform/ui.h"

namespace lh::desktop {
namespace {

// The keys that press buttons, as the scene's bindings name them.
constexpr std::pair<SDL_Keycode, KeyBinding::Key> kBound[] = {
    {SDLK_e, KeyBinding::Key::kE},
    {SDLK_q, KeyBinding::Key::kQ},
    {SDLK_RETURN, KeyBinding::Key::kEnter},
    {SDLK_ESCAPE, KeyBinding::Key::kEscape}};

}  // namespace

const UiItem* KeyButton(WindowScreen& screen, SDL_Keycode key) {
  for (const auto& [code, bound] : kBound)
    if (code == key) return screen.Layout().KeyButton(bound);
  // A key outside the table presses nothing.
  return nullptr;
}

void PressWithKey(WindowScreen& screen, SDL_Keycode key) {
  if (const UiItem* item = KeyButton(screen, key)) item->button->Press();
}

std::optional<Key> KeyFor(WindowScreen& screen, std::string_view name) {
  static constexpr std::pair<Key, SDL_Keycode> kKeys[] = {{Key::kE, SDLK_e},
                                                          {Key::kQ, SDLK_q},
                                                          {Key::kEnter, SDLK_RETURN},
                                                          {Key::kEscape, SDLK_ESCAPE}};
  // Keys are tried in table order, so a button reachable by both E and Enter answers E.
  for (const auto& [key, code] : kKeys)
    if (const UiItem* item = KeyButton(screen, code); item && item->object->Name() == name)
      return key;
  return std::nullopt;
}

}  // namespace lh::desktop
