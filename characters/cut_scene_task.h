#pragma once
// Receives the cut-scene enemy's animation events and moves it through its poses.

#include "platform/animation.h"
#include "platform/object_ref.h"
#include "platform/scene_object.h"

namespace lh {

class CutSceneTask : public Component {
 public:
  Ref<AnimationController> animator;

  void MakeEnemySit();
  void EnemyCrying();
  void EnemyYelling();
  void PlaySitCryingSound();

 protected:
  void Awake() override;
};

}  // namespace lh
