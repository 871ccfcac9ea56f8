#include "puzzle/hidden_trigger.h"

#include "puzzle/door_controller.h"

namespace lh {

void HiddenTrigger::Awake() {
  // The hiding place's own door: the one the scene names, else the one on this object or the
  // nearest one above it.
  if (!doorController) doorController = Object().GetComponentInParent<DoorController>();
}

}  // namespace lh
