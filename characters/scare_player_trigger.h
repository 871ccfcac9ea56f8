#pragma once
// A one-time jump scare: a figure pops up with a timed run of sounds and is hidden again.

#include <vector>

#include "platform/audio.h"
#include "platform/object_ref.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace lh {

class ScarePlayerTrigger : public Component {
 public:
  Ref<SceneObject> enemyScary;
  Ref<AudioSource> audioSource;
  std::vector<AudioClipRef> audioClips;
  bool once = false;

  void OnTriggerEnter(SceneObject& other) override;

 protected:
  void Awake() override;

 private:
  TimedRoutine Disable();
};

}  // namespace lh
