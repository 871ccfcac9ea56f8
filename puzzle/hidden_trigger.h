#pragma once
// The volume inside a hiding place; names the door that must be shut for the player to hide.

#include "platform/object_ref.h"
#include "platform/scene_object.h"

namespace lh {

class DoorController;

class HiddenTrigger : public Component {
 public:
  Ref<DoorController> doorController;

 protected:
  void Awake() override;
};

}  // namespace lh
