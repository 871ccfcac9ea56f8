#include "puzzle/hidden_trigger.h"

#include "puzzle/door_controller.h"

namespace lh {

void HiddenTrigger::Awake() {
  // The hiding place's own door: on this object, or the nearest one above it.
  doorController = Object().GetComponentInParent<DoorController>();
}

}  // namespace lh
