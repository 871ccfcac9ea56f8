// How a level ends and goes on: the win after the last task, the revive offer after a catch,
// the revive itself, and bringing the enemy back after a door-opening task.

#include "ads/ad_network_script.h"
#include "characters/enemy_controller.h"
#include "characters/player_handler.h"
#include "level/game_manager.h"
#include "ui/preference_keys.h"
#include "ui/ui_manager.h"

namespace lh {
void GameManager::Update() {
  // The last of the scene's tasks wins the level (a level has at least one).
  if (!isGameOver && totalTask > 0 && currentTaskNumber == totalTask) {
    isGameOver = true;
    StartRoutine(WaitBeforeCutScene(3), "WaitBeforeCutScene");
  }
}

TimedRoutine GameManager::WaitBeforeCutScene(float time) {
  co_await WaitForSeconds{time};
  if (!playerHandler || !playerHandler->playerHand) co_return;
  playerHandler->playerHand->SetActive(false);
  if (!EndingCutScene) co_return;
  EndingCutScene->SetActive(true);
  UIManager* ui = UIManager::instance();
  if (!ui || !ui->playerControls) co_return;
  ui->playerControls->SetActive(false);
  StartRoutine(LevelWonAfterSomeSeconds(13), "LevelWonAfterSomeSeconds");
}

TimedRoutine GameManager::LevelWonAfterSomeSeconds(float time) {
  co_await WaitForSeconds{time};
  if (UIManager* ui = UIManager::instance()) ui->LevelComplete();
}

TimedRoutine GameManager::WatchVideoAfterSomeSeconds(float time) {
  co_await WaitForSeconds{time};
  UIManager* ui = UIManager::instance();
  if (ui) SetActiveIfSet(ui->watchVideoPanel, true);
}

void GameManager::WatchVideo() {
  AdNetworkScript* ads = AdNetworkScript::instance();
  if (!ads) return;
  ads->ShowVantorRewaredVideoAD();
  // The video may have ended the scene's ad component meanwhile; store only on a live one.
  ads = AdNetworkScript::instance();
  if (!ads) return;
  ads->rewardGive_Delegate = {*this, &GameManager::RetryAgainAfterWatchedVideo};
  ads->vantorVideo_FailToLoad_Delegate = {*this, &GameManager::VantorVideoFailToLoad};
}

void GameManager::VantorVideoFailToLoad() {
  UIManager* ui = UIManager::instance();
  if (!ui || !ui->watchVideoPanel) return;
  ui->watchVideoPanel->SetActive(false);
  if (!ui->timeOverPanel) return;
  ui->timeOverPanel->SetActive(false);
  SetActiveIfSet(ui->noAdsAvailablePanel, true);
}

void GameManager::RetryAgainAfterWatchedVideo() {
  isGameOver = false;
  UIManager* ui = UIManager::instance();
  if (!ui || !ui->playerControls) return;
  ui->playerControls->SetActive(true);
  if (SceneObject* first = ui->playerControls->Child(0)) first->SetActive(true);
  if (!ui->timeOverPanel || !ui->failDialogue || !ui->watchVideoPanel) return;
  ui->timeOverPanel->SetActive(false);
  ui->failDialogue->SetActive(false);
  ui->watchVideoPanel->SetActive(false);
  if (!ui->bloodImage) return;
  ui->bloodImage->SetEnabled(false);
  if (!playerHandler) return;
  SceneObject& player = playerHandler->Object();
  player.SetTag("Player");
  const int child = currentTaskNumber <= 2 ? 0 : currentTaskNumber <= 6 ? 1 : 2;
  SceneObject* point = playerSpawnPoint ? playerSpawnPoint->Child(child) : nullptr;
  if (!point) return;
  player.SetPosition(point->Position());
  player.SetRotation(point->Rotation());
  if (!playerHandler->_rigidBody) return;
  playerHandler->_rigidBody->SetKinematic(false);
  EnemyController* enemyController = EnemyController::instance();
  if (!enemyController) return;
  enemyController->isPlayerDetected = false;
  // The revived player gets a few seconds to get away before the enemy can catch them again.
  enemyController->GiveGraceAfterRevive();
  enemyController->SetDestinationAtStart();
}

// Once the level is over (won, or the player caught) the enemy stays as the ending left it.
void GameManager::EnableEnemyAfterSomeTask() {
  if (Engine().preferences->GetInt(prefs::kGhost, 0) != 0 || isGameOver) return;
  StartRoutine(EnableEnemy(), "EnableEnemy");
}

void GameManager::HoldEnemyForTask() {
  StopRoutines("EnableEnemy");
  if (enemy) enemy->SetActive(false);
}

TimedRoutine GameManager::EnableEnemy() {
  co_await WaitForSeconds{5};
  if (!enemy || isGameOver) co_return;
  enemy->SetActive(true);
  if (EnemyController* e = EnemyController::instance()) e->GoIdle();
}

}  // namespace lh
