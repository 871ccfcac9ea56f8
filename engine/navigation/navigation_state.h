#pragma once
// The navigation system's inside, shared by the files that hold its parts: the mesh as Detour
// holds it, what the system keeps for an agent, and its state. Which file holds what:
//   walk_mesh.cpp          a baked tile made a mesh: its gates' polygons and its islands
//   nav_mesh_source.cpp    the scene's mesh: kept from before, read from its file, or baked;
//                          gates closing and opening on it
//   nav_snap.cpp           points and agents put onto the mesh, the islands an agent keeps to
//   agent_walk.cpp         an agent's path planned and walked, and its turning
//   navigation_system.cpp  the service: queries, the frame, agents and gates coming and going
//   nav_components.cpp     the agent's and the gate's own methods

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/navigation/nav_bake.h"
#include "engine/navigation/navigation_system.h"

namespace lh {
namespace nav_detail {

using navbake::BakeTile;
using navbake::CollectWithGates;
using navbake::Finite;
using navbake::Float3;
using navbake::GeometryKey;
using navbake::kAgentClimb;
using navbake::kClosedFlag;
using navbake::kGateArea;
using navbake::kWalkFlag;
using navbake::kWorldLimit;
using navbake::NavGeometry;
using navbake::ToFloat3;
using navbake::ToVec3;
using navbake::WithinWorld;

inline constexpr float kPlaceReach = 2.5f;   // an agent's object this near the mesh is put onto it
inline constexpr float kTargetReach = 5.0f;  // a destination this near the mesh is walked to
inline constexpr int kMaxPathPolys = 1024;
inline constexpr int kMaxCorners = 128;
inline constexpr int kMaxSearchNodes = 4096;
inline constexpr float kArrived = 0.01f;  // metres; the path corridor drops corners this near
inline constexpr float kMovedObject = 1e-4f;
inline constexpr int kMaxNearby = 512;  // polygons looked at for one snap onto the mesh

struct DtFree {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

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

// The mesh of a baked tile, cut by the gates of `g`; null (and a log line) when Detour cannot
// load it.
std::unique_ptr<BakedMesh> MeshFromTile(const std::vector<unsigned char>& tile,
                                        const NavGeometry& g, Log& log);

}  // namespace nav_detail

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

  Impl() { corridor.init(nav_detail::kMaxPathPolys); }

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
  explicit State(Runtime& r);

  Runtime& runtime;
  Scene* scene = nullptr;
  bool bakeDue = false;
  std::unique_ptr<nav_detail::BakedMesh> mesh;
  std::uint64_t generation = 0;          // counts the meshes made, so that agents see a new one
  std::vector<Ref<NavGate>> bakedGates;  // the gates the mesh was cut for, as in mesh->gatePolys
  std::vector<NavAgent*> agents;         // live agents
  std::vector<NavGate*> gates;           // live gates
  bool replanAll = false;
  // Tiles baked lately, with the geometry each was baked from, the newest first: the house and
  // the menu between its levels each keep theirs.
  struct CachedTile {
    nav_detail::NavGeometry geometry;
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

  // nav_mesh_source.cpp
  void EnsureMesh();
  void Bake();
  // The scene's file in the folder; empty when there is no folder, or the scene's name would
  // lead out of it.
  std::filesystem::path BakedFile() const;
  // The scene's mesh from the baked file, when there is one for this very geometry.
  bool ReadBaked(std::uint64_t key, std::vector<unsigned char>& tile);
  std::ptrdiff_t GateIndex(const NavGate& gate) const;
  void ApplyGate(std::size_t index, bool closed);

  // nav_snap.cpp
  // The height of the surface of polygon `ref` at `p` (its detail mesh: ramps and steps).
  float SurfaceY(dtPolyRef ref, const Vec3& p) const;
  // Where `at` comes onto the mesh, among the polygons `filter` passes (and, with `allowed`, only
  // on the islands it marks). With `under`, the highest surface right below `at` (or at most a
  // step above it) wins: the floor under a standing body, not the table beside it or the storey
  // above. Otherwise, and when nothing is right below, the nearest point within `reach`.
  bool Snap(const Vec3& at, float reach, const dtQueryFilter& filter,
            const std::vector<char>* allowed, bool under, dtPolyRef& ref, Vec3& point);
  // The islands agent `a` keeps to; null when any will do.
  const std::vector<char>* Allowed(const NavAgent& a, NavAgent::Impl& im);
  // An agent that has no island yet takes the one it is put on.
  void Claim(NavAgent::Impl& im, dtPolyRef ref);
  // Where the agent goes onto the mesh at `at`: on its islands, out of a closed gate if it can be.
  bool SnapAgent(const NavAgent& a, NavAgent::Impl& im, const Vec3& at, dtPolyRef& ref,
                 Vec3& point);
  // Puts the agent where its object is, keeping what it was asked to do.
  void Place(const NavAgent& a, NavAgent::Impl& im, const Vec3& at);
  void Sync(const NavAgent& a, NavAgent::Impl& im);

  // agent_walk.cpp
  void UpdateRemaining(NavAgent::Impl& im);
  // Answers a request: the path to the target, or to the nearest point that can be reached.
  void Plan(const NavAgent& a, NavAgent::Impl& im);
  void Move(const NavAgent& a, NavAgent::Impl& im, float dt);
  static void Turn(const NavAgent& a, const NavAgent::Impl& im, float dt);
  void Update(NavAgent& a, float dt, bool gatesChanged);
};

}  // namespace lh
