#include "puzzle/perfom_tasks.h"

#include "level/game_manager.h"
#include "level/interactable_objects.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "puzzle/door_controller.h"
#include "ui/ui_manager.h"

namespace lh {
namespace {

bool DisableCollision(SceneObject& o) {
  auto* collider = o.GetComponent<Collider>();
  if (!collider) return false;
  collider->SetEnabled(false);
  return true;
}

bool Drop(SceneObject& o) {
  auto* body = o.GetComponent<Rigidbody>();
  if (!body) return false;
  body->SetKinematic(false);
  return true;
}

// Plays one of the level controller's sources from where the task happens (`at`, when given), so
// that it is heard, and captioned, from there.
bool PlaySound(Ref<AudioSource> GameManager::*source, const SceneObject* at = nullptr) {
  GameManager* game = GameManager::instance();
  if (!game || !(game->*source)) return false;
  if (at) (game->*source)->Object().SetPosition(at->Position());
  (game->*source)->Play();
  return true;
}

}  // namespace

void PerfomTasks::Awake() {
  SingleInstance<PerfomTasks>::Register(*this);
}

bool PerfomTasks::OpenDoor(const Ref<DoorController>& door) {
  if (!door) return false;
  door->isLocked = false;
  // The player's task opens it: whatever the enemy's sight did to the locked door before, it
  // opens with its sound and stays open.
  door->isEnemy = false;
  // A locked doorway is closed to the enemy's paths; unlocked, it is a way through.
  if (auto* gate = door->Object().GetComponentInParent<NavGate>()) gate->SetClosed(false);
  door->DoorOpen();
  return true;
}

bool PerfomTasks::Announce(const Ref<DoorController>& door) {
  UIManager* ui = UIManager::instance();
  if (!ui || !ui->taskCompleteAdAlertPanel) return false;
  if (ui->taskCompleteDoorText && door) ui->taskCompleteDoorText->text = door->openedLine;
  ui->taskCompleteAdAlertPanel->SetActive(true);
  GameManager* game = GameManager::instance();
  if (!game || !game->enemy) return false;
  game->enemy->SetActive(false);
  return true;
}

bool PerfomTasks::ReleaseLock(const Ref<SceneObject>& lock) {
  if (!lock) return false;
  lock->SetLayer(0);
  auto* marker = lock->GetComponent<InteractableObjects>();
  if (!marker) return false;
  lock->RemoveComponent(*marker);
  return Drop(*lock);
}

bool PerfomTasks::PlayLocksOpen(const SceneObject* at) {
  return PlaySound(&GameManager::locks_Open_AudioSource, at);
}

void PerfomTasks::CountTask() {
  if (GameManager* game = GameManager::instance()) game->IncrementTaskNumberAndSave();
}

void PerfomTasks::EnableShelfBookSecret() {
  if (!OpenDoor(shelfBookDoorController) || !shelfRealBook || !DisableCollision(*shelfRealBook))
    return;
  SceneObject* gap = shelfRealBook->Child(0);
  SceneObject* book = shelfRealBook->Child(1);
  if (!gap || !book) return;
  gap->SetActive(false);
  book->SetActive(true);
  CountTask();
  Announce(shelfBookDoorController);
}

void PerfomTasks::OpenKeyPadDoor() {
  if (!OpenDoor(keyPadDoorController) || !keyPadGameObject ||
      !DisableCollision(*keyPadGameObject) || !PlayLocksOpen(keyPadGameObject.get()))
    return;
  CountTask();
  Announce(keyPadDoorController);
}

void PerfomTasks::OpenRedKeyDoor() {
  if (!OpenDoor(redLockDoorController) || !ReleaseLock(redLock) || !PlayLocksOpen(redLock.get()))
    return;
  CountTask();
  Announce(redLockDoorController);
}

void PerfomTasks::UpperLock(const Ref<SceneObject>& lock) {
  if (!ReleaseLock(lock)) return;
  ++upperBigDoorLocksNumbers;
  if (!PlayLocksOpen(lock.get())) return;
  CountTask();
  CheckUpperBigDoorTotalLocks();
}

void PerfomTasks::GoldenKeyLockOpen() {
  UpperLock(goldenLock);
}
void PerfomTasks::SilverKeyLockOpen() {
  UpperLock(silverLock);
}

void PerfomTasks::WoodenPlankLockOpen() {
  if (!woodenPlankLockParent) return;
  SceneObject& planks = *woodenPlankLockParent;
  planks.SetLayer(0);
  if (!DisableCollision(planks)) return;
  auto* marker = planks.GetComponent<InteractableObjects>();
  if (!marker) return;
  planks.RemoveComponent(*marker);
  for (int i = 0; i < planks.ChildCount(); ++i)
    if (!Drop(*planks.Child(i))) return;
  ++upperBigDoorLocksNumbers;
  if (!PlaySound(&GameManager::planksDrop_AudioSource, &planks)) return;
  CountTask();
  CheckUpperBigDoorTotalLocks();
}

void PerfomTasks::CheckUpperBigDoorTotalLocks() {
  if (upperBigDoorLocksNumbers != 3) return;
  if (OpenDoor(upper_Three_Locks_DoorController)) Announce(upper_Three_Locks_DoorController);
}

void PerfomTasks::LowerLock(const Ref<SceneObject>& lock) {
  if (!ReleaseLock(lock)) return;
  ++downBigDoorLockNumbers;
  if (!PlayLocksOpen(lock.get())) return;
  CountTask();
  CheckDownBigDoorTotalLocks();
}

void PerfomTasks::GreenKeyLockOpen() {
  LowerLock(greenLock);
}
void PerfomTasks::BlueKeyLockOpen() {
  LowerLock(blueLock);
}
void PerfomTasks::ChainLockOpen() {
  LowerLock(chainLock);
}

void PerfomTasks::CheckDownBigDoorTotalLocks() {
  if (downBigDoorLockNumbers != 3) return;
  for (const auto& door : down_Three_Locks_DoorController)
    if (!OpenDoor(door) || !Announce(door)) return;
}

void PerfomTasks::OldKeyLockOpen() {
  if (!ReleaseLock(oldLock)) return;
  ++mainEnterenceDoorLockNumber;
  if (!PlayLocksOpen(oldLock.get())) return;
  CountTask();
  ChecMainEnternceDoorTotalLocks();
}

void PerfomTasks::CutElectricWire() {
  if (!electricParticleSystem) return;
  electricParticleSystem->SetActive(false);
  if (!PlaySound(&GameManager::wireCut_AudioSource, electricParticleSystem.get()) ||
      !electricWire || !Drop(*electricWire))
    return;
  ++mainEnterenceDoorLockNumber;
  CountTask();
  ChecMainEnternceDoorTotalLocks();
}

void PerfomTasks::ChecMainEnternceDoorTotalLocks() {
  if (mainEnterenceDoorLockNumber != 2) return;
  for (const auto& door : mainEnternceDoor_Two_Locks_DoorController)
    if (!OpenDoor(door) || !Announce(door)) return;
}

}  // namespace lh
