#pragma once
// The game's own house set up as the lockhouse program sets it up (the engine's services, the
// game's types and content/), started straight into the level and begun: the objective's OK
// pressed and a frame run. For the program's tests that play the stock house headless.

#include <stdexcept>
#include <string>

#include "app/game_setup.h"
#include "characters/player_handler.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/engine.h"
#include "engine/navigation/navigation_system.h"
#include "level/game_manager.h"
#include "ui/preference_keys.h"
#include "ui/ui_manager.h"

namespace lh::test {

struct ProgramHouseOptions {
  bool ghost = false;           // ghost mode: nothing hunts the test
  bool opening = false;         // the opening cut scene plays, as at a first start
  bool bakeNavigation = false;  // the navigation mesh baked from the scene, not the build's file
};

struct ProgramHouse {
  Runtime runtime{RuntimeConfig{}, InstallEngineServices};

  explicit ProgramHouse(ProgramHouseOptions o = {}) {
    std::string why;
    if (!app::SetUpGame(runtime, LOCKHOUSE_SOURCE_DIR "/content", why))
      throw std::runtime_error(why);
    runtime.Engine().preferences->SetInt(prefs::kGhost, o.ghost ? 1 : 0);
    if (!o.opening) runtime.Engine().preferences->SetInt(prefs::kCutSceneStart, 1);
    if (o.bakeNavigation) NavigationSystem::Of(runtime.Engine())->SetBakedMeshFolder({});
    if (!runtime.StartScene("GamePlay")) throw std::runtime_error("the house does not start");
    runtime.Frame();
    if (!GameManager::instance() || !game().playerHandler)
      throw std::runtime_error("the house has no level or no player");
    game().ObjectiveOKButton();
    runtime.Frame();
  }

  void Frames(int n) { runtime.RunFrames(n); }
  void Seconds(double s) { runtime.RunSeconds(s); }
  GameManager& game() { return *GameManager::instance(); }
  UIManager& ui() { return *UIManager::instance(); }
  PlayerHandler& player() { return *game().playerHandler; }
  SceneObject& playerObject() { return player().Object(); }
  Scene& scene() { return *runtime.ActiveScene(); }
};

}  // namespace lh::test
