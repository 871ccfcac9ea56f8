#include "engine/desktop/key_buttons.h"

#include <array>
#include <utility>

namespace lh::desktop {

const UiItem* KeyButton(WindowScreen& screen, SDL_Keycode key) {
  struct KeyButtons {
    SDL_Keycode key;
    std::array<std::string_view, 4> names;
  };
  static constexpr KeyButtons kKeys[] = {
      {SDLK_ESCAPE, {"SettingsBackButton", "ResumeButton", "PauseButton"}},
      {SDLK_e, {"performTask_BTN", "pickUpHand_BTN", "doorOpenClose_BTN"}},
      {SDLK_q, {"dropHand_BTN"}},
      {SDLK_RETURN,
       {"ObjectiveOKButton", "TaskCompleteContinueButton", "NoAdsCloseButton", "NextButton"}},
  };
  const UiLayout& layout = screen.Layout();
  for (const KeyButtons& k : kKeys)
    if (k.key == key)
      for (const std::string_view n : k.names)
        if (const UiItem* item = n.empty() ? nullptr : layout.Find(n);
            item && item->button && layout.ButtonAt(item->rect.Centre()) == item->button)
          return item;  // a key presses only what a finger could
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
  for (const auto& [key, code] : kKeys)
    if (const UiItem* item = KeyButton(screen, code); item && item->object->Name() == name)
      return key;
  return std::nullopt;
}

}  // namespace lh::desktop
