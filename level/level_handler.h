#pragma once
// The level record: a level's objective, hint and cut-scene settings, as the scene sets them.
// Nothing reads or writes it at run time; the texts on screen are the scene's own.

#include <cstdint>
#include <string>

#include "platform/object_ref.h"
#include "platform/scene_object.h"

namespace lh {

enum class TaskType : std::int32_t {
  OpenMainDoorOfHouse = 0,
  OpenPlankScrews = 1,
  FindEscapeDoorLockKey = 2,
  FindEscapeDoorLockKey2 = 3,
  OpenEscapeLock1 = 4,
  OpenEscapeLock2 = 5,
  OpenSafe = 6,
  CutChainLock = 7,
};

class LevelHandler : public Component {
 public:
  std::string objectiveText;
  std::string hint;
  float time = 0;
  TaskType taskType = TaskType::OpenMainDoorOfHouse;
  Ref<SceneObject> cutScene;
  bool waitAtStartCutScene = false;
  float cutSceneTime = 0;
};

}  // namespace lh
