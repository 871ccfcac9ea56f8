/*
 * Answers what a player's finger could do with the panels at this moment. Each call lays the
 * active scene out afresh through Lay and keeps nothing, so an answer holds only until the game
 * changes. The pointers returned belong to the scene.
 */
#include "app/panel_hands.h"

#include <algorithm>

#include "engine/desktop/ui_layout.h"
#include "engine/input/input_system.h"
#include "ui/ui_manager.h"

namespace lh::app {
namespace {

// The active scene laid out on the input's screen; false when there is none.
bool Lay(Runtime& runtime, desktop::UiLayout& ui) {
  const Scene* scene = runtime.ActiveScene();
  const InputSystem* input = InputSystem::Of(runtime.Engine());
  if (!scene || !input) return false;
  ui.Build(*scene, input->ScreenWidth(), input->ScreenHeight());
  return true;
}

}  // namespace

void KeepPressable(Runtime& runtime, std::vector<Button*>& buttons) {
  desktop::UiLayout ui;
  // With no layout nothing can be pressed, so the list is emptied.
  if (!Lay(runtime, ui)) return buttons.clear();
  std::vector<Button*> pressable;
  for (const desktop::UiItem* item : ui.Pressable())
    if (item->button) pressable.push_back(item->button);
  // What remains keeps its order, which a caller's seeded pick depends on.
  std::erase_if(buttons, [&](Button* b) {
    return std::find(pressable.begin(), pressable.end(), b) == pressable.end();
  });
}

Button* PanelOverPanel(Runtime& runtime) {
  desktop::UiLayout ui;
  if (!Lay(runtime, ui) || !ui.DialogueUp()) return nullptr;
  // The pause is tried before the settings. A button covered at its centre is passed over, as a
  // finger there would land on something else.
  for (const char* name : {"PauseButton", "SettingsButton"})
    if (const desktop::UiItem* item = ui.Find(name);
        item && item->button && ui.ButtonAt(item->rect.Centre()) == item->button)
      return item->button;
  return nullptr;
}

std::vector<SceneObject*> PanelsPlayBrings(Runtime& runtime) {
  desktop::UiLayout ui;
  const UIManager* manager = UIManager::instance();
  if (!manager || !Lay(runtime, ui) || !ui.DialogueUp()) return {};
  std::vector<SceneObject*> out;
  // ActiveSelf reads the panel's own switch, so one switched on under an inactive parent counts as
  // up and is left out.
  for (const Ref<SceneObject>& p : {manager->taskCompleteAdAlertPanel, manager->adPanel,
                                    manager->watchVideoPanel, manager->tipsPanel})
    if (p && !p->ActiveSelf()) out.push_back(p.get());
  return out;
}

}  // namespace lh::app
