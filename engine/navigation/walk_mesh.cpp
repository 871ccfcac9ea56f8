/*
 * Turns the bytes of a baked Detour tile into a mesh ready for queries. MeshFromTile loads a copy
 * of the tile, makes the query object, then has the gate polygons sorted by gate and the islands
 * numbered. Both helpers read tile 0 of the loaded mesh, so they run last. Their results are
 * indexed by position: gatePolys like the geometry's gates, island like the tile's polygons.
 */
#include <algorithm>
#include <limits>

#include "engine/navigation/navigation_state.h"

namespace lh::nav_detail {

namespace {

bool InsideConvex(const std::vector<Vec2>& outline, float x, float z) {
  if (outline.size() < 3) return false;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Vec2& a = outline[i];
    const Vec2& b = outline[(i + 1) % outline.size()];
    // The cross product is negative when the point lies on the outer side of an edge; the small
    // tolerance keeps points on an edge inside. In the square (0,0), (1,0), (1,1), (0,1) the first
    // edge gives z, so z = 0.5 passes and z = -1 fails. The opposite winding would refuse inner
    // points. A Vec2's y holds the world's z.
    if ((b.x - a.x) * (z - a.y) - (b.y - a.y) * (x - a.x) < -1e-4f) return false;
  }
  return true;
}

// Floods the polygon graph of the mesh's tile over its links, one island at a time.
void FindIslands(BakedMesh& mesh) {
  mesh.island.clear();
  mesh.islands = 0;
  const dtNavMesh& nav = *mesh.nav;
  const dtMeshTile* tile = nav.getTile(0);
  if (!tile || !tile->header) return;
  const int count = tile->header->polyCount;
  mesh.island.assign(static_cast<std::size_t>(count), -1);
  std::vector<int> todo;
  for (int first = 0; first < count; ++first) {
    // Polygons without the walk flag start no island and are not entered, so they keep -1.
    if (mesh.island[static_cast<std::size_t>(first)] >= 0 ||
        !(tile->polys[first].flags & kWalkFlag))
      continue;
    const int id = mesh.islands++;
    mesh.island[static_cast<std::size_t>(first)] = id;
    todo.assign(1, first);
    while (!todo.empty()) {
      const dtPoly& poly = tile->polys[todo.back()];
      todo.pop_back();
      for (unsigned k = poly.firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
        const dtMeshTile* other = nullptr;
        const dtPoly* next = nullptr;
        if (dtStatusFailed(nav.getTileAndPolyByRef(tile->links[k].ref, &other, &next)) ||
            other != tile)
          continue;
        const auto n = static_cast<std::size_t>(next - tile->polys);
        if (mesh.island[n] >= 0 || !(next->flags & kWalkFlag)) continue;
        // Numbered when pushed, not when popped, so no polygon goes on the list twice.
        mesh.island[n] = id;
        todo.push_back(static_cast<int>(n));
      }
    }
  }
}

// Which gate a polygon of the gate area belongs to: the one whose volume holds its middle.
void AssignGatePolygons(const NavGeometry& g, BakedMesh& mesh) {
  mesh.gatePolys.assign(g.gates.size(), {});
  const dtNavMesh& nav = *mesh.nav;
  const dtMeshTile* tile = nav.getTile(0);
  if (!tile || !tile->header || g.gates.empty()) return;
  const dtPolyRef base = nav.getPolyRefBase(tile);
  for (int i = 0; i < tile->header->polyCount; ++i) {
    const dtPoly& poly = tile->polys[i];
    if (poly.getArea() != kGateArea || poly.vertCount == 0) continue;
    Vec3 mid{};
    for (int k = 0; k < poly.vertCount; ++k) mid += ToVec3(&tile->verts[poly.verts[k] * 3]);
    mid = mid / static_cast<float>(poly.vertCount);
    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t gi = 0; gi < g.gates.size(); ++gi) {
      const NavGeometry::Gate& gate = g.gates[gi];
      Vec2 centre{};
      for (const Vec2& p : gate.footprint) centre = centre + p;
      if (!gate.footprint.empty())
        centre = centre * (1.0f / static_cast<float>(gate.footprint.size()));
      const bool inside = InsideConvex(gate.footprint, mid.x, mid.z) &&
                          mid.y >= gate.minY - kAgentClimb - 0.1f && mid.y <= gate.maxY + 0.1f;
      // Inside counts as -1, which beats any real distance; the first gate that holds the middle
      // wins. If none does, the nearest centre takes the polygon, so it still opens and closes
      // with some gate.
      const float d = inside ? -1.0f : Vec2::Distance(centre, {mid.x, mid.z});
      if (d < bestDistance) {
        bestDistance = d;
        best = gi;
      }
    }
    // Detour keeps a polygon's index in the low bits of its reference, so joining it to the tile's
    // base gives the full reference.
    mesh.gatePolys[best].push_back(base | static_cast<dtPolyRef>(i));
  }
}

}  // namespace

std::unique_ptr<BakedMesh> MeshFromTile(const std::vector<unsigned char>& tile,
                                        const NavGeometry& g, Log& log) {
  if (tile.empty()) return nullptr;
  // Detour changes polygon flags in place, so every mesh gets a copy of its own.
  auto* data = static_cast<unsigned char*>(dtAlloc(tile.size(), DT_ALLOC_PERM));
  if (!data) return nullptr;
  std::copy(tile.begin(), tile.end(), data);
  auto mesh = std::make_unique<BakedMesh>();
  mesh->nav.reset(dtAllocNavMesh());
  if (!mesh->nav ||
      dtStatusFailed(mesh->nav->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
    if (!mesh->nav) dtFree(data);
    log.Write("Navigation: the baked mesh could not be loaded");
    return nullptr;
  }
  mesh->query.reset(dtAllocNavMeshQuery());
  if (!mesh->query || dtStatusFailed(mesh->query->init(mesh->nav.get(), kMaxSearchNodes))) {
    log.Write("Navigation: no path query could be made for the mesh");
    return nullptr;
  }
  AssignGatePolygons(g, *mesh);
  FindIslands(*mesh);
  return mesh;
}

}  // namespace lh::nav_detail
