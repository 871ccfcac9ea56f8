/*
 * Turns each puzzle task into changes in the house. The task methods are generated from the
 * carried-item list and differ only in the way, target and group name they hand to Perform, which
 * runs the shared sequence. Helpers report a missing reference or component by returning false;
 * the sequence then ends there, and changes already made stay made. The door groups hold the
 * running lock counts, while sound, task number and enemy are reached through GameManager.
 */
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

// A kinematic body ignores forces, so clearing the flag is what lets physics move the object.
// Without a Rigidbody nothing changes.
bool Drop(SceneObject& o) {
  auto* body = o.GetComponent<Rigidbody>();
  if (!body) return false;
  body->SetKinematic(false);
  return true;
}

bool RemoveMarker(SceneObject& o) {
  auto* marker = o.GetComponent<InteractableObjects>();
  if (!marker) return false;
  o.RemoveComponent(*marker);
  return true;
}

// The level controller's source each way of giving way plays, or none.
Ref<AudioSource> GameManager::*Sound(TargetWay way) {
  // A null member pointer means the way has no sound, which Perform treats as nothing to play and
  // not as a failure.
  switch (way) {
    case TargetWay::kShelf:
      return nullptr;
    case TargetWay::kKeypad:
    case TargetWay::kPadlock:
      return &GameManager::locks_Open_AudioSource;
    case TargetWay::kPlanks:
      return &GameManager::planksDrop_AudioSource;
    case TargetWay::kWire:
      return &GameManager::wireCut_AudioSource;
  }
  return nullptr;
}

// Plays one of the level controller's sources from where the task happens, so that it is heard,
// and captioned, from there.
bool PlaySound(Ref<AudioSource> GameManager::*source, const SceneObject& at) {
  GameManager* game = GameManager::instance();
  if (!game || !(game->*source)) return false;
  (game->*source)->Object().SetPosition(at.Position());
  (game->*source)->Play();
  return true;
}

}  // namespace

void PerfomTasks::Awake() {
  SingleInstance<PerfomTasks>::Register(*this);
}

DoorGroup* PerfomTasks::Group(std::string_view name) {
  for (DoorGroup& g : doorGroups)
    if (g.name == name) return &g;
  return nullptr;
}

// Each row of the item list becomes one method here, and the header expands the same list into the
// declaration and the target field, so the three cannot drift apart.
#define LH_TASK_METHOD(Item, Kind, KindValue, Target, TargetValue, targetField, Task, Way, Group) \
  void PerfomTasks::Task() {                                                                      \
    Perform(TargetWay::Way, targetField, Group);                                                  \
  }
LH_CARRIED_ITEMS(LH_TASK_METHOD)
#undef LH_TASK_METHOD

void PerfomTasks::Perform(TargetWay way, const Ref<SceneObject>& target, std::string_view name) {
  // The target must give way completely before the group is touched, so a failed attempt adds
  // nothing to its count.
  if (!target || !GiveWay(way, *target)) return;
  DoorGroup* group = Group(name);
  if (!group) return;
  ++group->opened;
  if (auto sound = Sound(way); sound && !PlaySound(sound, *target)) return;
  // Counted before the doors are looked at, so a missing door reference does not cost the player
  // the task number.
  CountTask();
  CheckDoorGroup(*group);
}

bool PerfomTasks::GiveWay(TargetWay way, SceneObject& target) {
  switch (way) {
    case TargetWay::kShelf: {
      if (!DisableCollision(target)) return false;
      SceneObject* gap = target.Child(0);
      SceneObject* book = target.Child(1);
      // Both children are checked before either is switched, so the shelf is never left with its
      // gap hidden and no book shown.
      if (!gap || !book) return false;
      gap->SetActive(false);
      book->SetActive(true);
      return true;
    }
    case TargetWay::kKeypad:
      return DisableCollision(target);
    case TargetWay::kPadlock:
      return ReleaseLock(target);
    case TargetWay::kPlanks:
      target.SetLayer(0);
      if (!DisableCollision(target) || !RemoveMarker(target)) return false;
      for (int i = 0; i < target.ChildCount(); ++i)
        if (!Drop(*target.Child(i))) return false;
      return true;
    case TargetWay::kWire:
      target.SetActive(false);
      // The target is switched off as a whole; the wire is a separate scene object, so it can
      // still fall.
      return electricWire && Drop(*electricWire);
  }
  return false;
}

bool PerfomTasks::ReleaseLock(SceneObject& lock) {
  lock.SetLayer(0);
  return RemoveMarker(lock) && Drop(lock);
}

void PerfomTasks::CheckDoorGroup(const DoorGroup& group) {
  // With locks = 3, counts 1 and 2 return here and 3 opens the doors. Equality also keeps a count
  // beyond the total from opening and announcing them again.
  if (group.opened != group.locks) return;
  // The first door that cannot be opened or announced ends the loop, and those after it in the
  // list are left untouched.
  for (const auto& door : group.doors)
    if (!OpenDoor(door) || !Announce(door)) return;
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
  // The text is optional, unlike the panel and the enemy: without it the panel still appears.
  if (ui->taskCompleteDoorText && door) ui->taskCompleteDoorText->text = door->openedLine;
  ui->taskCompleteAdAlertPanel->SetActive(true);
  GameManager* game = GameManager::instance();
  if (!game || !game->enemy) return false;
  game->HoldEnemyForTask();
  return true;
}

void PerfomTasks::CountTask() {
  if (GameManager* game = GameManager::instance()) game->IncrementTaskNumberAndSave();
}

}  // namespace lh
