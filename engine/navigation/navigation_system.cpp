#include "engine/navigation/navigation_system.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/navigation/baked_navmesh.h"
#include "platform/physics.h"
#include "platform/text.h"

namespace lh {
namespace {

// The agent the mesh is baked for, and the grid it is baked on.
constexpr float kAgentRadius = 0.4f;
constexpr float kAgentHeight = 1.8f;
constexpr float kAgentClimb = 0.4f;
constexpr float kMaxSlopeDegrees = 45.0f;
constexpr float kCellSize = 0.1f;
constexpr float kCellHeight = 0.02f;
constexpr float kMaxGridSide = 2048;    // cells along x or z; a larger area gets coarser cells
constexpr float kMaxGridHeight = 8000;  // cells along y (a span's height has 13 bits)

// Polygon flags and areas. Every polygon walks; a closed gate's polygons are also closed.
constexpr unsigned short kWalkFlag = 1;
constexpr unsigned short kClosedFlag = 2;
constexpr unsigned char kGateArea = 1;

constexpr float kPlaceReach = 2.5f;   // an agent's object this near the mesh is put onto it
constexpr float kTargetReach = 5.0f;  // a destination this near the mesh is walked to
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 128;
constexpr int kMaxSearchNodes = 4096;
constexpr float kArrived = 0.01f;  // metres; the path corridor drops corners this near
constexpr float kMovedObject = 1e-4f;
constexpr int kMaxNearby = 512;  // polygons looked at for one snap onto the mesh
// The mesh covers geometry within this distance of the world's origin on every axis. Farther out,
// a float's cells would be coarser than the grid, and a bake across such a space is meaningless;
// a collider that reaches beyond it is left out, with a line in the log.
constexpr float kWorldLimit = 10000;
constexpr float kBakeRevision = 2;  // raised when the same geometry bakes into another mesh

struct RcFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RcFree>;

struct DtFree {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

// Keeps Recast's error messages for the log line of a failed bake.
class BakeContext final : public rcContext {
 public:
  std::string errors;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR) return;
    if (!errors.empty()) errors += "; ";
    errors.append(msg, static_cast<std::size_t>(len));
  }
};

// The geometry a mesh is baked from, in world space.
struct NavGeometry {
  std::vector<float> vertices;          // x, y, z each
  std::vector<int> triangles;           // three vertex indices each
  std::vector<unsigned char> walkable;  // one per triangle: may its upper side be walked on
  struct Gate {
    std::vector<Vec2> footprint;  // convex outline on the ground (x, z), counter-clockwise
    float minY = 0, maxY = 0;
    bool operator==(const Gate&) const = default;
  };
  std::vector<Gate> gates;  // in the order of the gates handed to the bake
  // The boxes again as volumes: the rasterizer sees only surfaces, so without them the inside
  // of a solid block tall and wide enough would be a hollow to walk in.
  struct Solid {
    Vec3 center;
    Quat rotation;
    Vec3 half;
    bool operator==(const Solid&) const = default;
  };
  std::vector<Solid> solids;
  bool operator==(const NavGeometry&) const = default;
};

using Float3 = std::array<float, 3>;
Float3 ToFloat3(const Vec3& v) {
  return {v.x, v.y, v.z};
}
Vec3 ToVec3(const float* f) {
  return {f[0], f[1], f[2]};
}

bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float WalkableCos() {
  return std::cos(kMaxSlopeDegrees * kDegToRad);
}

Vec3 TriangleNormal(const NavGeometry& g, int a, int b, int c) {
  const auto vert = [&](int i) { return ToVec3(&g.vertices[static_cast<std::size_t>(i) * 3]); };
  const Vec3 v0 = vert(a);
  return Vec3::Cross(vert(b) - v0, vert(c) - v0).Normalized();
}

int AddVertex(NavGeometry& g, const Vec3& v) {
  const int index = static_cast<int>(g.vertices.size() / 3);
  g.vertices.insert(g.vertices.end(), {v.x, v.y, v.z});
  return index;
}

void AddTriangle(NavGeometry& g, int a, int b, int c, bool walkable) {
  g.triangles.insert(g.triangles.end(), {a, b, c});
  g.walkable.push_back(walkable ? 1 : 0);
}

bool WithinWorld(const Vec3& v) {
  return Finite(v) && std::fabs(v.x) <= kWorldLimit && std::fabs(v.y) <= kWorldLimit &&
         std::fabs(v.z) <= kWorldLimit;
}

void LeaveOutBeyondWorld(const SceneObject& o, Log& log) {
  log.Write("Navigation: the collider on \"" + o.Path() + "\" reaches farther than " +
            FormatFloat(kWorldLimit) +
            " m from the world's origin; it is left out of the navigation mesh");
}

// A solid box; only its upper faces (as far as they are flat enough, and `walkable`) can be
// walked on.
void AddBox(NavGeometry& g, const SceneObject& o, const Vec3& center, const Vec3& size,
            bool walkableTop, Log& log) {
  const Vec3 h{std::fabs(size.x) / 2, std::fabs(size.y) / 2, std::fabs(size.z) / 2};
  std::array<Vec3, 8> corners;
  for (int i = 0; i < 8; ++i) {
    corners[static_cast<std::size_t>(i)] = o.TransformPoint(
        center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    if (!WithinWorld(corners[static_cast<std::size_t>(i)])) return LeaveOutBeyondWorld(o, log);
  }
  const int base = static_cast<int>(g.vertices.size() / 3);
  for (const Vec3& corner : corners) AddVertex(g, corner);
  g.solids.push_back({o.TransformPoint(center), o.Rotation(), h});
  // Corner bits: 1 = +x, 2 = +y, 4 = +z. Each face in order around it, with its outward axis.
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  static constexpr Vec3 kOutward[6] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                       {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
  const Quat rotation = o.Rotation();
  for (int f = 0; f < 6; ++f) {
    const Vec3 out = rotation * kOutward[f];
    int q[4];
    for (int k = 0; k < 4; ++k) q[k] = base + kFaces[f][k];
    // Wind the face so that its normal points out (the rasterizer reads the upper side).
    if (Vec3::Dot(TriangleNormal(g, q[0], q[1], q[2]), out) < 0) std::swap(q[1], q[3]);
    const bool walkable = walkableTop && out.y >= WalkableCos();
    AddTriangle(g, q[0], q[1], q[2], walkable);
    AddTriangle(g, q[0], q[2], q[3], walkable);
  }
}

// A triangle mesh; either side of a flat enough triangle can be walked on, since content winds
// its triangles either way.
void AddMesh(NavGeometry& g, const SceneObject& o, const MeshCollider& mesh, bool walkable,
             Log& log) {
  const auto n = static_cast<int>(mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.indices.size(); ++i) {
    const int index = mesh.indices[i];
    if (index < 0 || index >= n) {
      log.Write("Navigation: the mesh collider on \"" + o.Path() + "\" has index " +
                std::to_string(index) + " at position " + std::to_string(i) + " but " +
                std::to_string(n) + " vertices; it is left out of the navigation mesh");
      return;
    }
  }
  for (const Vec3& v : mesh.vertices)
    if (!Finite(v)) {
      log.Write("Navigation: the mesh collider on \"" + o.Path() +
                "\" has a vertex that is not a number; it is left out of the navigation mesh");
      return;
    }
  if (mesh.indices.size() % 3 != 0)
    log.Write("Navigation: the mesh collider on \"" + o.Path() + "\" has " +
              std::to_string(mesh.indices.size()) +
              " indices, not a multiple of three; the last ones are left out");
  for (const Vec3& v : mesh.vertices)
    if (!WithinWorld(o.TransformPoint(mesh.center + v))) return LeaveOutBeyondWorld(o, log);
  const int base = static_cast<int>(g.vertices.size() / 3);
  for (const Vec3& v : mesh.vertices) AddVertex(g, o.TransformPoint(mesh.center + v));
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const int a = base + mesh.indices[t], b = base + mesh.indices[t + 1],
              c = base + mesh.indices[t + 2];
    AddTriangle(g, a, b, c, walkable && std::fabs(TriangleNormal(g, a, b, c).y) >= WalkableCos());
  }
}

// Andrew's monotone chain: the convex outline of the points, counter-clockwise.
std::vector<Vec2> ConvexHull(std::vector<Vec2> p) {
  std::sort(p.begin(), p.end(),
            [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 3) return p;
  const auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<Vec2> hull(p.size() * 2);
  std::size_t k = 0;
  for (const Vec2& q : p) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], q) <= 0) --k;
    hull[k++] = q;
  }
  for (std::size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
    hull[k++] = p[i];
  }
  hull.resize(k - 1);
  return hull;
}

