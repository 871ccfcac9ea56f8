/*
 * Runs the in-game dialogues, records a win in the store and starts the scene loads. A level's end
 * closes the task notice, hides the controls, opens the won or fail dialogue and replaces the
 * gameplay sound with the ending's. Home, Restart and Next show the loading panel and share the
 * Wait routine. Pausing works through the clock's time scale, which also holds back the fader's
 * timed step.
 */
#include "ui/ui_manager.h"

#include "ads/ad_network_script.h"
#include "level/game_manager.h"
#include "platform/audio.h"
#include "platform/math.h"
#include "ui/preference_keys.h"

namespace lh {
namespace {

void RequestInterstitial() {
  if (AdNetworkScript* ads = AdNetworkScript::instance()) ads->ShowInterstitialFacebook();
}

}  // namespace

// Registered at creation (the manager is listed before the level controller), so the level
// controller's own start-up can already show its panels.
void UIManager::Awake() {
  SingleInstance<UIManager>::Register(*this);
}

// The notice that a door opened belongs to play: the end of the level (won or caught) takes it
// away, unanswered, so that its Continue cannot wake the enemy behind the ending.
void UIManager::CloseTaskNotice() {
  if (taskCompleteAdAlertPanel && taskCompleteAdAlertPanel->ActiveSelf())
    taskCompleteAdAlertPanel->SetActive(false);
}

void UIManager::LevelComplete() {
  CloseTaskNotice();
  RequestInterstitial();
  PreferenceStore& store = *Engine().preferences;
  const int level = store.GetInt(prefs::kSelectedLevelNumber, 0);
  // Each win counts, replays included: winning level 2 with 8 unlocked stores 9. The level list
  // stops at its last button, so a larger count opens nothing more.
  if (level <= 6)
    store.SetInt(prefs::kTotalUnlockedLevels,
                 SaturatingAdd(store.GetInt(prefs::kTotalUnlockedLevels, 0), 1));
  if (level == 7) {
    if (!nextButton) return;
    nextButton->interactable = false;
  }
  // The new count is already stored here, so a missing panel or sound further down does not lose
  // the win.
  if (!playerControls) return;
  playerControls->SetActive(false);
  if (!wonDialogue) return;
  wonDialogue->SetActive(true);
  GameManager* game = GameManager::instance();
  if (!game || !game->gamePlay_AudioSource) return;
  game->gamePlay_AudioSource->Stop();
  if (!game->complete_AudioSource) return;
  game->complete_AudioSource->Play();
}

void UIManager::LevelFail() {
  CloseTaskNotice();
  if (!playerControls) return;
  playerControls->SetActive(false);
  if (!failDialogue) return;
  failDialogue->SetActive(true);
  GameManager* game = GameManager::instance();
  if (!game || !game->gamePlay_AudioSource) return;
  game->gamePlay_AudioSource->Stop();
  if (!game->fail_AudioSource) return;
  game->fail_AudioSource->Play();
  if (!bloodImage) return;
  bloodImage->SetEnabled(false);
}

void UIManager::Pause() {
  RequestInterstitial();
  // Scale 0 stops waits in game seconds, such as the fader's, while routines that wait for the
  // next frame go on.
  Engine().clock->SetTimeScale(0);
  if (pauseDialogue) pauseDialogue->SetActive(true);
}

void UIManager::Resume() {
  // Sets normal speed whatever the scale was, so it also works without a Pause before it.
  Engine().clock->SetTimeScale(1);
  if (pauseDialogue) pauseDialogue->SetActive(false);
}

void UIManager::Home() {
  RequestInterstitial();
  if (!loading) return;
  loading->SetActive(true);
  // The time scale is left as it is; the menu controller sets it to 1 when it starts.
  StartRoutine(Wait("MainMenu"), "Wait");
}

void UIManager::Restart() {
  if (!loading) return;
  loading->SetActive(true);
  StartRoutine(Wait("GamePlay"), "Wait");
}

void UIManager::Next() {
  PreferenceStore& store = *Engine().preferences;
  // Stored before the load begins, so the new scene finds the raised number: 3 becomes 4, and
  // INT_MAX stays.
  store.SetInt(prefs::kSelectedLevelNumber,
               SaturatingAdd(store.GetInt(prefs::kSelectedLevelNumber, 0), 1));
  if (!loading) return;
  loading->SetActive(true);
  StartRoutine(Wait("GamePlay"), "Wait");
}

void UIManager::WatchVideoCancelButton() {
  RequestInterstitial();
  if (!timeOverPanel) return;
  timeOverPanel->SetActive(false);
  if (!watchVideoPanel) return;
  watchVideoPanel->SetActive(false);
  // Comes last, once both panels are closed. It requests no interstitial, so declining the video
  // asks for just one.
  LevelFail();
}

void UIManager::ShowNoAdsAvailable_Panel() {
  if (noAdsAvailablePanel) noAdsAvailablePanel->SetActive(true);
}

void UIManager::FaderControl() {
  if (!fader) return;
  fader->SetActive(true);
  // Held as a Ref because the routine outlives this call: the animator may be gone when the wait
  // ends, and FaderOut tests it again.
  Ref<AnimationController> animator(fader->GetComponent<AnimationController>());
  if (!animator) return;
  animator->SetBool("Out", true);
  StartRoutine(FaderOut(animator), "FaderOut");
}

TimedRoutine UIManager::FaderOut(Ref<AnimationController> animator) {
  co_await WaitForSeconds{1.5f};
  if (animator) animator->SetBool("Out", false);
}

TimedRoutine UIManager::Wait(std::string name) {
  // An invalid handle skips the loop and takes the loading panel down, as a failed load does.
  const SceneLoad load = Engine().scenes->LoadSceneAsync(name);
  while (load.IsValid() && !load.IsDone()) co_await NextFrame{};
  // A scene that does not load leaves the player on the dialogue they pressed it from.
  if (load.IsValid() && !load.Failed()) co_return;
  if (loading) loading->SetActive(false);
}

// Besides LevelComplete and LevelFail, the game-over flag closes the notice too, checked each
// frame so that one opened after the end goes as well.
void UIManager::Update() {
  if (const GameManager* game = GameManager::instance(); game && game->isGameOver)
    CloseTaskNotice();
  if (!captions) return;
  // Rebuilt each frame with breaks only between captions: two give "A\nB". With none it stays
  // empty, which clears the label.
  std::string lines;
  if (const Audio* audio = Engine().audio)
    for (const Caption& c : audio->Captions()) lines += (lines.empty() ? "" : "\n") + c.Line();
  // The label is written only when the text differs, so unchanged captions cost a comparison.
  if (captions->text != lines) captions->text = lines;
}

}  // namespace lh
