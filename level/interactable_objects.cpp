#include "level/interactable_objects.h"

#include "puzzle/door_controller.h"
#include "ui/ui_manager.h"

namespace lh {

void InteractableObjects::Awake() {
  if (auto* door = GetComponent<DoorController>()) doorController = door;
}

void InteractableObjects::ShowHint() {
  if (hint.empty()) return;
  if (doorController && !doorController->isLocked) return;
  UIManager* ui = UIManager::instance();
  if (ui && ui->hintText) ui->hintText->text = hint;
}

}  // namespace lh
