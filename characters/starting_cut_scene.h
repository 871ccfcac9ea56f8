#pragma once
// The opening cut scene: plays once per installation, after a black five-second lead-in.

#include "platform/object_ref.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace lh {

class StartingCutScene : public Component {
 public:
  Ref<SceneObject> camera;
  Ref<SceneObject> blackSheet;

 protected:
  void Start() override;

 private:
  TimedRoutine EnableCamera();
};

}  // namespace lh
