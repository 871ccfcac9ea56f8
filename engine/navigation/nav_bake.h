#pragma once
// How a navigation mesh is baked: the geometry gathered from a scene's static colliders and gates,
// Recast's bake of it into a Detour tile, and the key that says which geometry a tile is of. The
// navigation system (navigation_system.cpp) keeps the tiles, loads them into Detour and walks its
// agents on them.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/scene.h"
#include "platform/math.h"
#include "platform/navigation.h"
#include "platform/services.h"

namespace lh::navbake {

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

// The mesh covers geometry within this distance of the world's origin on every axis. Farther out,
// a float's cells would be coarser than the grid, and a bake across such a space is meaningless;
// a collider that reaches beyond it is left out, with a line in the log.
constexpr float kWorldLimit = 10000;
constexpr float kBakeRevision = 2;  // raised when the same geometry bakes into another mesh

using Float3 = std::array<float, 3>;
inline Float3 ToFloat3(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline Vec3 ToVec3(const float* f) {
  return {f[0], f[1], f[2]};
}

inline bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool WithinWorld(const Vec3& v) {
  return Finite(v) && std::fabs(v.x) <= kWorldLimit && std::fabs(v.y) <= kWorldLimit &&
         std::fabs(v.z) <= kWorldLimit;
}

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

// The geometry of the scene's live, static, navigation colliders, and the gates (appended to
// `gates` when given, in the order of the geometry's).
NavGeometry CollectWithGates(const Scene& scene, Log& log, std::vector<NavGate*>* gates);

// The tile of a navigation mesh baked from `g`, as Detour stores it; empty when there is nothing
// to walk on or the bake failed (with a line in `log`).
std::vector<unsigned char> BakeTile(const NavGeometry& g, Log& log);

// What a mesh is baked from, and how: the geometry, the gates, the agent, the grid and Detour's
// own tile version. Two bakes with the same key make the same tile.
std::uint64_t GeometryKey(const NavGeometry& g);

}  // namespace lh::navbake
