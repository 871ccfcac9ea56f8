#include "characters/starting_cut_scene.h"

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
  co_await WaitForSeconds{12};
  Engine().preferences->SetInt(prefs::kCutSceneStart, 1);
  if (camera) camera->SetActive(false);
  Object().SetActive(false);
}

}  // namespace lh
