#pragma once
// A floor trap: takes away part of the player's controls and silently calls the enemy to it.

#include "platform/scene_object.h"

namespace lh {

class Trap : public Component {
 public:
  void OnTriggerEnter(SceneObject& other) override;
};

}  // namespace lh
