/*
 * Gives the scene its mesh when a bake is due, taking the tile from memory, then from the scene's
 * baked file, and only then from a fresh bake. Bake turns the tile into a Detour mesh, writes the
 * gates' present state into its polygon flags and has the agents placed anew. The gates are kept
 * in the order of the mesh's gatePolys, so one index serves both.
 */
#include <algorithm>
#include <string>

#include "engine/navigation/baked_navmesh.h"
#include "engine/navigation/navigation_state.h"

namespace lh {

using namespace nav_detail;

NavigationSystem::State::State(Runtime& r) : runtime(r) {
  // A closed gate's polygon has flags 1 | 2 = 3: pathFilter turns it away for the 2, while
  // moveFilter asks only for the 1 and passes it.
  pathFilter.setIncludeFlags(kWalkFlag);
  pathFilter.setExcludeFlags(kClosedFlag);
  moveFilter.setIncludeFlags(kWalkFlag);
  moveFilter.setExcludeFlags(0);
  path.resize(kMaxPathPolys);
  straight.resize(static_cast<std::size_t>(kMaxPathPolys) * 3);
  corners.resize(kMaxCorners * 3);
  cornerFlags.resize(kMaxCorners);
  cornerPolys.resize(kMaxCorners);
  nearby.resize(kMaxNearby);
}

void NavigationSystem::State::EnsureMesh() {
  if (bakeDue && scene) Bake();
}

void NavigationSystem::State::Bake() {
  // Cleared first, so a bake that yields no mesh is not tried again by each EnsureMesh.
  bakeDue = false;
  ++generation;
  mesh.reset();
  bakedGates.clear();
  if (!scene) return;
  std::vector<NavGate*> found;
  NavGeometry g = CollectWithGates(*scene, GetLog(), &found);
  // A scene started again (a restart, the next level) has the same geometry: reuse its tile.
  auto hit = std::find_if(cache.begin(), cache.end(),
                          [&](const CachedTile& c) { return c.geometry == g; });
  if (hit == cache.end()) {
    const std::uint64_t key = GeometryKey(g);
    std::vector<unsigned char> tile;
    if (!ReadBaked(key, tile)) {
      tile = BakeTile(g, GetLog());
      source = MeshSource::kBaked;
    }
    if (cache.size() >= kCachedTiles) cache.pop_back();
    // An empty tile is kept too, so geometry with nothing to walk on is not baked twice. The key
    // is taken earlier because g is moved from here.
    cache.insert(cache.begin(), CachedTile{std::move(g), key, std::move(tile)});
  } else {
    source = MeshSource::kKept;
    // Moves the hit to the front and keeps the others in order: A, B, C with a hit on C becomes C,
    // A, B. The front is then the scene's tile in both branches.
    if (hit != cache.begin()) std::rotate(cache.begin(), hit, hit + 1);
  }
  mesh = MeshFromTile(cache.front().tile, cache.front().geometry, GetLog());
  for (NavGate* gate : found) bakedGates.emplace_back(gate);
  if (mesh)
    for (std::size_t i = 0; i < found.size(); ++i) ApplyGate(i, found[i]->Closed());
  // The agents' corridors still hold polygon references of the old mesh.
  for (NavAgent* a : agents) a->EngineData()->placementDue = true;
}

std::filesystem::path NavigationSystem::State::BakedFile() const {
  if (bakedFolder.empty() || !scene) return {};
  const std::string& name = scene->Name();
  if (name.empty() || name.front() == '.' || name.find_first_of("/\\:") != std::string::npos)
    return {};
  // A scene named "house" reads house.navmesh; "..", "a/b" and "c:x" have given an empty path
  // above.
  return bakedFolder / (name + ".navmesh");
}

bool NavigationSystem::State::ReadBaked(std::uint64_t key, std::vector<unsigned char>& tile) {
  const std::filesystem::path file = BakedFile();
  if (file.empty()) return false;
  BakedNavMesh baked;
  std::string why;
  switch (ReadBakedNavMesh(file, baked, why)) {
    case BakedNavMeshRead::kMissing:
      return false;
    case BakedNavMeshRead::kDamaged:
      GetLog().Write("Navigation: " + why + "; baking the mesh anew");
      return false;
    case BakedNavMeshRead::kRead:
      break;
  }
  if (baked.geometryKey != key) {
    GetLog().Write("Navigation: the baked navigation mesh \"" + file.string() +
                   "\" is of other geometry than the scene's; baking the mesh anew");
    return false;
  }
  tile = std::move(baked.tile);
  source = MeshSource::kFile;
  return true;
}

std::ptrdiff_t NavigationSystem::State::GateIndex(const NavGate& gate) const {
  for (std::size_t i = 0; i < bakedGates.size(); ++i)
    if (bakedGates[i].get() == &gate) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

void NavigationSystem::State::ApplyGate(std::size_t index, bool closed) {
  if (!mesh) return;
  // setPolyFlags replaces all the flags, so the walk flag must be given in both states or both
  // filters would refuse the polygon.
  for (dtPolyRef ref : mesh->gatePolys[index])
    mesh->nav->setPolyFlags(ref, closed ? kWalkFlag | kClosedFlag : kWalkFlag);
}

}  // namespace lh
