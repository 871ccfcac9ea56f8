#pragma once
// A door or drawer: opens and closes through its animation's "Open" flag, with its sounds; a
// locked one refuses; one the enemy opened closes itself ten seconds later.

#include <string>

#include "platform/animation.h"
#include "platform/object_ref.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace lh {

class DoorController : public Component {
 public:
  Ref<AnimationController> animator;
  bool isOpen = false;
  bool isEnemy = false;
  bool isLocked = false;
  // What the task-complete panel says when a task opens this door ("The red door is open.").
  std::string openedLine;

  void DoorOpen();
  void DoorClose();

 protected:
  void Awake() override;

 private:
  TimedRoutine CloseSoundSync();
  TimedRoutine CloseDoorAfterSomeSeconds();
};

}  // namespace lh
