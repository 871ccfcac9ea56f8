#pragma once
// Tells whether a scene's components may have changed since it was last asked: another scene,
// a component created or removed. What keeps its own findings about a scene's components (found
// by their types, which is dear when done on every object every frame) finds them again then.

#include <cstdint>

#include "engine/core/scene.h"

namespace lh::desktop {

class ComponentsWatch {
 public:
  bool Changed(const Scene& scene) {
    const std::vector<Component*>& created = scene.CreatedComponents();
    // A scene made at the same address as the last one has none of its components: the first
    // one kept from before is dead then.
    const Component* first = created.empty() ? nullptr : created.front();
    if (&scene == scene_ && scene.CreatedVersion() == version_ && first_.get() == first &&
        (first || !first_.Raw()))
      return false;
    scene_ = &scene;
    version_ = scene.CreatedVersion();
    first_ = first;
    return true;
  }

 private:
  const Scene* scene_ = nullptr;
  std::uint64_t version_ = 0;
  Ref<const Component> first_;
};

}  // namespace lh::desktop
