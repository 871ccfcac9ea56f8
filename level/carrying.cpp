// The level controller's pick-up and drop buttons: moving an item between the world and the hand.

#include "characters/enemy_controller.h"
#include "characters/player_handler.h"
#include "level/drop_point.h"
#include "level/game_manager.h"
#include "level/interactable_objects.h"
#include "platform/physics.h"
#include "ui/ui_manager.h"

namespace lh {

void GameManager::PickUp_InteractableObjects() {
  if (pickUp_Drop_AudioSource) pickUp_Drop_AudioSource->Play();
  // The buttons swap only after a successful pick-up; otherwise both stay as they were, though the
  // sound has played.
  if (!PickUpObjects()) return;
  UIManager* ui = UIManager::instance();
  if (!ui) return;
  if (ui->pickUpHand_BTN) ui->pickUpHand_BTN->SetActive(false);
  if (ui->dropHand_BTN) ui->dropHand_BTN->SetActive(true);
}

// Expects `currentObjectInHand` to name the item already; neither this nor DropObjects assigns it.
bool GameManager::PickUpObjects() {
  if (!playerHandler) return false;
  PlayerHandler& player = *playerHandler;
  player.haveItem = true;
  if (!player.currentObjectInHand) return false;
  SceneObject& item = *player.currentObjectInHand;
  auto* marker = item.GetComponent<InteractableObjects>();
  currentInteractableObjects = marker;
  if (!marker) return false;
  const int kind = static_cast<int>(marker->objectType);
  // The kind number selects the flag and the hand model: a RedKey, 15, sets has_RedKey and shows
  // gb_RedKey. With a null flag the model is not touched either.
  if (bool* flag = player.CarryFlag(kind)) {
    *flag = true;
    if (Ref<SceneObject>* model = player.HandModel(kind); model && *model)
      (*model)->SetActive(true);
  }
  DropGuard::Taken(item);
  // The world object is hidden, not destroyed, so DropObjects can place the same object again.
  item.SetActive(false);
  if (player.playerHand) player.playerHand->SetActive(true);
  return true;
}

void GameManager::Drop_InteractableObjects() {
  if (pickUp_Drop_AudioSource) pickUp_Drop_AudioSource->Play();
  UIManager* ui = UIManager::instance();
  if (ui && ui->dropHand_BTN) ui->dropHand_BTN->SetActive(false);
  DropObjects();
}

// The reverse of PickUpObjects. The marker and the drop position are checked before the item
// moves, so a drop without either leaves it hidden where it was.
bool GameManager::DropObjects() {
  if (!playerHandler) return false;
  PlayerHandler& player = *playerHandler;
  player.haveItem = false;
  if (!player.currentObjectInHand) return false;
  SceneObject& item = *player.currentObjectInHand;
  auto* marker = item.GetComponent<InteractableObjects>();
  currentInteractableObjects = marker;
  if (!marker || !player.dropPosition) return false;
  // From the eye toward the point ahead, stopping short of whatever stands in the way: the item
  // stays on the player's side of a wall, a door or a cupboard they face.
  const Vec3 ahead = player.dropPosition->Position();
  // Without a camera the sweep starts at the player object's own position.
  const Vec3 eye =
      player.playerCamera ? player.playerCamera->Position() : player.Object().Position();
  // The item's radius goes into the sweep so that its size counts, not just its centre. Without
  // physics nothing can be swept, and the item lands at the point ahead.
  item.SetPosition(
      Engine().physics ? SweptDropPoint(*Engine().physics, eye, ahead, ItemRadius(item)) : ahead);
  // Shown only once it is placed, so it never appears at the spot where it was picked up.
  item.SetActive(true);
  // A kinematic body ignores gravity and would hang in the air where it was dropped.
  if (auto* body = item.GetComponent<Rigidbody>(); body && body->IsKinematic())
    body->SetKinematic(false);
  const int kind = static_cast<int>(marker->objectType);
  if (bool* flag = player.CarryFlag(kind)) {
    *flag = false;
    if (Ref<SceneObject>* model = player.HandModel(kind); model && *model)
      (*model)->SetActive(false);
  }
  // Passes the player's object, not the item, to the enemy.
  if (EnemyController* e = EnemyController::instance())
    e->SetDestinationAfter_Drop(player.Object());
  if (UIManager* ui = UIManager::instance(); ui && ui->pickUpHand_BTN)
    ui->pickUpHand_BTN->SetActive(false);
  if (player.playerHand) player.playerHand->SetActive(false);
  return true;
}

}  // namespace lh
