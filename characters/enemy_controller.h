#pragma once
// The enemy: patrols, sees, chases and strikes.

#include "platform/scene_object.h"
#include "platform/single_instance.h"

namespace lh {

class EnemyController : public Component {
 public:
  static EnemyController* instance() { return SingleInstance<EnemyController>::Get(); }

  bool isPlayerDetected = false;

  // Starts or restarts the patrol.
  void SetDestinationAtStart();
  // Stands idle for a while, then walks on along the patrol.
  void GoIdle();

 protected:
  void Awake() override;
};

}  // namespace lh
