// The level controller's perform-task and door buttons, and the task count.

#include <cmath>
#include <string>

#include "characters/player_handler.h"
#include "level/game_manager.h"
#include "level/interactable_objects.h"
#include "platform/text.h"
#include "puzzle/door_controller.h"
#include "puzzle/perfom_tasks.h"
#include "ui/preference_keys.h"
#include "ui/ui_manager.h"

namespace lh {
namespace {

// Ties a target kind to the carried kind it needs and the PerfomTasks method to run. The rows are
// generated from LH_CARRIED_ITEMS, so a new item there gets its row here without further edits.
struct DispatchRow {
  ObjectType target;
  ObjectType item;  // the carried kind whose flag the row needs
  void (PerfomTasks::*task)();
};

// Tried in the record's order; the first row whose target kind and flag match runs.
#define LH_DISPATCH_ROW(Item, Kind, KindValue, Target, TargetValue, targetField, Task, ...) \
  {ObjectType::Target, ObjectType::Kind, &PerfomTasks::Task},
constexpr DispatchRow kDispatch[] = {LH_CARRIED_ITEMS(LH_DISPATCH_ROW)};
#undef LH_DISPATCH_ROW

}  // namespace

void GameManager::PerformTask() {
  PerfomDifferentTask();
}

// Uses the carried item on secondaryInterctableObject. A matching row runs its task and empties
// the hand; without one, only haveItem and the drop button change.
void GameManager::PerfomDifferentTask() {
  if (!secondaryInterctableObject || !playerHandler) return;
  PlayerHandler& player = *playerHandler;
  player.haveItem = false;
  const ObjectType target = secondaryInterctableObject->objectType;
  const DispatchRow* row = nullptr;
  for (const DispatchRow& r : kDispatch) {
    // CarryFlag may return null. Such a row is skipped, and the later write through the same
    // lookup relies on that.
    const bool* flag = player.CarryFlag(static_cast<int>(r.item));
    if (r.target == target && flag && *flag) {
      row = &r;
      break;
    }
  }
  UIManager* ui = UIManager::instance();
  if (!row) {
    if (ui) SetActiveIfSet(ui->dropHand_BTN, false);
    return;
  }
  // Runs before the carry flag and hand are cleared, so the task still finds the item carried.
  if (PerfomTasks* tasks = PerfomTasks::instance()) (tasks->*(row->task))();
  *player.CarryFlag(static_cast<int>(row->item)) = false;
  if (Ref<SceneObject>* model = player.HandModel(static_cast<int>(row->item)))
    SetActiveIfSet(*model, false);
  player.currentObjectInHand = nullptr;
  currentInteractableObjects = nullptr;
  SetActiveIfSet(player.playerHand, false);
  if (!ui) return;
  SetActiveIfSet(ui->performTask_BTN, false);
  if (ui->hintText) ui->hintText->text = "";
  SetActiveIfSet(ui->dropHand_BTN, false);
}

void GameManager::Open_Close_Door() {
  if (!playerHandler) return;
  PlayerHandler& player = *playerHandler;
  secondaryInterctableObject =
      player.secondaryItem ? player.secondaryItem->GetComponent<InteractableObjects>() : nullptr;
  // Also covers a null secondaryItem, which the lookup above turned into null; the next line
  // dereferences it.
  if (!secondaryInterctableObject || secondaryInterctableObject->objectType != ObjectType::Door)
    return;
  auto* door = player.secondaryItem->GetComponent<DoorController>();
  doorController = door;
  if (!door) return;
  // Set first, so that DoorOpen or DoorClose runs with it already false.
  door->isEnemy = false;
  if (!door->isOpen)
    door->DoorOpen();
  else
    door->DoorClose();
}

// GameManager::Update compares this count with totalTask to decide the win.
void GameManager::IncrementTaskNumberAndSave() {
  ++currentTaskNumber;
  Engine().preferences->SetInt(prefs::kTaskCompleted, currentTaskNumber);
  // The casts avoid integer division: 3 of 8 tasks gives 37.5, shown as 37% but logged with its
  // fraction.
  const float percent =
      static_cast<float>(currentTaskNumber) / static_cast<float>(totalTask) * 100.0f;
  UIManager* ui = UIManager::instance();
  if (ui && ui->progressText && std::isfinite(percent))  // no level has zero tasks
    ui->progressText->text = "Progress : " + std::to_string(static_cast<int>(percent)) + "%";
  Engine().log->Write("Current Task Number: " + std::to_string(currentTaskNumber));
  Engine().log->Write("Progress: " + FormatFloat(percent));
}

}  // namespace lh
