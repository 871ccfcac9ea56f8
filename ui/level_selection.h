#pragma once
// The level list: locks and unlocks the level buttons and starts the chosen level.

#include <vector>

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

  void Level_Selected(int levelNum);
  void Back();

 protected:
  void Start() override;

 private:
  void Initialization();
};

}  // namespace lh
