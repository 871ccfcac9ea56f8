#pragma once
// The splash scene: hands over to the main menu after four seconds of game time.

#include "platform/routine.h"
#include "platform/scene_object.h"

namespace lh {

class SplashManager : public Component {
 protected:
  void Start() override;

 private:
  TimedRoutine LoadMainMenu();
};

}  // namespace lh