bool InsideConvex(const std::vector<Vec2>& outline, float x, float z) {
  if (outline.size() < 3) return false;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Vec2& a = outline[i];
    const Vec2& b = outline[(i + 1) % outline.size()];
    if ((b.x - a.x) * (z - a.y) - (b.y - a.y) * (x - a.x) < -1e-4f) return false;
  }
  return true;
}

NavGeometry::Gate GateVolume(const NavGate& gate) {
  const SceneObject& o = gate.Object();
  const Vec3 h{std::fabs(gate.size.x) / 2, std::fabs(gate.size.y) / 2, std::fabs(gate.size.z) / 2};
  NavGeometry::Gate v;
  v.minY = std::numeric_limits<float>::max();
  v.maxY = std::numeric_limits<float>::lowest();
  std::vector<Vec2> ground;
  for (int i = 0; i < 8; ++i) {
    const Vec3 p = o.TransformPoint(
        gate.center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    ground.emplace_back(p.x, p.z);
    v.minY = std::min(v.minY, p.y);
    v.maxY = std::max(v.maxY, p.y);
  }
  v.footprint = ConvexHull(std::move(ground));
  return v;
}

void Collect(const SceneObject& o, NavGeometry& g, Log& log, std::vector<NavGate*>* gates) {
  if (!o.ActiveSelf() || o.IsDestroyPending() || o.tornDown()) return;
  int moving = -1;  // is there a Rigidbody on the object or above it (asked once it matters)
  for (const auto& c : o.Components()) {
    if (!c->Enabled()) continue;
    if (auto* gate = dynamic_cast<NavGate*>(c.get())) {
      if (!gates || !Finite(gate->center) || !Finite(gate->size)) continue;
      const NavGeometry::Gate volume = GateVolume(*gate);
      const bool within =
          std::all_of(volume.footprint.begin(), volume.footprint.end(), [&](const Vec2& p) {
            return WithinWorld({p.x, volume.minY, p.y}) && WithinWorld({p.x, volume.maxY, p.y});
          });
      if (within)
        gates->push_back(gate);
      else
        log.Write("Navigation: the gate on \"" + o.Path() + "\" reaches farther than " +
                  FormatFloat(kWorldLimit) + " m from the world's origin; it is left out");
      continue;
    }
    const auto* collider = dynamic_cast<const Collider*>(c.get());
    if (!collider || collider->isTrigger || !collider->navigationStatic) continue;
    if (moving < 0) moving = o.GetComponentInParent<Rigidbody>() ? 1 : 0;
    if (moving) continue;
    const Vec3 center = collider->center;
    const bool top = collider->navigationWalkable;
    switch (collider->Shape()) {
      case ColliderShape::kBox: {
        const Vec3 size = static_cast<const BoxCollider*>(collider)->size;
        if (Finite(center) && Finite(size)) AddBox(g, o, center, size, top, log);
        break;
      }
      case ColliderShape::kSphere: {
        const float d = 2 * static_cast<const SphereCollider*>(collider)->radius;
        if (Finite(center) && std::isfinite(d)) AddBox(g, o, center, {d, d, d}, top, log);
        break;
      }
      case ColliderShape::kCapsule: {
        const auto* capsule = static_cast<const CapsuleCollider*>(collider);
        const float d = 2 * capsule->radius;
        const float height = std::max(capsule->Height(), d);
        if (Finite(center) && std::isfinite(d) && std::isfinite(height))
          AddBox(g, o, center, {d, height, d}, top, log);
        break;
      }
      case ColliderShape::kMesh:
        if (Finite(center)) AddMesh(g, o, *static_cast<const MeshCollider*>(collider), top, log);
        break;
    }
  }
  for (const auto& child : o.Children()) Collect(*child, g, log, gates);
}

NavGeometry CollectWithGates(const Scene& scene, Log& log, std::vector<NavGate*>* gates) {
  NavGeometry g;
  for (const auto& root : scene.Roots()) Collect(*root, g, log, gates);
  if (gates)
    for (NavGate* gate : *gates) g.gates.push_back(GateVolume(*gate));
  return g;
}

struct BakedMesh {
  std::unique_ptr<dtNavMesh, DtFree> nav;
  std::unique_ptr<dtNavMeshQuery, DtFree> query;
  std::vector<std::vector<dtPolyRef>> gatePolys;  // per gate of the geometry
  // Per polygon: the piece of the mesh it belongs to (polygons joined by their edges, whatever
  // the gates), -1 for one that is not walked on.
  std::vector<int> island;
  int islands = 0;

  int IslandOf(dtPolyRef ref) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!ref || dtStatusFailed(nav->getTileAndPolyByRef(ref, &tile, &poly))) return -1;
    const auto i = static_cast<std::size_t>(poly - tile->polys);
    return i < island.size() ? island[i] : -1;
  }
};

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
      const float d = inside ? -1.0f : Vec2::Distance(centre, {mid.x, mid.z});
      if (d < bestDistance) {
        bestDistance = d;
        best = gi;
      }
    }
    mesh.gatePolys[best].push_back(base | static_cast<dtPolyRef>(i));
  }
}

