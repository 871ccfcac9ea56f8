#pragma once
// Objects found by name, the first in the tree's order: below a scene object, or in a scene.

#include <string_view>

#include "engine/core/scene.h"

namespace lh::test {

inline SceneObject* Named(const SceneObject& o, std::string_view name) {
  for (const auto& c : o.Children()) {
    if (c->Name() == name) return c.get();
    if (SceneObject* found = Named(*c, name)) return found;
  }
  return nullptr;
}

inline SceneObject* Named(Scene& scene, std::string_view name) {
  for (const auto& root : scene.Roots()) {
    if (root->Name() == name) return root.get();
    if (SceneObject* found = Named(*root, name)) return found;
  }
  return nullptr;
}

}  // namespace lh::test
