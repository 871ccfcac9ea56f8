#pragma once
// An object named the way a replay names it: "Scene:Root/Child/Object", with "#k" after a name
// when it is not the first of its siblings of that name (the first is #0; a name that has a # of
// its own always carries its number).

#include <string>
#include <string_view>

namespace lh {

class Scene;
class SceneObject;

std::string ObjectPath(const Scene& scene, const SceneObject& object);
// The object at that path in `scene`; null when the scene is another or the path leads nowhere.
SceneObject* FindObjectPath(const Scene& scene, std::string_view path);

}  // namespace lh
