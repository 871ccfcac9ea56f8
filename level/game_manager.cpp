/*
 * Sets the level up as the component awakes and then runs its timed parts as routines: the music,
 * the tips panel and the ghost-mode ad panel. Setup stops the clock first and starts it again at
 * its very end, so a missing reference on the way leaves the scale at 0 until ObjectiveOKButton or
 * ShowInterstitial sets it to 1. The stored ghost preference picks the mode, 0 for the enemy and 1
 * for ghost. The routines look UIManager up again after a wait, because the scene may have changed
 * meanwhile.
 */
#include "level/game_manager.h"

#include "ads/ad_network_script.h"
#include "characters/enemy_controller.h"
#include "characters/player_handler.h"
#include "ui/preference_keys.h"
#include "ui/ui_manager.h"

namespace lh {

void GameManager::Awake() {
  Singleton();
  Initialized();
}

bool GameManager::Singleton() {
  return SingleInstance<GameManager>::Register(*this);
}

void GameManager::Initialized() {
  Engine().clock->SetTimeScale(0);
  PreferenceStore& store = *Engine().preferences;
  // Must come before the ghost preference is read below: the 0 written here makes a level with
  // isTemp set open in enemy mode.
  if (isTemp) store.SetInt(prefs::kGhost, 0);

  if (!playerHandler || !playerSpawnPoint) return;
  SceneObject* playerStart = playerSpawnPoint->Child(0);
  if (!playerStart) return;
  SceneObject& player = playerHandler->Object();
  player.SetPosition(playerStart->Position());
  player.SetRotation(playerStart->Rotation());

  if (!enemy || !enemySpawnPoints) return;
  SceneObject* enemyStart = enemySpawnPoints->Child(0);
  if (!enemyStart) return;
  // The enemy copies a local pose, the player a world one, so the enemy stands on its point only
  // if both parents share the same frame.
  enemy->SetLocalPosition(enemyStart->LocalPosition());
  enemy->SetLocalRotation(enemyStart->LocalRotation());

  const int ghost = store.GetInt(prefs::kGhost, 0);
  if (ghost == 0) {
    enemy->SetActive(true);
    if (!traps) return;
    traps->SetActive(false);
  } else if (ghost == 1) {
    enemy->SetActive(false);
    if (UIManager* ui = UIManager::instance()) {
      if (ui->objectiveText && !ghostObjectiveText.empty())
        ui->objectiveText->text = ghostObjectiveText;
      if (ui->tipText && !ghostTipText.empty()) ui->tipText->text = ghostTipText;
    }
    if (!traps) return;
    traps->SetActive(false);
    UIManager* ui = UIManager::instance();
    if (!ui || !ui->adAlertPanelDescription) return;
    ui->adAlertPanelDescription->SetActive(true);
    StartRoutine(AdCoroutine(), "AdCoroutine");
    StartRoutine(DisableAdAlertDialogue(), "DisableAdAlertDialogue");
  }

  gamePlay_clip_Length.assign(gamePlay_Clip.size(), 0.0f);
  // A null clip gets length 0 rather than being skipped, which keeps both lists on the same
  // indices.
  for (std::size_t i = 0; i < gamePlay_Clip.size(); ++i)
    gamePlay_clip_Length[i] = gamePlay_Clip[i] ? gamePlay_Clip[i]->length : 0.0f;
  StartRoutine(PlayGamePlaySound_Coroutine(), "PlayGamePlaySound_Coroutine");
  Engine().clock->SetTimeScale(1);
}

TimedRoutine GameManager::PlayGamePlaySound_Coroutine() {
  const int count = static_cast<int>(gamePlay_clip_Length.size());
  if (count == 0) co_return;  // no music in this scene
  const int index = Engine().random->Range(0, count);
  const AudioClipRef& clip = gamePlay_Clip[static_cast<std::size_t>(index)];
  if (!gamePlay_AudioSource || !clip) co_return;
  gamePlay_AudioSource->PlayOneShot(clip);
  co_await WaitForSeconds{gamePlay_clip_Length[static_cast<std::size_t>(index)]};
  // The routine starts its successor and ends, so each clip is drawn afresh and may repeat the
  // last one.
  StartRoutine(PlayGamePlaySound_Coroutine(), "PlayGamePlaySound_Coroutine");
}

void GameManager::ObjectiveOKButton() {
  Engine().clock->SetTimeScale(1);
  UIManager* ui = UIManager::instance();
  if (!ui || !ui->objectiveDialogue) return;
  ui->objectiveDialogue->SetActive(false);
  StartLevel();
}

void GameManager::StartLevel() {
  isLevelStarted = true;
  if (EnemyController* e = EnemyController::instance()) e->SetDestinationAtStart();
  StartRoutine(Enable_Tips_Panel(), "Enable_Tips_Panel");
}

TimedRoutine GameManager::Enable_Tips_Panel() {
  co_await WaitForSeconds{1.5f};
  UIManager* ui = UIManager::instance();
  if (!ui || !ui->tipsPanel) co_return;
  ui->tipsPanel->SetActive(true);
  co_await WaitForSeconds{5};
  ui = UIManager::instance();
  if (!ui || !ui->tipsPanel) co_return;
  ui->tipsPanel->SetActive(false);
}

TimedRoutine GameManager::AdCoroutine() {
  co_await WaitForSeconds{adTime_GhostMode};
  UIManager* ui = UIManager::instance();
  if (ui && ui->adPanel) ui->adPanel->SetActive(true);
}

TimedRoutine GameManager::DisableAdAlertDialogue() {
  // The note's six seconds count from when it can be read: the objective dialogue, up when the
  // level opens, hides it until its OK.
  for (UIManager* up = UIManager::instance();
       up && up->objectiveDialogue && up->objectiveDialogue->ActiveInHierarchy();
       up = UIManager::instance())
    co_await NextFrame{};
  // Real time, unlike the scaled waits above, so a stopped clock does not hold the note on screen.
  co_await WaitForSecondsRealtime{6};
  UIManager* ui = UIManager::instance();
  if (ui && ui->adAlertPanelDescription) ui->adAlertPanelDescription->SetActive(false);
}

void GameManager::ShowGhostModeAd() {
  UIManager* ui = UIManager::instance();
  if (!ui || !ui->adPanel) return;
  ui->adPanel->SetActive(false);
  ShowInterstitial();
  // Starts the next round: with adTime_GhostMode at 90, the panel returns 90 seconds after this
  // press.
  StartRoutine(AdCoroutine(), "AdCoroutine");
}

void GameManager::ShowInterstitial() {
  if (AdNetworkScript* ads = AdNetworkScript::instance()) ads->ShowInterstitialFacebook();
  Engine().clock->SetTimeScale(1);
}

}  // namespace lh
