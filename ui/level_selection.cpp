/*
 * Opens as many level buttons as the stored count allows and hands a chosen level to the menu
 * controller. Start locks the buttons first and then unlocks from the front of the list, so what
 * is open depends on the store alone. A choice is stored before the menu controller is asked to
 * load gameplay.
 */
#include "ui/level_selection.h"

#include <string>

#include "ads/ad_network_script.h"
#include "ui/preference_keys.h"
#include "ui/shared_content_handler.h"

namespace lh {

void LevelSelection::Start() {
  if (!SingleInstance<LevelSelection>::Register(*this)) return;
  Initialization();
}

void LevelSelection::Initialization() {
  PreferenceStore& store = *Engine().preferences;
  // Runs once per store: the first start opens one level, and later starts keep the count that
  // wins have raised.
  if (store.GetInt(prefs::kOnce, 0) == 0) {
    store.SetInt(prefs::kTotalUnlockedLevels, 1);
    store.SetInt(prefs::kOnce, 1);
  }
  for (const Ref<Button>& button : levels_BTN) {
    if (!button) return;
    button->SetEnabled(false);
    SceneObject* lock = button->Object().Child(0);
    if (!lock) return;
    lock->SetActive(true);
  }
  const int unlocked = store.GetInt(prefs::kTotalUnlockedLevels, 0);
  Engine().log->Write("TotalUnlockedLevels: " + std::to_string(unlocked));
  // A count of 3 opens indexes 0 to 2. Wins can raise the count past the list's length, so the
  // loop is bounded by both.
  for (int i = 0; i < unlocked && i < static_cast<int>(levels_BTN.size()); ++i) {
    Button* button = levels_BTN[static_cast<std::size_t>(i)].get();
    if (!button) return;
    button->SetEnabled(true);
    SceneObject* lock = button->Object().Child(0);
    if (!lock) return;
    lock->SetActive(false);
  }
}

void LevelSelection::Level_Selected(int levelNum) {
  if (AdNetworkScript* ads = AdNetworkScript::instance()) ads->ShowInterstitialFacebook();
  Engine().preferences->SetInt(prefs::kSelectedLevelNumber, levelNum);
  if (SharedContentHandler* menu = SharedContentHandler::instance())
    menu->Go_To_GamePlay_From_LevelSelection();
}

void LevelSelection::LockedLevel() {
  if (lockedLine) lockedLine->text = lockedText;
  if (lockedSound) lockedSound->Play();
}

void LevelSelection::Back() {
  if (SharedContentHandler* menu = SharedContentHandler::instance())
    menu->Go_To_MainMenu_From_LevelSelection();
}

}  // namespace lh
