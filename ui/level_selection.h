#pragma once
// The level list: locks and unlocks the level buttons and starts the chosen level.

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/object_ref.h"
#include "platform/scene_object.h"
#include "platform/single_instance.h"
#include "platform/ui.h"

namespace lh {

class LevelSelection : public Component {
 public:
  static LevelSelection* instance() { return SingleInstance<LevelSelection>::Get(); }

  // In list order; each button's first child is its lock overlay.
  std::vector<Ref<Button>> levels_BTN;
  // What a press on a locked level's tile answers: a line and a rattle.
  Ref<TextLabel> lockedLine;
  std::string lockedText;
  Ref<AudioSource> lockedSound;

  void Level_Selected(int levelNum);
  // A press on a locked tile (its lock overlay's button).
  void LockedLevel();
  void Back();

 protected:
  void Start() override;

 private:
  void Initialization();
};

}  // namespace lh
