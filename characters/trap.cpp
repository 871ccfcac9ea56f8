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
  // The trap switches itself off now, which would end a routine of its own: the level controller
  // keeps the time.
  game->StartRoutine(LetGo(holdTime, first, &Object()), "Trap.LetGo");
  Object().SetActive(false);
}

TimedRoutine Trap::LetGo(float seconds, Ref<SceneObject> control, Ref<SceneObject> trap) const {
  co_await WaitForSeconds{seconds};
  // Caught meanwhile, the revive gives the control back with the rest; shown under hidden
  // controls, it changes nothing on screen.
  if (control) control->SetActive(true);
  // An enemy still on its way is no longer coming for a player caught at the spot: it walks on
  // to where the trap sprang, as to a noise.
  if (EnemyController* enemy = EnemyController::instance(); enemy && trap)
    enemy->CallOffChaseOf(*trap);
}

}  // namespace lh
