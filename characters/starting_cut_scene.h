#pragma once
// The opening cut scene: plays once per installation, after a black five-second lead-in. While
// its camera shows, the on-screen controls it names are not drawn (their images and labels are
// switched off, and back on at the end); they still answer, so the player can always pause, and
// whether they are shown at all stays the level's to say.

#include <vector>

#include "platform/object_ref.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace lh {

class StartingCutScene : public Component {
 public:
  Ref<SceneObject> camera;
  Ref<SceneObject> blackSheet;
  // What the cut scene hides while its camera shows (the controls, the progress).
  std::vector<Ref<SceneObject>> hideWhilePlaying;

 protected:
  void Start() override;

 private:
  TimedRoutine EnableCamera();
  void HideControls();
  void RestoreControls();
  void Hide(SceneObject& o);
  struct Hidden {
    Ref<SceneObject> owner;
    Component* part;  // a component of `owner`
  };
  std::vector<Hidden> hidden_;  // what it switched off, to switch on again at the end
};

}  // namespace lh
