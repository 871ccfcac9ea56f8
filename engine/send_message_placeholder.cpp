// Stand-in for handler dispatch by name until the type registry provides it: asks every component
// of the object, in order, to run the named handler.

#include "platform/scene_object.h"

namespace lh {

bool SceneObject::SendMessage(std::string_view handler) {
  bool handled = false;
  // By index: a handler may add components to this object.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.tornDown_) continue;  // destroyed: nothing of it runs again
    if (c.ReceiveMessage(handler)) handled = true;
  }
  return handled;
}

}  // namespace lh
