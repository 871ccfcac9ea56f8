#include "engine/navigation/nav_bake.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "engine/navigation/baked_navmesh.h"
#include "platform/physics.h"
#include "platform/text.h"

namespace lh::navbake {
namespace {

struct RcFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RcFree>;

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

// The bounds of what can be walked on, with room around it for the agent: geometry beyond that
// cannot change where the agent walks. False when nothing can be walked on.
bool WalkableBounds(const NavGeometry& g, float bmin[3], float bmax[3]) {
  const int triangleCount = static_cast<int>(g.triangles.size() / 3);
  for (int k = 0; k < 3; ++k) {
    bmin[k] = std::numeric_limits<float>::max();
    bmax[k] = std::numeric_limits<float>::lowest();
  }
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
  if (!any) return false;
  const float pad = 2 * kCellSize;
  bmin[0] -= pad;
  bmin[2] -= pad;
  bmax[0] += pad;
  bmax[2] += pad;
  return true;
}

// The grid over the bounds, and the agent in its cells: coarser cells (said in the log) when the
// area is too large for the finest. `sink` is how far the finished mesh is lowered.
rcConfig GridConfig(float bmin[3], float bmax[3], Log& log, float& sink) {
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
  sink = 0.5f * cfg.ch;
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
  return cfg;
}

// The walkable spans of the grid: the triangles rasterized, the solids filled, what the agent
// cannot stand on filtered out, then compacted. Null on success, else the step that failed.
const char* WalkableSpans(const NavGeometry& g, const rcConfig& cfg, rcContext& ctx,
                          RcPtr<rcCompactHeightfield>& chf) {
  RcPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return "height field";
  std::vector<unsigned char> areas(g.walkable.size());
  for (std::size_t t = 0; t < areas.size(); ++t)
    areas[t] = g.walkable[t] ? RC_WALKABLE_AREA : RC_NULL_AREA;
  if (!rcRasterizeTriangles(&ctx, g.vertices.data(), static_cast<int>(g.vertices.size() / 3),
                            g.triangles.data(), areas.data(),
                            static_cast<int>(g.triangles.size() / 3), *solid, cfg.walkableClimb))
    return "rasterizing";
  FillSolids(g, cfg, ctx, *solid);
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
  chf.reset(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return "compact height field";
  return nullptr;
}

// The spans made regions: eroded by the agent's radius, the gates' volumes marked as areas of
// their own. Null on success, else the step that failed.
const char* Regions(const NavGeometry& g, const rcConfig& cfg, rcContext& ctx,
                    rcCompactHeightfield& chf) {
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, chf)) return "agent radius";
  for (const NavGeometry::Gate& gate : g.gates) {
    if (gate.footprint.size() < 3) continue;
    std::vector<float> outline;
    for (const Vec2& p : gate.footprint) outline.insert(outline.end(), {p.x, gate.minY, p.y});
    rcMarkConvexPolyArea(&ctx, outline.data(), static_cast<int>(gate.footprint.size()),
                         gate.minY - kAgentClimb, gate.maxY, kGateArea, chf);
  }
  if (!rcBuildDistanceField(&ctx, chf)) return "distance field";
  if (!rcBuildRegions(&ctx, chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return "regions";
  return nullptr;
}

// The regions' outlines made polygons. Null on success, else the step that failed.
const char* Polygons(const rcConfig& cfg, rcContext& ctx, rcCompactHeightfield& chf,
                     RcPtr<rcPolyMesh>& polys) {
  RcPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, chf, cfg.maxSimplificationError, cfg.maxEdgeLen,
                                    *contours, RC_CONTOUR_TESS_WALL_EDGES))
    return "contours";
  polys.reset(rcAllocPolyMesh());
  if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys)) return "polygons";
  return nullptr;
}

// The polygons' surfaces (ramps and steps) and their flags. Null on success, else the step that
// failed.
const char* SurfaceDetail(const rcConfig& cfg, rcContext& ctx, const rcCompactHeightfield& chf,
                          rcPolyMesh& polys, RcPtr<rcPolyMeshDetail>& detail) {
  detail.reset(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, polys, chf, cfg.detailSampleDist,
                                        cfg.detailSampleMaxError, *detail))
    return "surface detail";
  for (int i = 0; i < polys.npolys; ++i)
    polys.flags[i] = polys.areas[i] != RC_NULL_AREA ? kWalkFlag : 0;
  return nullptr;
}

// Detour's tile of the polygons, lowered by `sink`. Null on success, else why it failed.
const char* TileData(const rcConfig& cfg, float sink, const rcPolyMesh& polys,
                     rcPolyMeshDetail& detail, std::vector<unsigned char>& tile) {
  dtNavMeshCreateParams params{};
  params.verts = polys.verts;
  params.vertCount = polys.nverts;
  params.polys = polys.polys;
  params.polyAreas = polys.areas;
  params.polyFlags = polys.flags;
  params.polyCount = polys.npolys;
  params.nvp = polys.nvp;
  params.detailMeshes = detail.meshes;
  params.detailVerts = detail.verts;
  params.detailVertsCount = detail.nverts;
  params.detailTris = detail.tris;
  params.detailTriCount = detail.ntris;
  params.walkableHeight = kAgentHeight;
  params.walkableRadius = kAgentRadius;
  params.walkableClimb = kAgentClimb;
  rcVcopy(params.bmin, polys.bmin);
  rcVcopy(params.bmax, polys.bmax);
  params.bmin[1] -= sink;
  params.bmax[1] -= sink;
  for (int i = 0; i < detail.nverts; ++i) detail.verts[i * 3 + 1] -= sink;
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize))
    return "too many vertices for one navigation tile";
  tile.assign(data, data + dataSize);
  dtFree(data);
  return nullptr;
}

}  // namespace

NavGeometry CollectWithGates(const Scene& scene, Log& log, std::vector<NavGate*>* gates) {
  NavGeometry g;
  for (const auto& root : scene.Roots()) Collect(*root, g, log, gates);
  if (gates)
    for (NavGate* gate : *gates) g.gates.push_back(GateVolume(*gate));
  return g;
}

std::vector<unsigned char> BakeTile(const NavGeometry& g, Log& log) {
  float bmin[3], bmax[3];
  if (!WalkableBounds(g, bmin, bmax)) return {};
  float sink = 0;
  const rcConfig cfg = GridConfig(bmin, bmax, log, sink);
  BakeContext ctx;
  const auto fail = [&](const char* step) {
    log.Write(std::string("Navigation: the mesh could not be baked (") + step + ")" +
              (ctx.errors.empty() ? "" : ": " + ctx.errors));
    return std::vector<unsigned char>{};
  };
  RcPtr<rcCompactHeightfield> chf;
  if (const char* failed = WalkableSpans(g, cfg, ctx, chf)) return fail(failed);
  if (const char* failed = Regions(g, cfg, ctx, *chf)) return fail(failed);
  RcPtr<rcPolyMesh> polys;
  if (const char* failed = Polygons(cfg, ctx, *chf, polys)) return fail(failed);
  if (polys->npolys == 0) return {};  // nothing wide or high enough to walk
  RcPtr<rcPolyMeshDetail> detail;
  if (const char* failed = SurfaceDetail(cfg, ctx, *chf, *polys, detail)) return fail(failed);
  std::vector<unsigned char> tile;
  if (const char* failed = TileData(cfg, sink, *polys, *detail, tile)) return fail(failed);
  return tile;
}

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

}  // namespace lh::navbake