// Fills the height field's columns inside each solid from its bottom to its top: a solid span
// that merges with the top face's (keeping its walkable area) and leaves no hollow inside.
void FillSolids(const NavGeometry& g, const rcConfig& cfg, rcContext& ctx, rcHeightfield& hf) {
  const float top = cfg.bmax[1] - cfg.bmin[1];
  for (const NavGeometry::Solid& solid : g.solids) {
    const Quat toLocal = solid.rotation.Inverse();
    const Vec3 up = toLocal * Vec3::Up();
    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    float minZ = minX, maxZ = maxX;
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner =
          solid.center + solid.rotation * Vec3{(i & 1) ? solid.half.x : -solid.half.x,
                                               (i & 2) ? solid.half.y : -solid.half.y,
                                               (i & 4) ? solid.half.z : -solid.half.z};
      minX = std::min(minX, corner.x);
      maxX = std::max(maxX, corner.x);
      minZ = std::min(minZ, corner.z);
      maxZ = std::max(maxZ, corner.z);
    }
    const int x0 = std::max(0, static_cast<int>(std::floor((minX - cfg.bmin[0]) / cfg.cs)));
    const int x1 =
        std::min(cfg.width - 1, static_cast<int>(std::floor((maxX - cfg.bmin[0]) / cfg.cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((minZ - cfg.bmin[2]) / cfg.cs)));
    const int z1 =
        std::min(cfg.height - 1, static_cast<int>(std::floor((maxZ - cfg.bmin[2]) / cfg.cs)));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        // Where the cell's upright centre line runs inside the box, in the box's own frame.
        const Vec3 at{cfg.bmin[0] + (static_cast<float>(x) + 0.5f) * cfg.cs, 0,
                      cfg.bmin[2] + (static_cast<float>(z) + 0.5f) * cfg.cs};
        const Vec3 o = toLocal * (at - solid.center);
        float t0 = std::numeric_limits<float>::lowest(), t1 = std::numeric_limits<float>::max();
        const float origin[3] = {o.x, o.y, o.z}, dir[3] = {up.x, up.y, up.z},
                    half[3] = {solid.half.x, solid.half.y, solid.half.z};
        for (int k = 0; k < 3 && t0 <= t1; ++k) {
          if (std::fabs(dir[k]) < 1e-6f) {
            if (std::fabs(origin[k]) > half[k]) t0 = t1 + 1;
            continue;
          }
          float a = (-half[k] - origin[k]) / dir[k], b = (half[k] - origin[k]) / dir[k];
          if (a > b) std::swap(a, b);
          t0 = std::max(t0, a);
          t1 = std::min(t1, b);
        }
        // t runs along the world's up axis from height 0.
        const float low = t0 - cfg.bmin[1], high = t1 - cfg.bmin[1];
        if (t0 > t1 || high < 0 || low > top) continue;
        // In cells, rounded outward as the rasterizer rounds a face.
        const float most = static_cast<float>(RC_SPAN_MAX_HEIGHT);
        const auto smin = static_cast<unsigned short>(
            std::clamp(std::floor(std::max(low, 0.0f) / cfg.ch), 0.0f, most - 1));
        const auto smax = static_cast<unsigned short>(std::clamp(
            std::ceil(std::min(high, top) / cfg.ch), static_cast<float>(smin) + 1, most));
        rcAddSpan(&ctx, hf, x, z, smin, smax, RC_NULL_AREA, cfg.walkableClimb);
      }
  }
}

