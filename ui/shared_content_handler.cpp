/*
 * Switches the menu's panels, keeps the cash label in step with the store and loads the gameplay
 * scene. The other menu components reach it through the instance that Start registers. A level
 * choice swaps the level list for the loading panel and starts Wait, which follows the load frame
 * by frame and swaps the panels back if it fails.
 */
#include "ui/shared_content_handler.h"

#include <string>

#include "ads/ad_network_script.h"
#include "platform/input.h"
#include "platform/math.h"
#include "ui/preference_keys.h"

namespace lh {

// Deleting the keys also removes kOnce, so a level list that starts afterwards sets its count to 1
// again.
void SharedContentHandler::Awake() {
  // The clear-everything switch: before anything of the menu reads the store.
  if (deletePreferences) Engine().preferences->DeleteAll();
}

void SharedContentHandler::Start() {
  if (!SingleInstance<SharedContentHandler>::Register(*this)) return;
  // Leaving a paused game through Home keeps the time scale at 0; this sets game time running
  // again in the menu.
  Engine().clock->SetTimeScale(1);
  if (playerCash)
    playerCash->text = std::to_string(Engine().preferences->GetInt(prefs::kPlayerCash, 0));
}

void SharedContentHandler::Update() {
  // Repeated each frame, so a cursor lock set elsewhere lasts only until this component's next
  // update.
  if (Input* input = Engine().input) input->SetCursorLockState(CursorLock::kNone);
}

void SharedContentHandler::PlayClick() {
  if (buttonAudioSource) buttonAudioSource->Play();
}

void SharedContentHandler::Go_To_LevelSelection_From_MainMenu() {
  if (!mainMenu_Panel) return;
  mainMenu_Panel->SetActive(false);
  if (!levelSelection_Panel) return;
  levelSelection_Panel->SetActive(true);
  PlayClick();
}

void SharedContentHandler::Go_To_MainMenu_From_LevelSelection() {
  if (!mainMenu_Panel) return;
  mainMenu_Panel->SetActive(true);
  if (!levelSelection_Panel) return;
  levelSelection_Panel->SetActive(false);
  PlayClick();
}

void SharedContentHandler::OpenModeSelectionPanelFromMainMenu() {
  if (!mainMenu_Panel) return;
  mainMenu_Panel->SetActive(false);
  if (modeSelectionPanel) modeSelectionPanel->SetActive(true);
}

void SharedContentHandler::BackToMainMenuFromModeSelection() {
  if (!mainMenu_Panel) return;
  mainMenu_Panel->SetActive(true);
  if (modeSelectionPanel) modeSelectionPanel->SetActive(false);
}

void SharedContentHandler::GhostMode() {
  Engine().preferences->SetInt(prefs::kGhost, 1);
}

void SharedContentHandler::EnemyMode() {
  Engine().preferences->SetInt(prefs::kGhost, 0);
}

void SharedContentHandler::Go_To_GamePlay_From_LevelSelection() {
  if (AdNetworkScript* ads = AdNetworkScript::instance()) ads->ShowInterstitialFacebook();
  if (!levelSelection_Panel) return;
  levelSelection_Panel->SetActive(false);
  if (!loadingPanel) return;
  loadingPanel->SetActive(true);
  if (!buttonAudioSource) return;
  buttonAudioSource->Play();
  // Reached only with the level list, the loading panel and the click source all present, since
  // the guards above return early.
  StartRoutine(Wait(), "Wait");
}

TimedRoutine SharedContentHandler::Wait() {
  // An invalid handle skips the waiting loop and ends like a failed load, with the level list
  // shown again.
  const SceneLoad load = Engine().scenes->LoadSceneAsync("GamePlay");
  while (load.IsValid() && !load.IsDone()) co_await NextFrame{};
  // A level that does not load leaves the player where they chose it (the runtime's notice
  // says why), not on the loading panel.
  if (load.IsValid() && !load.Failed()) co_return;
  if (loadingPanel) loadingPanel->SetActive(false);
  if (levelSelection_Panel) levelSelection_Panel->SetActive(true);
}

void SharedContentHandler::Rewarded_Video_Show() {
  // On Android this button credits nothing; there the credit can come through RewardedVideoCash.
  if (Engine().application->IsAndroid()) return;
  CreditCash();
}

void SharedContentHandler::RewardedVideoCash(const void* /*sender*/, const void* /*args*/) {
  CreditCash();
}

void SharedContentHandler::CreditCash() {
  PreferenceStore& store = *Engine().preferences;
  // The sum stops at the integer limit instead of wrapping. With 50 stored and a reward of 100,
  // the store holds 150, and the label is then filled from the store.
  store.SetInt(prefs::kPlayerCash,
               SaturatingAdd(store.GetInt(prefs::kPlayerCash, 0), rewarded_Video_Cash));
  if (playerCash) playerCash->text = std::to_string(store.GetInt(prefs::kPlayerCash, 0));
}

}  // namespace lh
