#include "engine/desktop/key_buttons.h"

#include <algorithm>
#include <iterator>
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

const UiItem* ItemOf(const UiLayout& layout, const SceneObject* object) {
  if (!object) return nullptr;
  for (const UiItem& item : layout.Items())
    if (item.object == object) return &item;
  return nullptr;
}

}  // namespace

const UiItem* KeyButton(WindowScreen& screen, SDL_Keycode key) {
  const Scene* scene = screen.Game().ActiveScene();
  if (!scene) return nullptr;
  const auto bound = std::find_if(std::begin(kBound), std::end(kBound),
                                  [&](const auto& k) { return k.first == key; });
  if (bound == std::end(kBound)) return nullptr;
  const UiLayout& layout = screen.Layout();
  for (const Component* c : scene->CreatedComponents()) {
    const auto* binding = dynamic_cast<const KeyBinding*>(c);
    if (!binding || binding->key != bound->second || !binding->IsActiveAndEnabled()) continue;
    for (const Ref<SceneObject>& button : binding->buttons)
      if (const UiItem* item = ItemOf(layout, button.get());
          item && item->button && layout.ButtonAt(item->rect.Centre()) == item->button)
        return item;  // a key presses only what a finger could
  }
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