// The tile of a navigation mesh baked from `g`, as Detour stores it; empty when there is nothing
// to walk on or the bake failed (with a line in `log`).
std::vector<unsigned char> BakeTile(const NavGeometry& g, Log& log) {
  const int triangleCount = static_cast<int>(g.triangles.size() / 3);
  // The grid covers what can be walked on, with room above it for the agent: geometry beyond that
  // cannot change where the agent walks.
  float bmin[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
  float bmax[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                   std::numeric_limits<float>::lowest()};
  bool any = false;
  for (int t = 0; t < triangleCount; ++t) {
    if (!g.walkable[static_cast<std::size_t>(t)]) continue;
    any = true;
    for (int k = 0; k < 3; ++k) {
      const float* v = &g.vertices[static_cast<std::size_t>(g.triangles[t * 3 + k]) * 3];
      rcVmin(bmin, v);
      rcVmax(bmax, v);
    }
  }
  if (!any) return {};
  const float pad = 2 * kCellSize;
  bmin[0] -= pad;
  bmin[2] -= pad;
  bmax[0] += pad;
  bmax[2] += pad;

  rcConfig cfg{};
  const float side = std::max(bmax[0] - bmin[0], bmax[2] - bmin[2]);
  const float rise = bmax[1] - bmin[1] + kAgentClimb + kAgentHeight;
  cfg.cs = std::max(kCellSize, side / kMaxGridSide);
  cfg.ch = std::max(kCellHeight, rise / kMaxGridHeight);
  if (cfg.cs > kCellSize || cfg.ch > kCellHeight)
    log.Write("Navigation: the walkable area is " + FormatFloat(side) + " m across and " +
              FormatFloat(rise) + " m high; it is baked on cells of " + FormatFloat(cfg.cs) +
              " m by " + FormatFloat(cfg.ch) + " m");
  // A flat surface ends up on the top of the cell it is in. With the lowest floor (and every
  // floor a whole number of cells above it) in the middle of a cell, lowering the finished mesh
  // by half a cell puts the agent's feet on the floor, within half a cell for any other height.
  const float sink = 0.5f * cfg.ch;
  bmin[1] -= (std::ceil(kAgentClimb / cfg.ch) + 1) * cfg.ch + sink;
  bmax[1] += kAgentHeight + 2 * cfg.ch;
  // A hair's tolerance keeps 0.4 / 0.05 from coming out as 7.999 cells.
  cfg.walkableSlopeAngle = kMaxSlopeDegrees;
  cfg.walkableHeight = static_cast<int>(std::ceil(kAgentHeight / cfg.ch - 1e-3f));
  cfg.walkableClimb = static_cast<int>(std::floor(kAgentClimb / cfg.ch + 1e-3f));
  cfg.walkableRadius = static_cast<int>(std::ceil(kAgentRadius / cfg.cs - 1e-3f));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  BakeContext ctx;
  const auto fail = [&](const char* step) {
    log.Write(std::string("Navigation: the mesh could not be baked (") + step + ")" +
              (ctx.errors.empty() ? "" : ": " + ctx.errors));
    return std::vector<unsigned char>{};
  };

  RcPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("height field");
  std::vector<unsigned char> areas(g.walkable.size());
  for (std::size_t t = 0; t < areas.size(); ++t)
    areas[t] = g.walkable[t] ? RC_WALKABLE_AREA : RC_NULL_AREA;
  if (!rcRasterizeTriangles(&ctx, g.vertices.data(), static_cast<int>(g.vertices.size() / 3),
                            g.triangles.data(), areas.data(), triangleCount, *solid,
                            cfg.walkableClimb))
    return fail("rasterizing");
  FillSolids(g, cfg, ctx, *solid);
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return fail("compact height field");
  solid.reset();
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("agent radius");
  for (const NavGeometry::Gate& gate : g.gates) {
    if (gate.footprint.size() < 3) continue;
    std::vector<float> outline;
    for (const Vec2& p : gate.footprint) outline.insert(outline.end(), {p.x, gate.minY, p.y});
    rcMarkConvexPolyArea(&ctx, outline.data(), static_cast<int>(gate.footprint.size()),
                         gate.minY - kAgentClimb, gate.maxY, kGateArea, *chf);
  }
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return fail("regions");

  RcPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen,
                                    *contours, RC_CONTOUR_TESS_WALL_EDGES))
    return fail("contours");
  RcPtr<rcPolyMesh> polys(rcAllocPolyMesh());
  if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys))
    return fail("polygons");
  if (polys->npolys == 0) return {};  // nothing wide or high enough to walk
  RcPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *polys, *chf, cfg.detailSampleDist,
                                        cfg.detailSampleMaxError, *detail))
    return fail("surface detail");
  for (int i = 0; i < polys->npolys; ++i)
    polys->flags[i] = polys->areas[i] != RC_NULL_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams params{};
  params.verts = polys->verts;
  params.vertCount = polys->nverts;
  params.polys = polys->polys;
  params.polyAreas = polys->areas;
  params.polyFlags = polys->flags;
  params.polyCount = polys->npolys;
  params.nvp = polys->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  params.walkableHeight = kAgentHeight;
  params.walkableRadius = kAgentRadius;
  params.walkableClimb = kAgentClimb;
  rcVcopy(params.bmin, polys->bmin);
  rcVcopy(params.bmax, polys->bmax);
  params.bmin[1] -= sink;
  params.bmax[1] -= sink;
  for (int i = 0; i < detail->nverts; ++i) detail->verts[i * 3 + 1] -= sink;
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize))
    return fail("too many vertices for one navigation tile");
  std::vector<unsigned char> tile(data, data + dataSize);
  dtFree(data);
  return tile;
}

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

// What a mesh is baked from, and how: the geometry, the gates, the agent, the grid and Detour's
// own tile version. Two bakes with the same key make the same tile.
std::uint64_t GeometryKey(const NavGeometry& g) {
  const auto add = [](std::uint64_t h, const auto& v) {
    const std::uint64_t n = v.size();
    h = Fnv1a(&n, sizeof n, h);
    return v.empty() ? h : Fnv1a(v.data(), v.size() * sizeof(v[0]), h);
  };
  const std::array<float, 9> settings{kAgentRadius,     kAgentHeight,   kAgentClimb,
                                      kMaxSlopeDegrees, kCellSize,      kCellHeight,
                                      kMaxGridSide,     kMaxGridHeight, kBakeRevision};
  const int version = DT_NAVMESH_VERSION;
  std::uint64_t h = Fnv1a(settings.data(), sizeof settings);
  h = Fnv1a(&version, sizeof version, h);
  h = add(h, g.vertices);
  h = add(h, g.triangles);
  h = add(h, g.walkable);
  for (const NavGeometry::Solid& solid : g.solids) {
    const std::array<float, 10> v{
        solid.center.x,   solid.center.y,   solid.center.z, solid.rotation.x, solid.rotation.y,
        solid.rotation.z, solid.rotation.w, solid.half.x,   solid.half.y,     solid.half.z};
    h = Fnv1a(v.data(), sizeof v, h);
  }
  for (const NavGeometry::Gate& gate : g.gates) {
    h = add(h, gate.footprint);
    h = Fnv1a(&gate.minY, sizeof gate.minY, h);
    h = Fnv1a(&gate.maxY, sizeof gate.maxY, h);
  }
  return h;
}

}  // namespace

// What the navigation system keeps for one agent.
struct NavAgent::Impl {
  NavigationSystem* system = nullptr;
  bool registered = false;
  dtPathCorridor corridor;  // the polygons ahead; just the one it stands on when it has no path
  bool onMesh = false;
  bool placementDue = true;  // take up the object's place at the next update or query
  bool requestPending = false;
  bool replanDue = false;  // plan again to the same target (a gate changed, the object moved)
  bool hasPath = false;
  bool everAnswered = false;  // until its first path, the agent has arrived nowhere
  Vec3 target{};
  Vec3 position{};  // on the mesh
  Vec3 lastSeen{};  // the object's position when the agent last wrote or read it
  Vec3 velocity{};
  float currentSpeed = 0;
  float remaining = 0;
  // The islands of the mesh the agent keeps to (see NavAgent::SetHome), worked out for the mesh
  // of `islandsOf` and the home of `homeSeen`; none marked: not known yet.
  std::vector<char> allowed;
  bool anyAllowed = false;
  std::uint64_t islandsOf = 0;
  unsigned homeSeen = 0;

  Impl() { corridor.init(kMaxPathPolys); }

  void DropPath() {
    hasPath = false;
    requestPending = false;
    replanDue = false;
    remaining = 0;
    velocity = {};
    currentSpeed = 0;
  }
};

