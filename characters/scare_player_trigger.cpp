/*
 * Springs the scare once: the player's entry shows the figure, plays the first sound and starts a
 * routine that times the rest and finally switches the trigger's own object off.
 */
#include "characters/scare_player_trigger.h"

namespace lh {

void ScarePlayerTrigger::Awake() {
  audioSource = GetComponent<AudioSource>();
}

void ScarePlayerTrigger::OnTriggerEnter(SceneObject& other) {
  if (!other.CompareTag("Player") || once) return;
  if (!enemyScary) return;
  enemyScary->SetActive(true);
  if (!audioSource) return;
  if (enemyScary->Name() == "zombie2") audioSource->pitch = 3;
  if (audioClips.empty()) return;  // a scare needs its first sound
  audioSource->PlayOneShot(audioClips[0]);
  StartRoutine(Disable(), "Disable");
  // Set only here, so an entry that returned early does not use up the scare.
  once = true;
}

TimedRoutine ScarePlayerTrigger::Disable() {
  co_await WaitForSeconds{2.5f};
  if (audioSource) {
    audioSource->pitch = 1;
    if (audioClips.size() >= 2) audioSource->PlayOneShot(audioClips[1]);
  }
  co_await WaitForSeconds{2.5f};
  if (audioSource && audioClips.size() >= 3) audioSource->PlayOneShot(audioClips[2]);
  if (enemyScary) enemyScary->SetActive(false);
  co_await WaitForSeconds{5};
  Object().SetActive(false);
}

}  // namespace lh
