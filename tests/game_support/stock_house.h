#pragma once
// The game's own house (content/gameplay.json with its baked navigation mesh), started straight
// into the level in enemy or ghost mode, for tests of how the stock content plays.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "characters/enemy_controller.h"
#include "characters/player_handler.h"
#include "engine/ads/ad_networks.h"
#include "engine/audio/audio_system.h"
#include "engine/navigation/navigation_system.h"
#include "engine/scene_file/scene_file.h"
#include "level/game_manager.h"
#include "level/game_types.h"
#include "platform/registry.h"
#include "tests/support/test_world.h"
#include "ui/preference_keys.h"
#include "ui/ui_manager.h"

namespace lh::test {

struct StockHouse {
  TestWorld w;

  explicit StockHouse(int ghost = 0) {
    RegisterGameTypes(*w.engine().registry);
    const std::filesystem::path content = LOCKHOUSE_CONTENT_DIR;
    RegisterContentFolder(w.runtime, content);
    NavigationSystem::Of(w.engine())->SetBakedMeshFolder(content / "navmesh");
    SimulatedAdNetworks& ads = *SimulatedAdNetworks::Of(w.engine());
    AdSettings settings = ads.Settings();
    std::string error;
    EXPECT_TRUE(LoadAdSettings(content / "settings" / "ads.json", settings, error)) << error;
    ads.Configure(settings);
    w.engine().preferences->SetInt(prefs::kGhost, ghost);
    w.engine().preferences->SetInt(prefs::kCutSceneStart, 1);  // the opening was seen before
    w.runtime.StartScene("GamePlay");
  }

  SceneObject& Get(std::string_view path) {
    SceneObject* o = w.scene().Find(path);
    if (!o) throw std::runtime_error("the house has no \"" + std::string(path) + "\"");
    return *o;
  }
  template <class T>
  T& Get(std::string_view path) {
    T* c = Get(path).GetComponent<T>();
    if (!c) throw std::runtime_error("\"" + std::string(path) + "\" has no such component");
    return *c;
  }
  GameManager& game() { return *GameManager::instance(); }
  UIManager& ui() { return *UIManager::instance(); }
  PlayerHandler& player() { return *game().playerHandler; }
  SceneObject& playerObject() { return player().Object(); }
  EnemyController& enemy() { return Get<EnemyController>("Enemy"); }
  // Sounds started on the level controller's source of that name ("doorOpen_AudioSource").
  int Played(const std::string& source) { return w.Started("Sounds/" + source); }
  // Presses the objective's OK, as the player does to begin.
  void Begin() { game().ObjectiveOKButton(); }
};

}  // namespace lh::test
