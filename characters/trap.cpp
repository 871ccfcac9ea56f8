#include "characters/trap.h"

#include "characters/enemy_controller.h"
#include "level/game_manager.h"
#include "ui/ui_manager.h"

namespace lh {

void Trap::OnTriggerEnter(SceneObject& other) {
  if (!other.CompareTag("Player")) return;
  Engine().log->Write("Player");
  GameManager* game = GameManager::instance();
  if (!game || !game->trap_AudioSource) return;
  game->trap_AudioSource->Object().SetPosition(Object().Position());  // heard from the trap
  game->trap_AudioSource->Play();
  UIManager* ui = UIManager::instance();
  if (!ui || !ui->playerControls) return;
  SceneObject* first = ui->playerControls->Child(0);
  if (!first) return;
  first->SetActive(false);
  if (EnemyController* enemy = EnemyController::instance()) enemy->GoToPlayerCustom(Object(), true);
  Object().SetActive(false);
}

}  // namespace lh
