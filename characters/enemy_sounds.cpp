// What a player hears of the enemy: its steps as it walks or runs, a breath as it comes through a
// doorway into a room, and the chase's music while it hunts.

#include "characters/enemy_controller.h"
#include "level/game_manager.h"

namespace lh {

void EnemyController::Sound() {
  const GameManager* game = GameManager::instance();
  const bool struck = game && game->isGameOver;
  if (stepsAudioSource) {
    const bool moving = OnMesh() && !agent->IsStopped() && agent->Velocity().Length() > 0.5f;
    const AudioClipRef& steps = !moving || struck                    ? nullptr
                                : agent->Speed() > agentSpeed + 0.1f ? runSteps
                                                                     : walkSteps;
    AudioSource& source = *stepsAudioSource;
    if (!steps) {
      if (source.IsPlaying()) source.Stop();
    } else if (source.clip != steps || !source.IsPlaying()) {
      // One stride after another: each begins as the last ends, heard from where it is now.
      source.clip = steps;
      source.Play();
    }
  }
  // A breath as it comes through a doorway into a room, and now and then while it stands.
  const double now = Engine().clock->Time();
  const bool breathe = doorways_.TakePassed() || (isIdle && now >= nextBreath_);
  if (breathe && breathAudioSource && !struck) {
    breathAudioSource->Play();
    nextBreath_ = now + idleBreathSeconds;
  }
  const bool hunting = isPlayerDetected && !struck;
  if (chaseMusic && hunting != hunting_) {
    if (hunting)
      chaseMusic->Play();
    else
      chaseMusic->Stop();
  }
  hunting_ = hunting;
}

}  // namespace lh
