/*
 * Plays an opening scene at the level's start unless a stored preference says it has already been
 * played. Start either switches the whole object off or starts EnableCamera, which runs the black
 * sheet, the camera and the hiding of the controls in turn.
 */
#include "characters/starting_cut_scene.h"

#include "platform/ui.h"
#include "ui/preference_keys.h"

namespace lh {

void StartingCutScene::Start() {
  if (!camera || !blackSheet) return;
  camera->SetActive(false);
  blackSheet->SetActive(true);
  if (Engine().preferences->GetInt(prefs::kCutSceneStart, 0) == 0) {
    StartRoutine(EnableCamera(), "EnableCamera");
    return;
  }
  blackSheet->SetActive(false);
  Object().SetActive(false);
}

TimedRoutine StartingCutScene::EnableCamera() {
  Engine().log->Write("1");
  co_await WaitForSecondsRealtime{5};
  Engine().log->Write("2");
  if (!blackSheet || !camera) co_return;
  blackSheet->SetActive(false);
  camera->SetActive(true);
  HideControls();
  co_await WaitForSeconds{12};
  // Stored only after the full twelve seconds, so a scene left midway plays again.
  Engine().preferences->SetInt(prefs::kCutSceneStart, 1);
  if (camera) camera->SetActive(false);
  RestoreControls();
  Object().SetActive(false);
}

void StartingCutScene::HideControls() {
  for (const Ref<SceneObject>& o : hideWhilePlaying)
    if (o) Hide(*o);
}

void StartingCutScene::Hide(SceneObject& o) {
  for (const auto& c : o.Components()) {
    Component* part = c.get();
    const bool drawn = dynamic_cast<Image*>(part) || dynamic_cast<TextLabel*>(part);
    // A part that was already off is not recorded, so RestoreControls leaves it off.
    if (drawn && part->Enabled()) {
      part->SetEnabled(false);
      hidden_.push_back({Ref<SceneObject>(&o), part});
    }
  }
  for (const auto& child : o.Children()) Hide(*child);
}

void StartingCutScene::RestoreControls() {
  for (const Hidden& h : hidden_) {
    if (!h.owner) continue;
    for (const auto& c : h.owner->Components())  // still there: nothing took it off meanwhile
      if (c.get() == h.part) h.part->SetEnabled(true);
  }
  hidden_.clear();
}

}  // namespace lh
