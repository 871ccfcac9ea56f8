/*
 * Lays the scene out as the screen would show it and returns the first breach of the panel rule as
 * a sentence, or an empty string. The drawn items are tested first, against the finger and the
 * pad's focus, and then four keys. Items are compared by address, so the list has to stay a
 * reference into the layout and not become a copy.
 */
#include "app/panel_check.h"

#include <algorithm>

#include "engine/desktop/ui_layout.h"
#include "engine/input/input_system.h"

namespace lh::app {
namespace {

using desktop::UiItem;
using desktop::UiLayout;

std::string Named(const UiItem* item) {
  return item ? "\"" + item->object->Path() + "\"" : std::string("nothing");
}

// A picture as large as the screen that hides what is drawn before it (another of the menu's
// screens, the loading panel, a fader gone dark): nothing under it shows.
bool Covers(const UiItem& item, int width, int height) {
  // On a screen of 1280 by 720, a picture from 0, 0 to 1280, 720 covers; one that begins at x = 1
  // does not.
  return item.image && item.image->color.a * item.fade >= 0.999f && item.rect.x <= 0 &&
         item.rect.y <= 0 && item.rect.x + item.rect.w >= static_cast<float>(width) &&
         item.rect.y + item.rect.h >= static_cast<float>(height);
}

}  // namespace

std::string BrokenPanelRule(const Scene& scene, int width, int height, bool padPlay) {
  UiLayout ui;
  ui.SetPadPlay(padPlay);
  ui.Build(scene, width, height);
  const std::vector<const UiItem*> focusable = ui.Pressable();
  const std::vector<UiItem>& items = ui.Items();
  std::size_t shown = 0;  // what is drawn before the last cover does not show
  // The last cover wins, and with none the walk starts at item 0.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (Covers(items[i], width, height)) shown = i;
  for (std::size_t i = shown; i < items.size(); ++i) {
    const UiItem& item = items[i];
    if (item.dialogue && item.dialogue != ui.TopDialogue())
      return "the dialogue " + Named(&item) + " shows under the one on top";
    if (!(item.button || item.slider) || !item.Drawn()) continue;
    const UiItem* top = ui.TopAt(item.rect.Centre());
    const auto what = [&] { return (item.slider ? "the slider " : "the button ") + Named(&item); };
    if (top != &item) return what() + " shows, but a finger at its centre lands on " + Named(top);
    // A disabled control must still be topmost at its centre, but the focus need not reach it.
    const bool live = item.slider ? item.slider->interactable : item.button->interactable;
    if (live && std::find(focusable.begin(), focusable.end(), &item) == focusable.end())
      return what() + " shows and takes a finger, but the pad's focus cannot reach it";
  }
  for (const KeyBinding::Key key : {KeyBinding::Key::kE, KeyBinding::Key::kQ,
                                    KeyBinding::Key::kEnter, KeyBinding::Key::kEscape}) {
    const UiItem* pressed = ui.KeyButton(key);
    // A key that names no button now has nothing to break.
    if (!pressed) continue;
    if (ui.TopAt(pressed->rect.Centre()) != pressed)
      return "a key presses " + Named(pressed) + ", which a finger at its centre does not reach";
    if (ui.DialogueUp() && pressed->dialogue != ui.TopDialogue() && !ui.KeptLive(*pressed->object))
      return "a key presses " + Named(pressed) + " under the dialogue on top";
  }
  return {};
}

std::string BrokenPanelRule(Runtime& runtime) {
  const Scene* scene = runtime.ActiveScene();
  const InputSystem* input = InputSystem::Of(runtime.Engine());
  // Without a scene or an input there is nothing to lay out, and the rule counts as held.
  if (!scene || !input) return {};
  return BrokenPanelRule(*scene, input->ScreenWidth(), input->ScreenHeight(), false);
}

}  // namespace lh::app
