/*
 * Bakes or checks the navigation meshes by playing a scene's first frame in a runtime without a
 * window and asking the navigation system where its mesh came from. A throwaway runtime lists the
 * scene names first; then one scene at a time is set up, started, stepped a single frame and
 * either written out or, with --check, judged by whether its mesh came from the file.
 */
#include "app/bake_navmesh.h"

#include <filesystem>

#include "app/game_setup.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/engine.h"
#include "engine/navigation/navigation_system.h"
#include "engine/scene_file/scene_file.h"

namespace lh::app {

// Gives 2 when an option, the content or a scene's start fails, 1 when a mesh is stale or cannot
// be written, else 0.
int BakeNavMeshMain(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  std::filesystem::path content = DefaultContentDir();
  bool check = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--check") {
      check = true;
    } else if (args[i] == "--content" && i + 1 < args.size()) {
      content = args[++i];
    } else {
      // A --content with nothing after it lands here too.
      std::fprintf(err, "lockhouse bake-navmesh: unknown option \"%s\" (see lockhouse --help)\n",
                   args[i].c_str());
      return 2;
    }
  }
  std::vector<std::string> scenes;
  {
    Runtime probe(RuntimeConfig{}, InstallEngineServices);
    try {
      scenes = RegisterContentFolder(probe, content);
    } catch (const std::exception& e) {
      std::fprintf(err, "lockhouse bake-navmesh: %s\n", e.what());
      return 2;
    }
  }
  int stale = 0;
  for (const std::string& name : scenes) {
    // A runtime of its own for each scene, so that no mesh is kept from another.
    RuntimeConfig config;
    // An empty path keeps the bake away from the player's saved progress.
    config.storePath.clear();
    Runtime runtime(config, InstallEngineServices);
    std::string why;
    if (!SetUpGame(runtime, content, why)) {
      std::fprintf(err, "lockhouse bake-navmesh: %s\n", why.c_str());
      return 2;
    }
    NavigationSystem* nav = NavigationSystem::Of(runtime.Engine());
    if (!nav || !runtime.StartScene(name)) {
      std::fprintf(err, "lockhouse bake-navmesh: the scene \"%s\" does not start\n", name.c_str());
      return 2;
    }
    // The game bakes at a scene's first frame, once every component has started.
    runtime.Frame();
    // Had the scene switched, the navigation system would hold another scene's mesh, to be
    // reported under this name.
    if (!runtime.ActiveScene() || runtime.ActiveScene()->Name() != name) {
      std::fprintf(err, "lockhouse bake-navmesh: the scene \"%s\" left itself at its first frame\n",
                   name.c_str());
      return 2;
    }
    // What the bake left out or refused, and why.
    for (const std::string& line : runtime.GetLog().Lines())
      if (line.starts_with("Navigation: "))
        std::fprintf(err, "lockhouse bake-navmesh: %s: %s\n", name.c_str(), line.c_str() + 12);
    const NavigationSystem::MeshSource source = nav->Source();
    if (source == NavigationSystem::MeshSource::kNone) continue;  // nothing to walk on
    if (check) {
      if (source != NavigationSystem::MeshSource::kFile) {
        std::fprintf(err,
                     "lockhouse bake-navmesh: the baked mesh of \"%s\" is missing or out of date; "
                     "run lockhouse bake-navmesh\n",
                     name.c_str());
        // Counting instead of returning lets one check name all the stale scenes.
        ++stale;
      } else {
        std::fprintf(out, "%s: the baked mesh is current\n", name.c_str());
      }
      continue;
    }
    if (!nav->WriteBakedMesh(why)) {
      std::fprintf(err, "lockhouse bake-navmesh: %s: %s\n", name.c_str(), why.c_str());
      return 1;
    }
    std::fprintf(out, "%s: baked into %s\n", name.c_str(),
                 (content / "navmesh" / (name + ".navmesh")).c_str());
  }
  // Without --check nothing counts as stale, so a finished bake gives 0.
  return stale == 0 ? 0 : 1;
}

}  // namespace lh::app
