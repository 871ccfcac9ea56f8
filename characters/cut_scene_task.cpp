/*
 * Each pose sets its own animator flag and clears none; sitting and yelling also switch off the
 * gameplay music, which nothing here restores.
 */
#include "characters/cut_scene_task.h"

#include "level/game_manager.h"

namespace lh {
namespace {

void SilenceMusic() {
  GameManager* game = GameManager::instance();
  if (game && game->gamePlay_AudioSource) game->gamePlay_AudioSource->SetEnabled(false);
}

}  // namespace

// A controller on the same object replaces any assigned animator; without one, the assigned
// reference stays.
void CutSceneTask::Awake() {
  if (auto* own = GetComponent<AnimationController>()) animator = own;
}

void CutSceneTask::MakeEnemySit() {
  if (animator) animator->SetBool("Sit", true);
  SilenceMusic();
}

void CutSceneTask::EnemyCrying() {
  if (animator) animator->SetBool("Cry", true);
}

void CutSceneTask::EnemyYelling() {
  if (animator) animator->SetBool("Yelling", true);
  SilenceMusic();
}

void CutSceneTask::PlaySitCryingSound() {}

}  // namespace lh
