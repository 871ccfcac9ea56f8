#include "engine/navigation/navigation_system.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/navigation/baked_navmesh.h"
#include "engine/navigation/nav_bake.h"
#include "platform/physics.h"
#include "platform/text.h"

namespace lh {
namespace {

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

constexpr float kPlaceReach = 2.5f;   // an agent's object this near the mesh is put onto it
constexpr float kTargetReach = 5.0f;  // a destination this near the mesh is walked to
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 128;
constexpr int kMaxSearchNodes = 4096;
constexpr float kArrived = 0.01f;  // metres; the path corridor drops corners this near
constexpr float kMovedObject = 1e-4f;
constexpr int kMaxNearby = 512;  // polygons looked at for one snap onto the mesh

struct DtFree {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

bool InsideConvex(const std::vector<Vec2>& outline, float x, float z) {
  if (outline.size() < 3) return false;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Vec2& a = outline[i];
    const Vec2& b = outline[(i + 1) % outline.size()];
    if ((b.x - a.x) * (z - a.y) - (b.y - a.y) * (x - a.x) < -1e-4f) return false;
  }
  return true;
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
