#pragma once
// A floor trap: takes away part of the player's controls and silently calls the enemy to it. It
// holds the player for `holdTime` seconds, then lets go, with or without an enemy to come.

#include "platform/object_ref.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace lh {

class Trap : public Component {
 public:
  float holdTime = 8;  // scene setting

  void OnTriggerEnter(SceneObject& other) override;

 private:
  // Uses nothing of the trap itself: it runs on the level controller, after the trap is off.
  TimedRoutine LetGo(float seconds, Ref<SceneObject> control, Ref<SceneObject> trap) const;
};

}  // namespace lh
