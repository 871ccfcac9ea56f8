// Baked navigation mesh files of any shape. Each input is read as a whole file, and again as the
// tile of a file whose checksum and geometry key are right for the scene it is loaded for: the
// tile is refused (and the mesh baked) or it is used, and an agent walks on it and the mesh is
// queried. Anything else (a crash, a hang, a leak, undefined behaviour) is a fault.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/engine.h"
#include "engine/navigation/baked_navmesh.h"
#include "engine/navigation/navigation_system.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace {

// A room with a wall across it and an agent in a corner.
void Room(lh::Scene& s) {
  auto& floor = s.CreateObject("Floor").AddComponent<lh::BoxCollider>();
  floor.size = {12, 0.2f, 12};
  floor.center = {0, -0.1f, 0};
  auto& wall = s.CreateObject("Wall");
  wall.SetLocalPosition({-1.5f, 1.25f, 0});
  wall.AddComponent<lh::BoxCollider>().size = {9, 2.5f, 0.2f};
  auto& agent = s.CreateObject("Agent");
  agent.SetLocalPosition({-4, 0, -4});
  agent.AddComponent<lh::NavAgent>();
}

struct Rig {
  lh::Runtime runtime{lh::RuntimeConfig{}, lh::InstallEngineServices};
  std::filesystem::path folder;
  std::filesystem::path file;
  std::uint64_t key = 0;

  Rig() {
    std::string dir = (std::filesystem::temp_directory_path() / "navmesh-fuzz-XXXXXX").string();
    if (!::mkdtemp(dir.data())) std::abort();
    folder = dir;
    file = folder / "Room.navmesh";
    runtime.RegisterScene("Room", Room);
    lh::NavigationSystem& nav = *lh::NavigationSystem::Of(runtime.Engine());
    nav.SetBakedMeshFolder(folder);
    runtime.StartScene("Room");
    runtime.Frame();
    std::string why;
    lh::BakedNavMesh mesh;
    if (!nav.WriteBakedMesh(why) ||
        lh::ReadBakedNavMesh(file, mesh, why) != lh::BakedNavMeshRead::kRead)
      std::abort();
    key = mesh.geometryKey;
  }
  ~Rig() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Rig rig;
  lh::NavigationSystem& nav = *lh::NavigationSystem::Of(rig.runtime.Engine());
  std::string why;
  lh::BakedNavMesh mesh;
  std::ofstream(rig.file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (lh::ReadBakedNavMesh(rig.file, mesh, why) == lh::BakedNavMeshRead::kDamaged && why.empty())
    std::abort();  // a refusal always says why

  mesh.geometryKey = rig.key;
  mesh.tile.assign(data, data + size);
  if (!lh::WriteBakedNavMesh(rig.file, mesh, why)) std::abort();
  nav.ForgetCachedMesh();
  rig.runtime.StartScene("Room");
  lh::Scene& scene = *rig.runtime.ActiveScene();
  auto* agent = scene.Find("Agent")->GetComponent<lh::NavAgent>();
  agent->SetDestination({-2, 0, 3});
  for (int i = 0; i < 8; ++i) rig.runtime.Frame();
  lh::Vec3 p;
  nav.SamplePosition({3, 0.5f, 3}, 2, p);
  std::vector<lh::Vec3> corners;
  nav.FindPath({-4, 0, -4}, {4, 0, 4}, corners);
  agent->Warp({0, 0, 4});
  nav.Polygons(agent);
  rig.runtime.Frame();
  return 0;
}
