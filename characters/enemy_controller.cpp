#include "characters/enemy_controller.h"

namespace lh {

// Registered at creation, so that the level controller (listed after the enemy in the scene)
// finds it from its own start-up on.
void EnemyController::Awake() { SingleInstance<EnemyController>::Register(*this); }

// The patrol, the sight and the chase arrive with the enemy's navigation; until then the enemy
// stands where the level placed it.
void EnemyController::SetDestinationAtStart() {}
void EnemyController::GoIdle() {}

}  // namespace lh
