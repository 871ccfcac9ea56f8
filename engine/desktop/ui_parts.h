#pragma once
// What the UI layout reads of a scene's objects, kept with the scene (Scene::Kept) so that a
// layout made afresh for one look at the screen (a check after every frame of a headless run)
// finds it ready: each object's UI components, found by their types once, and which objects
// carry a widget, a dialogue or a key binding or hold one below them. The house around the
// canvas holds none, and the layout walks past it.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/scene.h"
#include "platform/ui.h"

namespace lh {
class AnimationController;
}  // namespace lh

namespace lh::desktop {

class UiParts {
 public:
  struct Parts {
    std::vector<const KeyBinding*> keys;
    const UiRect* rect = nullptr;
    const Modal* modal = nullptr;
    const Image* image = nullptr;
    const Notice* notice = nullptr;
    const TextLabel* label = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
    const Toggle* toggle = nullptr;
    const AnimationController* fader = nullptr;
  };

  // Ready for `scene` as it is now: what was found is forgotten once a component came or went or
  // an object moved under another parent. A scene that has not begun is read afresh every time
  // (its components come without notice), every object taken as one that may hold a widget.
  void Refresh(const Scene& scene);
  // The object's parts, found on first use.
  const Parts& Of(const SceneObject& o);
  // `o` or an object below it has a widget, a dialogue or a key binding.
  bool Holds(const SceneObject& o) const { return !listed_ || holding_.contains(&o); }

 private:
  std::unordered_map<const SceneObject*, Parts> parts_;
  std::unordered_set<const SceneObject*> holding_;
  bool listed_ = false;  // holding_ lists the holders (of a running scene)
  std::uint64_t created_ = 0, tree_ = 0;
};

}  // namespace lh::desktop
