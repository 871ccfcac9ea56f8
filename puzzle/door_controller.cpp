#include "puzzle/door_controller.h"

#include "level/game_manager.h"
#include "platform/physics.h"

namespace lh {
namespace {

// Moves a sound source to the door and plays it, unless the enemy is the one acting. It sounds
// from the middle of the leaf (its collider's centre), where a player looks, not from the hinge
// at the floor: a door shut at arm's length is heard ahead, not below.
void PlayAt(const Ref<AudioSource>& source, const SceneObject& door, bool silent) {
  if (!source) return;
  const auto* leaf = door.GetComponent<BoxCollider>();
  source->Object().SetPosition(leaf ? door.Position() + door.Rotation() * leaf->center
                                    : door.Position());
  if (!silent) source->Play();
}

}  // namespace

void DoorController::Awake() {
  if (!animator)
    if (auto* own = GetComponent<AnimationController>()) animator = own;
}

void DoorController::Update() {
  if (!animator) return;
  // The leaf's body holds short of its animated pose where it would press someone into a wall;
  // the swing waits for it, so that the leaf goes on from where it stopped.
  const auto* leaf = animator->Object().GetComponent<Rigidbody>();
  const bool blocked = leaf && leaf->IsBlocked();
  if (blocked == held_) return;
  held_ = blocked;
  if (held_) {
    heldSpeed_ = animator->speed;
    animator->speed = 0;
  } else {
    animator->speed = heldSpeed_;
  }
}

void DoorController::DoorOpen() {
  if (isLocked) {
    GameManager* game = GameManager::instance();
    if (!isEnemy && game) PlayAt(game->doorLocked_AudioSource, Object(), false);
    return;
  }
  if (!animator) return;
  if (!animator->GetBool("Open") && !animator->IsInTransition(0)) {
    if (GameManager* game = GameManager::instance()) {
      if (Object().CompareTag("Door"))
        PlayAt(game->doorOpen_AudioSource, Object(), isEnemy);
      else if (Object().CompareTag("Drawer"))
        PlayAt(game->drawerOpen_AudioSource, Object(), isEnemy);
    }
    animator->SetBool("Open", true);
  }
  isOpen = true;
  if (isEnemy) StartRoutine(CloseDoorAfterSomeSeconds(), "CloseDoorAfterSomeSeconds");
}

void DoorController::DoorClose() {
  if (!animator) return;
  if (animator->GetBool("Open") && !animator->IsInTransition(0)) {
    if (GameManager* game = GameManager::instance()) {
      if (Object().CompareTag("Door"))
        PlayAt(game->doorOpen_AudioSource, Object(), isEnemy);
      else if (Object().CompareTag("Drawer"))
        PlayAt(game->drawerClose_AudioSource, Object(), isEnemy);
    }
    animator->SetBool("Open", false);
    StartRoutine(CloseSoundSync(), "CloseSoundSync");
  }
  isOpen = false;
}

TimedRoutine DoorController::CloseSoundSync() {
  co_await WaitForSeconds{0.95f};
  GameManager* game = GameManager::instance();
  if (Object().CompareTag("Door") && game && !isEnemy)
    PlayAt(game->doorClose_AudioSource, Object(), false);
}

TimedRoutine DoorController::CloseDoorAfterSomeSeconds() {
  co_await WaitForSeconds{10};
  DoorClose();
}

}  // namespace lh
