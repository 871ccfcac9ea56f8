#include "app/game_setup.h"

#include <cstdlib>

#include "engine/ads/ad_networks.h"
#include "engine/navigation/navigation_system.h"
#include "engine/scene_file/scene_file.h"
#include "level/game_types.h"
#include "platform/registry.h"

namespace lh::app {

std::filesystem::path DefaultContentDir() {
  if (const char* env = std::getenv("LOCKHOUSE_CONTENT"); env && *env) return env;
  return LOCKHOUSE_CONTENT_DIR;
}

bool SetUpGame(Runtime& runtime, const std::filesystem::path& content, std::string& error) {
  RegisterGameTypes(*runtime.Engine().registry);
  try {
    if (RegisterContentFolder(runtime, content).empty()) {
      error = "no scene files in \"" + content.string() + "\"";
      return false;
    }
    // A scene that does not build stops the start, rather than the player when they reach it.
    CheckContentFolderBuilds(runtime, content);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  // The navigation meshes baked ahead of time (lockhouse bake-navmesh).
  if (NavigationSystem* nav = NavigationSystem::Of(runtime.Engine()))
    nav->SetBakedMeshFolder(content / "navmesh");
  // The ad identifiers and the networks' default behaviour; without the file, built-in defaults.
  const std::filesystem::path ads = content / "settings" / "ads.json";
  if (std::filesystem::exists(ads)) return ApplyAdSettings(runtime, ads, error);
  return true;
}

bool ApplyAdSettings(Runtime& runtime, const std::filesystem::path& file, std::string& error) {
  SimulatedAdNetworks* sim = SimulatedAdNetworks::Of(runtime.Engine());
  if (!sim) return true;  // real networks take no simulation settings
  AdSettings settings = sim->Settings();
  if (!LoadAdSettings(file, settings, error)) return false;
  sim->Configure(std::move(settings));
  return true;
}

}  // namespace lh::app
