#pragma once
// The task executor: the house's locks, the keypad, the secret shelf and the electric box, and the
// door groups they release. Its tasks and their targets are the item record's
// (level/carried_items.h); the door groups are the scene's.

#include <string>
#include <string_view>
#include <vector>

#include "level/carried_items.h"
#include "platform/object_ref.h"
#include "platform/scene_object.h"
#include "platform/single_instance.h"

namespace lh {

class DoorController;

// The doors that a number of locks hold shut together: they open when the last of them is opened.
// A door with one lock is a group of one.
struct DoorGroup {
  std::string name;  // as the item record names it
  std::vector<Ref<DoorController>> doors;
  int locks = 1;
  int opened = 0;  // the locks opened so far in this scene
};

// How a task's target gives way: what the task changes, and the sound it plays there.
enum class TargetWay {
  kShelf,    // the book goes into the shelf's gap (child 0 off, child 1 on); no sound of its own
  kKeypad,   // the keypad takes the code; the lock sound
  kPadlock,  // a padlock or the chain drops off; the lock sound
  kPlanks,   // the planks nailed across a door fall, each of them; their sound
  kWire,     // the sparks go out and the cut wire drops; the wire's sound
};

class PerfomTasks : public Component {
 public:
  static PerfomTasks* instance() { return SingleInstance<PerfomTasks>::Get(); }

  std::vector<DoorGroup> doorGroups;
  // Each task's target and the task itself.
#define LH_TASK_MEMBERS(Item, Kind, KindValue, Target, TargetValue, targetField, Task, ...) \
  Ref<SceneObject> targetField;                                                             \
  void Task();
  LH_CARRIED_ITEMS(LH_TASK_MEMBERS)
#undef LH_TASK_MEMBERS
  Ref<SceneObject> electricWire;  // the wire at the electric box, dropped when it is cut

  // The scene's door group of that name, or null.
  DoorGroup* Group(std::string_view name);

 protected:
  void Awake() override;

 private:
  // The one road of every task: the target gives way, its door group counts one more lock, the
  // sound plays, the task is counted, and the group's doors open when that was its last lock.
  // Each step needs its scene references: without one the task stops there.
  void Perform(TargetWay way, const Ref<SceneObject>& target, std::string_view group);
  bool GiveWay(TargetWay way, SceneObject& target);
  void CheckDoorGroup(const DoorGroup& group);
  bool OpenDoor(const Ref<DoorController>& door);
  // Shows the task-complete panel, naming the door that opened, and switches the enemy off.
  bool Announce(const Ref<DoorController>& door);
  bool ReleaseLock(SceneObject& lock);
  void CountTask();
};

}  // namespace lh
