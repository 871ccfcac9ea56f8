#pragma once
// A door or drawer: opens and closes through its animation's "Open" flag, with its sounds; a
// locked one refuses; one the enemy opened closes itself ten seconds later. A leaf that meets the
// player (or an item) with no room behind them stops there and swings on once there is room.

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
  void Update() override;

 private:
  TimedRoutine CloseSoundSync();
  TimedRoutine CloseDoorAfterSomeSeconds();

  bool held_ = false;    // the swing is held: its leaf has no room to go on
  float heldSpeed_ = 1;  // the animation's speed before it was held
};

}  // namespace lh