struct NavigationSystem::State {
  explicit State(Runtime& r) : runtime(r) {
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

  Runtime& runtime;
  Scene* scene = nullptr;
  bool bakeDue = false;
  std::unique_ptr<BakedMesh> mesh;
  std::uint64_t generation = 0;          // counts the meshes made, so that agents see a new one
  std::vector<Ref<NavGate>> bakedGates;  // the gates the mesh was cut for, as in mesh->gatePolys
  std::vector<NavAgent*> agents;         // live agents
  std::vector<NavGate*> gates;           // live gates
  bool replanAll = false;
  // Tiles baked lately, with the geometry each was baked from, the newest first: the house and
  // the menu between its levels each keep theirs.
  struct CachedTile {
    NavGeometry geometry;
    std::uint64_t key = 0;
    std::vector<unsigned char> tile;
  };
  std::filesystem::path bakedFolder;  // meshes baked ahead of time, one per scene
  MeshSource source = MeshSource::kNone;
  static constexpr std::size_t kCachedTiles = 4;
  std::vector<CachedTile> cache;
  // Paths keep out of closed gates; an agent standing in one may still walk out of it.
  dtQueryFilter pathFilter;
  dtQueryFilter moveFilter;
  std::vector<dtPolyRef> path;
  std::vector<float> straight;  // a whole path's corners
  std::vector<float> corners;
  std::vector<unsigned char> cornerFlags;
  std::vector<dtPolyRef> cornerPolys;
  std::vector<dtPolyRef> nearby;

  Log& GetLog() { return *runtime.Engine().log; }

  void EnsureMesh() {
    if (bakeDue && scene) Bake();
  }

  void Bake() {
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
      cache.insert(cache.begin(), CachedTile{std::move(g), key, std::move(tile)});
    } else {
      source = MeshSource::kKept;
      if (hit != cache.begin()) std::rotate(cache.begin(), hit, hit + 1);
    }
    mesh = MeshFromTile(cache.front().tile, cache.front().geometry, GetLog());
    for (NavGate* gate : found) bakedGates.emplace_back(gate);
    if (mesh)
      for (std::size_t i = 0; i < found.size(); ++i) ApplyGate(i, found[i]->Closed());
    for (NavAgent* a : agents) a->EngineData()->placementDue = true;
  }

  // The scene's file in the folder; empty when there is no folder, or the scene's name would
  // lead out of it.
  std::filesystem::path BakedFile() const {
    if (bakedFolder.empty() || !scene) return {};
    const std::string& name = scene->Name();
    if (name.empty() || name.front() == '.' || name.find_first_of("/\\:") != std::string::npos)
      return {};
    return bakedFolder / (name + ".navmesh");
  }

  // The scene's mesh from the baked file, when there is one for this very geometry.
  bool ReadBaked(std::uint64_t key, std::vector<unsigned char>& tile) {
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

  std::ptrdiff_t GateIndex(const NavGate& gate) const {
    for (std::size_t i = 0; i < bakedGates.size(); ++i)
      if (bakedGates[i].get() == &gate) return static_cast<std::ptrdiff_t>(i);
    return -1;
  }

  void ApplyGate(std::size_t index, bool closed) {
    if (!mesh) return;
    for (dtPolyRef ref : mesh->gatePolys[index])
      mesh->nav->setPolyFlags(ref, closed ? kWalkFlag | kClosedFlag : kWalkFlag);
  }

  // The height of the surface of polygon `ref` at `p` (its detail mesh: ramps and steps).
  float SurfaceY(dtPolyRef ref, const Vec3& p) const {
    const Float3 f = ToFloat3(p);
    float h = p.y;
    if (dtStatusSucceed(mesh->query->getPolyHeight(ref, f.data(), &h))) return h;
    float closest[3];
    if (dtStatusSucceed(mesh->query->closestPointOnPoly(ref, f.data(), closest, nullptr)))
      return closest[1];
    return p.y;
  }

  // Where `at` comes onto the mesh, among the polygons `filter` passes (and, with `allowed`, only
  // on the islands it marks). With `under`, the highest surface right below `at` (or at most a
  // step above it) wins: the floor under a standing body, not the table beside it or the storey
  // above. Otherwise, and when nothing is right below, the nearest point within `reach`.
  bool Snap(const Vec3& at, float reach, const dtQueryFilter& filter,
            const std::vector<char>* allowed, bool under, dtPolyRef& ref, Vec3& point) {
    ref = 0;
    if (!mesh || !WithinWorld(at) || !(reach >= 0)) return false;
    reach = std::min(reach, kWorldLimit);
    const Float3 centre = ToFloat3(at);
    const float extents[3] = {reach, reach, reach};
    int n = 0;
    mesh->query->queryPolygons(centre.data(), extents, &filter, nearby.data(), &n, kMaxNearby);
    float nearest = std::numeric_limits<float>::max();
    float highest = std::numeric_limits<float>::lowest();
    dtPolyRef nearestRef = 0, belowRef = 0;
    Vec3 nearestPoint{}, belowPoint{};
    for (int i = 0; i < n; ++i) {
      const dtPolyRef r = nearby[static_cast<std::size_t>(i)];
      if (allowed) {
        const int island = mesh->IslandOf(r);
        if (island < 0 || !(*allowed)[static_cast<std::size_t>(island)]) continue;
      }
      float c[3];
      bool over = false;
      if (dtStatusFailed(mesh->query->closestPointOnPoly(r, centre.data(), c, &over))) continue;
      const Vec3 p = ToVec3(c);
      if (under && over && p.y <= at.y + kAgentClimb && p.y > highest) {
        highest = p.y;
        belowRef = r;
        belowPoint = p;
      }
      const Vec3 d = p - at;
      const float distance = Vec3::Dot(d, d);
      if (distance < nearest) {
        nearest = distance;
        nearestRef = r;
        nearestPoint = p;
      }
    }
    if (belowRef && at.y - highest <= reach) {
      ref = belowRef;
      point = belowPoint;
    } else if (nearestRef && nearest <= 3 * reach * reach) {
      ref = nearestRef;
      point = nearestPoint;
    }
    return ref != 0;
  }

  // The islands agent `a` keeps to; null when any will do.
  const std::vector<char>* Allowed(const NavAgent& a, NavAgent::Impl& im) {
    if (!mesh) return nullptr;
    if (im.islandsOf != generation || im.homeSeen != a.homeVersion_) {
      im.islandsOf = generation;
      im.homeSeen = a.homeVersion_;
      im.allowed.assign(static_cast<std::size_t>(mesh->islands), 0);
      im.anyAllowed = false;
      for (const Vec3& home : a.Home()) {
        dtPolyRef ref = 0;
        Vec3 point{};
        if (Snap(home, kPlaceReach, moveFilter, nullptr, true, ref, point)) Claim(im, ref);
      }
    }
    return im.anyAllowed ? &im.allowed : nullptr;
  }

  // An agent that has no island yet takes the one it is put on.
  void Claim(NavAgent::Impl& im, dtPolyRef ref) {
    const int island = mesh ? mesh->IslandOf(ref) : -1;
    if (island < 0 || static_cast<std::size_t>(island) >= im.allowed.size()) return;
    im.allowed[static_cast<std::size_t>(island)] = 1;
    im.anyAllowed = true;
  }

  // Where the agent goes onto the mesh at `at`: on its islands, out of a closed gate if it can be.
  bool SnapAgent(const NavAgent& a, NavAgent::Impl& im, const Vec3& at, dtPolyRef& ref,
                 Vec3& point) {
    const std::vector<char>* allowed = Allowed(a, im);
    if (!Snap(at, kPlaceReach, pathFilter, allowed, true, ref, point) &&
        !Snap(at, kPlaceReach, moveFilter, allowed, true, ref, point))
      return false;
    if (!allowed) Claim(im, ref);
    return true;
  }

  // Puts the agent where its object is, keeping what it was asked to do.
  void Place(const NavAgent& a, NavAgent::Impl& im, const Vec3& at) {
    im.placementDue = false;
    im.lastSeen = at;
    dtPolyRef ref = 0;
    Vec3 point{};
    if (!SnapAgent(a, im, at, ref, point)) {
      im.onMesh = false;
      im.DropPath();
      return;
    }
    im.onMesh = true;
    im.position = point;
    const Float3 p = ToFloat3(point);
    im.corridor.reset(ref, p.data());
    if (im.hasPath && !im.requestPending) im.replanDue = true;
    im.velocity = {};
  }

  void Sync(const NavAgent& a, NavAgent::Impl& im) {
    EnsureMesh();
    const Vec3 at = a.Object().Position();
    if (im.placementDue || !ApproxEqual(at, im.lastSeen, kMovedObject)) Place(a, im, at);
  }

  void UpdateRemaining(NavAgent::Impl& im) {
    const int n = im.corridor.findCorners(corners.data(), cornerFlags.data(), cornerPolys.data(),
                                          kMaxCorners, mesh->query.get(), &moveFilter);
    float d = 0;
    Vec3 from = im.position;
    for (int i = 0; i < n; ++i) {
      const Vec3 c = ToVec3(&corners[static_cast<std::size_t>(i) * 3]);
      d += Vec3::Distance(from, c);
      from = c;
    }
    im.remaining = d;
  }

  // Answers a request: the path to the target, or to the nearest point that can be reached.
  void Plan(const NavAgent& a, NavAgent::Impl& im) {
    im.requestPending = false;
    im.everAnswered = true;
    im.replanDue = false;
    const dtPolyRef start = im.corridor.getFirstPoly();
    const Float3 startPos = ToFloat3(im.position);
    dtPolyRef end = 0;
    Vec3 endPoint{};
    int n = 0;
    if (start && Snap(im.target, kTargetReach, pathFilter, Allowed(a, im), true, end, endPoint)) {
      const Float3 endPos = ToFloat3(endPoint);
      mesh->query->findPath(start, end, startPos.data(), endPos.data(), &pathFilter, path.data(),
                            &n, kMaxPathPolys);
    }
    im.corridor.reset(start, startPos.data());
    if (n == 0) {
      im.hasPath = false;
      im.remaining = 0;
      return;
    }
    Float3 goal = ToFloat3(endPoint);
    if (path[static_cast<std::size_t>(n) - 1] != end)  // partial: as near as can be reached
      mesh->query->closestPointOnPoly(path[static_cast<std::size_t>(n) - 1], goal.data(),
                                      goal.data(), nullptr);
    im.corridor.setCorridor(goal.data(), path.data(), n);
    im.hasPath = true;
    UpdateRemaining(im);
    if (im.remaining <= kArrived) {
      im.hasPath = false;
      im.remaining = 0;
    }
  }

  void Move(const NavAgent& a, NavAgent::Impl& im, float dt) {
    if (!im.hasPath || a.stopped_) {
      im.velocity = {};
      im.currentSpeed = 0;
      return;
    }
    if (dt <= 0) return;  // the game is paused: hold everything
    const float toStop = im.remaining - std::max(0.0f, a.stoppingDistance);
    if (toStop <= kArrived) {
      im.velocity = {};
      im.currentSpeed = 0;
      if (im.remaining <= kArrived) {
        im.hasPath = false;
        im.remaining = 0;
      }
      return;
    }
    const float acceleration = std::max(0.0f, a.acceleration);
    float desired = std::max(0.0f, a.speed_);
    if (a.autoBraking_) desired = std::min(desired, std::sqrt(2 * acceleration * toStop));
    im.currentSpeed = im.currentSpeed < desired
                          ? std::min(desired, im.currentSpeed + acceleration * dt)
                          : desired;
    float step = std::min(im.currentSpeed * dt, toStop);
    const Vec3 before = im.position;
    // The corridor walks the mesh in plan (x and z); the feet then go onto the surface of the
    // polygon they stand on, up and down ramps and stairs.
    for (int i = 0; i < 8 && step > 1e-6f; ++i) {
      const int n = im.corridor.findCorners(corners.data(), cornerFlags.data(), cornerPolys.data(),
                                            4, mesh->query.get(), &moveFilter);
      if (n == 0) break;
      const Vec3 corner = ToVec3(corners.data());
      const Vec3 flat{corner.x - im.position.x, 0, corner.z - im.position.z};
      const float d = flat.Length();
      const Vec3 goal = d <= step ? corner : im.position + flat * (step / d);
      const Float3 g = ToFloat3(goal);
      if (!im.corridor.movePosition(g.data(), mesh->query.get(), &moveFilter)) break;
      im.position = ToVec3(im.corridor.getPos());
      im.position.y = SurfaceY(im.corridor.getFirstPoly(), im.position);
      step -= std::min(d, step);
    }
    im.velocity = (im.position - before) / dt;
    UpdateRemaining(im);
    if (im.remaining <= kArrived) {
      im.hasPath = false;
      im.remaining = 0;
      im.velocity = {};
      im.currentSpeed = 0;
    }
  }

  static void Turn(const NavAgent& a, const NavAgent::Impl& im, float dt) {
    const Vec3 flat{im.velocity.x, 0, im.velocity.z};
    if (flat.Length() < 1e-3f || dt <= 0) return;
    SceneObject& o = a.Object();
    const Vec3 forward = o.Forward();
    const float yaw = std::atan2(forward.x, forward.z) / kDegToRad;
    float delta = std::atan2(flat.x, flat.z) / kDegToRad - yaw;
    delta = std::remainder(delta, 360.0f);
    const float most = std::max(0.0f, a.angularSpeed) * dt;
    delta = std::clamp(delta, -most, most);
    o.SetRotation(Quat::AngleAxis(yaw + delta, Vec3::Up()));
  }

  void Update(NavAgent& a, float dt, bool gatesChanged) {
    NavAgent::Impl& im = *a.EngineData();
    Sync(a, im);
    if (!im.onMesh) return;
    if (im.requestPending || im.replanDue || (gatesChanged && im.hasPath)) Plan(a, im);
    Move(a, im, dt);
    Turn(a, im, dt);
    SceneObject& o = a.Object();
    if (!ApproxEqual(o.Position(), im.position, kMovedObject)) o.SetPosition(im.position);
    im.lastSeen = o.Position();
  }
};

NavigationSystem::NavigationSystem(Runtime& runtime) : state_(std::make_unique<State>(runtime)) {}

NavigationSystem::~NavigationSystem() {
  for (NavAgent* a : state_->agents) a->EngineData()->registered = false;
}

void NavigationSystem::FrameStep() {
  State& s = *state_;
  s.EnsureMesh();
  const float dt = s.runtime.GetClock().DeltaTime();
  const bool gatesChanged = std::exchange(s.replanAll, false);
  for (NavAgent* a : s.agents) s.Update(*a, dt, gatesChanged);
}

void NavigationSystem::SceneStarting(Scene& scene) {
  state_->scene = &scene;
  state_->bakeDue = true;
}

void NavigationSystem::SceneEnding(Scene& /*scene*/) {
  State& s = *state_;
  for (NavAgent* a : s.agents) a->EngineData()->registered = false;
  s.agents.clear();
  s.gates.clear();
  s.bakedGates.clear();
  s.mesh.reset();
  s.scene = nullptr;
  s.bakeDue = false;
  s.replanAll = false;
}

void NavigationSystem::Bake() {
  state_->Bake();
}

void NavigationSystem::ForgetCachedMesh() {
  state_->cache.clear();
}

void NavigationSystem::SetBakedMeshFolder(std::filesystem::path folder) {
  state_->bakedFolder = std::move(folder);
}

NavigationSystem::MeshSource NavigationSystem::Source() const {
  state_->EnsureMesh();
  return state_->mesh ? state_->source : MeshSource::kNone;
}

bool NavigationSystem::WriteBakedMesh(std::string& error) const {
  State& s = *state_;
  s.EnsureMesh();
  const std::filesystem::path file = s.BakedFile();
  if (!s.mesh || s.cache.empty() || file.empty()) {
    error = s.bakedFolder.empty() ? "no folder for baked meshes is set"
            : !s.mesh             ? "the scene has no navigation mesh"
                                  : "the scene's name cannot name a file";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(s.bakedFolder, ec);
  if (ec) {
    error = "cannot make \"" + s.bakedFolder.string() + "\": " + ec.message();
    return false;
  }
  if (!WriteBakedNavMesh(file, {s.cache.front().key, s.cache.front().tile}, error)) return false;
  s.source = MeshSource::kFile;
  return true;
}

NavigationSystem* NavigationSystem::Of(const Services& services) {
  return dynamic_cast<NavigationSystem*>(services.navigation);
}

bool NavigationSystem::HasMesh() const {
  state_->EnsureMesh();
  return state_->mesh != nullptr;
}

bool NavigationSystem::SamplePosition(const Vec3& position, float maxDistance, Vec3& onMesh) const {
  State& s = *state_;
  s.EnsureMesh();
  if (!std::isfinite(maxDistance) || maxDistance < 0) return false;
  dtPolyRef ref = 0;
  Vec3 point{};
  if (!s.Snap(position, maxDistance, s.moveFilter, nullptr, false, ref, point) ||
      Vec3::Distance(point, position) > maxDistance)
    return false;
  onMesh = point;
  return true;
}

bool NavigationSystem::FindPath(const Vec3& from, const Vec3& to,
                                std::vector<Vec3>& corners) const {
  corners.clear();
  State& s = *state_;
  s.EnsureMesh();
  dtPolyRef start = 0, end = 0;
  Vec3 a{}, b{};
  if (!s.Snap(from, kPlaceReach, s.pathFilter, nullptr, false, start, a) ||
      !s.Snap(to, kPlaceReach, s.pathFilter, nullptr, false, end, b))
    return false;
  const Float3 fa = ToFloat3(a), fb = ToFloat3(b);
  int n = 0;
  s.mesh->query->findPath(start, end, fa.data(), fb.data(), &s.pathFilter, s.path.data(), &n,
                          kMaxPathPolys);
  if (n == 0 || s.path[static_cast<std::size_t>(n) - 1] != end) return false;
  std::vector<float>& points = s.straight;
  int count = 0;
  s.mesh->query->findStraightPath(fa.data(), fb.data(), s.path.data(), n, points.data(), nullptr,
                                  nullptr, &count, kMaxPathPolys);
  for (int i = 0; i < count; ++i)
    corners.push_back(ToVec3(&points[static_cast<std::size_t>(i) * 3]));
  return !corners.empty();
}

float NavigationSystem::PathLength(const Vec3& from, const Vec3& to) const {
  std::vector<Vec3> corners;
  if (!FindPath(from, to, corners)) return -1;
  float length = 0;
  for (std::size_t i = 1; i < corners.size(); ++i)
    length += Vec3::Distance(corners[i - 1], corners[i]);
  return length;
}

std::vector<NavigationSystem::MeshPolygon> NavigationSystem::Polygons(
    const NavAgent* keeper) const {
  State& s = *state_;
  s.EnsureMesh();
  std::vector<MeshPolygon> out;
  if (!s.mesh) return out;
  const std::vector<char>* kept = nullptr;
  if (keeper && keeper->EngineData() && keeper->EngineData()->registered)
    kept = s.Allowed(*keeper, *keeper->EngineData());
  const dtNavMesh& nav = *s.mesh->nav;
  const dtMeshTile* tile = nav.getTile(0);
  if (!tile || !tile->header) return out;
  for (int i = 0; i < tile->header->polyCount; ++i) {
    const dtPoly& poly = tile->polys[i];
    MeshPolygon p;
    for (int k = 0; k < poly.vertCount; ++k)
      p.outline.push_back(ToVec3(&tile->verts[poly.verts[k] * 3]));
    p.island = s.mesh->island[static_cast<std::size_t>(i)];
    p.gate = poly.getArea() == kGateArea;
    p.closed = (poly.flags & kClosedFlag) != 0;
    p.kept = kept && p.island >= 0 && (*kept)[static_cast<std::size_t>(p.island)];
    out.push_back(std::move(p));
  }
  return out;
}

void NavigationSystem::AddAgent(NavAgent& agent) {
  NavAgent::Impl& im = *agent.EngineData();
  if (im.registered) return;
  im.registered = true;
  im.onMesh = false;
  im.placementDue = true;
  im.DropPath();
  state_->agents.push_back(&agent);
}

void NavigationSystem::RemoveAgent(NavAgent& agent) {
  auto& list = state_->agents;
  list.erase(std::remove(list.begin(), list.end(), &agent), list.end());
  if (NavAgent::Impl* im = agent.EngineData()) {
    im->registered = false;
    im->onMesh = false;
    im->DropPath();
  }
}

void NavigationSystem::SyncAgent(const NavAgent& agent) const {
  NavAgent::Impl* im = agent.EngineData();
  if (im && im->registered) state_->Sync(agent, *im);
}

bool NavigationSystem::WarpAgent(NavAgent& agent, const Vec3& position) {
  State& s = *state_;
  NavAgent::Impl* im = agent.EngineData();
  if (!im || !im->registered) return false;
  s.EnsureMesh();
  dtPolyRef ref = 0;
  Vec3 point{};
  if (!s.SnapAgent(agent, *im, position, ref, point)) return false;
  im->DropPath();
  im->onMesh = true;
  im->placementDue = false;
  im->position = point;
  const Float3 p = ToFloat3(point);
  im->corridor.reset(ref, p.data());
  agent.Object().SetPosition(point);
  im->lastSeen = agent.Object().Position();
  return true;
}

void NavigationSystem::AddGate(NavGate& gate) {
  State& s = *state_;
  if (std::find(s.gates.begin(), s.gates.end(), &gate) == s.gates.end()) s.gates.push_back(&gate);
  if (s.bakeDue || !s.scene) return;  // the coming bake will see it
  const std::ptrdiff_t i = s.GateIndex(gate);
  if (i < 0) {
    s.bakeDue = true;  // a gate the mesh was not cut for
    return;
  }
  s.ApplyGate(static_cast<std::size_t>(i), gate.Closed());
  s.replanAll = true;
}

void NavigationSystem::RemoveGate(NavGate& gate) {
  State& s = *state_;
  s.gates.erase(std::remove(s.gates.begin(), s.gates.end(), &gate), s.gates.end());
  const std::ptrdiff_t i = s.GateIndex(gate);
  if (i < 0) return;
  s.ApplyGate(static_cast<std::size_t>(i), false);
  s.replanAll = true;
}

void NavigationSystem::GateChanged(NavGate& gate) {
  State& s = *state_;
  if (std::find(s.gates.begin(), s.gates.end(), &gate) == s.gates.end()) return;
  const std::ptrdiff_t i = s.GateIndex(gate);
  if (i < 0) return;
  s.ApplyGate(static_cast<std::size_t>(i), gate.Closed());
  s.replanAll = true;
}

void InstallNavigation(Runtime& runtime) {
  auto& system = runtime.AddSystem<NavigationSystem>(runtime);
  runtime.MutableServices().navigation = &system;
}

// The components' side.

namespace {
NavigationSystem* SystemOf(const Component& c) {
  return dynamic_cast<NavigationSystem*>(c.Engine().navigation);
}
}  // namespace

NavAgent::NavAgent() = default;
NavAgent::~NavAgent() = default;

void NavAgent::SetEngineData(std::unique_ptr<Impl> impl) {
  impl_ = std::move(impl);
}

void NavAgent::OnEnable() {
  NavigationSystem* system = SystemOf(*this);
  if (!system) return;
  if (!impl_) impl_ = std::make_unique<Impl>();
  impl_->system = system;
  system->AddAgent(*this);
}

void NavAgent::OnDisable() {
  if (impl_ && impl_->system && impl_->registered) impl_->system->RemoveAgent(*this);
}

bool NavAgent::IsOnNavMesh() const {
  if (!impl_ || !impl_->registered) return false;
  impl_->system->SyncAgent(*this);
  return impl_->onMesh;
}

void NavAgent::SetStopped(bool stopped) {
  stopped_ = stopped;
  if (stopped && impl_) {
    impl_->velocity = {};
    impl_->currentSpeed = 0;
  }
}

void NavAgent::SetSpeed(float speed) {
  speed_ = std::isfinite(speed) && speed > 0 ? speed : 0;
}

bool NavAgent::SetDestination(const Vec3& target) {
  if (!Finite(target) || !IsOnNavMesh()) return false;
  destination_ = target;
  impl_->target = target;
  impl_->requestPending = true;
  return true;
}

bool NavAgent::HasPath() const {
  return impl_ && impl_->hasPath;
}

bool NavAgent::PathPending() const {
  return impl_ && impl_->requestPending;
}

float NavAgent::RemainingDistance() const {
  // An agent that was never sent anywhere is not "arrived": a patrol that waits to be started
  // must not take it for the end of a leg.
  if (!impl_ || !impl_->everAnswered) return std::numeric_limits<float>::infinity();
  return impl_->remaining;
}

Vec3 NavAgent::Velocity() const {
  return impl_ ? impl_->velocity : Vec3{};
}

bool NavAgent::Warp(const Vec3& position) {
  return impl_ && impl_->system && impl_->system->WarpAgent(*this, position);
}

void NavAgent::SetHome(std::vector<Vec3> points) {
  points.erase(
      std::remove_if(points.begin(), points.end(), [](const Vec3& p) { return !Finite(p); }),
      points.end());
  home_ = std::move(points);
  ++homeVersion_;
}

void NavGate::SetClosed(bool closed) {
  if (closed_ == closed) return;
  closed_ = closed;
  if (NavigationSystem* system = SystemOf(*this)) system->GateChanged(*this);
}

void NavGate::OnEnable() {
  if (NavigationSystem* system = SystemOf(*this)) system->AddGate(*this);
}

void NavGate::OnDisable() {
  if (NavigationSystem* system = SystemOf(*this)) system->RemoveGate(*this);
}

}  // namespace lh
