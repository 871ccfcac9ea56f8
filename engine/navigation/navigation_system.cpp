/*
 * Keeps a scene's walk mesh current and answers position and path queries on it. The mesh, the
 * lists of agents and gates and the flags between them sit in one shared State. Starting a scene
 * only raises bakeDue; the frame step and the queries call EnsureMesh before they touch the mesh.
 * A change to a gate that the mesh was cut for flips its polygons at once and raises replanAll,
 * which the next frame step takes down and passes to every agent's update. Each agent carries its
 * own registered mark, which has to agree with the agents list.
 */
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
#include "engine/navigation/navigation_state.h"
#include "platform/physics.h"
#include "platform/text.h"

namespace lh {

using namespace nav_detail;

NavigationSystem::NavigationSystem(Runtime& runtime) : state_(std::make_unique<State>(runtime)) {}

NavigationSystem::~NavigationSystem() {
  // The list holds plain pointers to agents that may outlive the system; a mark left set would
  // make a later AddAgent return early.
  for (NavAgent* a : state_->agents) a->EngineData()->registered = false;
}

void NavigationSystem::FrameStep() {
  State& s = *state_;
  s.EnsureMesh();
  const float dt = s.runtime.GetClock().DeltaTime();
  // Read and cleared in one step before the updates, so a gate that changes while the agents move
  // raises the flag anew for the next frame.
  const bool gatesChanged = std::exchange(s.replanAll, false);
  for (NavAgent* a : s.agents) s.Update(*a, dt, gatesChanged);
}

void NavigationSystem::SceneStarting(Scene& scene) {
  state_->scene = &scene;
  // While this is set AddGate only lists the gate, as there is no point in applying it to a mesh
  // about to be replaced.
  state_->bakeDue = true;
}

void NavigationSystem::SceneEnding(Scene& /*scene*/) {
  State& s = *state_;
  // Must come before the list is cleared, since the list is the only way to the agents here. The
  // cache is left alone, so a scene started again can use it.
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
  // Runs first because a due bake may change the source. The stored source means something only
  // while there is a mesh.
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
  // The front entry of the cache is written as the current mesh, so its key and tile have to be
  // those of this scene.
  if (!WriteBakedNavMesh(file, {s.cache.front().key, s.cache.front().tile}, error)) return false;
  s.source = MeshSource::kFile;
  return true;
}

NavigationSystem* NavigationSystem::Of(const Services& services) {
  // Gives null when the service is null or is some other kind of Navigation.
  return dynamic_cast<NavigationSystem*>(services.navigation);
}

bool NavigationSystem::HasMesh() const {
  state_->EnsureMesh();
  return state_->mesh != nullptr;
}

bool NavigationSystem::SamplePosition(const Vec3& position, float maxDistance, Vec3& onMesh) const {
  State& s = *state_;
  s.EnsureMesh();
  // Refuses NaN, infinity and negative distances; 0 is let through.
  if (!std::isfinite(maxDistance) || maxDistance < 0) return false;
  dtPolyRef ref = 0;
  Vec3 point{};
  // The distance is measured again on the point found: one that lies 0.9 away along both x and z
  // is about 1.27 off, so a maxDistance of 1 refuses it. onMesh is written only on success.
  if (!s.Snap(position, maxDistance, s.moveFilter, nullptr, false, ref, point) ||
      Vec3::Distance(point, position) > maxDistance)
    return false;
  onMesh = point;
  return true;
}

bool NavigationSystem::FindPath(const Vec3& from, const Vec3& to,
                                std::vector<Vec3>& corners) const {
  // Cleared before anything can fail, so a false return leaves no corners of an earlier path
  // behind.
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
  // First stage: the chain of polygons from start to end. It goes into a buffer of the State that
  // the next query overwrites.
  s.mesh->query->findPath(start, end, fa.data(), fb.data(), &s.pathFilter, s.path.data(), &n,
                          kMaxPathPolys);
  // When the end cannot be reached, Detour still gives a partial path to the nearest polygon it
  // found, so the last one has to be compared with the end.
  if (n == 0 || s.path[static_cast<std::size_t>(n) - 1] != end) return false;
  std::vector<float>& points = s.straight;
  int count = 0;
  // Second stage: pulls the chain tight into corner points, three floats each, so corner 2 starts
  // at index 6.
  s.mesh->query->findStraightPath(fa.data(), fb.data(), s.path.data(), n, points.data(), nullptr,
                                  nullptr, &count, kMaxPathPolys);
  for (int i = 0; i < count; ++i)
    corners.push_back(ToVec3(&points[static_cast<std::size_t>(i) * 3]));
  return !corners.empty();
}

float NavigationSystem::PathLength(const Vec3& from, const Vec3& to) const {
  std::vector<Vec3> corners;
  // No path gives -1, which cannot be mistaken for a length. Corners (0,0,0), (3,0,0), (3,0,4)
  // give 3 + 4 = 7.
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
    // Polygons that cannot be walked have island -1, which must not be used as an index.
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
  // Only marks the placement as due, so an agent can be added before there is a mesh.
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
  // Fails before anything is changed, so a refused warp leaves the agent with its old path and
  // place.
  if (!s.SnapAgent(agent, *im, position, ref, point)) return false;
  im->DropPath();
  im->onMesh = true;
  im->placementDue = false;
  im->position = point;
  const Float3 p = ToFloat3(point);
  im->corridor.reset(ref, p.data());
  agent.Object().SetPosition(point);
  // Read back after the move rather than copied from the point, so it holds what the object itself
  // reports.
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
  // A negative index means the mesh has no polygons cut for this gate, so nothing needs opening.
  if (i < 0) return;
  s.ApplyGate(static_cast<std::size_t>(i), false);
  s.replanAll = true;
}

void NavigationSystem::GateChanged(NavGate& gate) {
  State& s = *state_;
  // Ignores gates not on the list; otherwise one already removed could close its polygons again.
  if (std::find(s.gates.begin(), s.gates.end(), &gate) == s.gates.end()) return;
  const std::ptrdiff_t i = s.GateIndex(gate);
  if (i < 0) return;
  s.ApplyGate(static_cast<std::size_t>(i), gate.Closed());
  s.replanAll = true;
}

void InstallNavigation(Runtime& runtime) {
  auto& system = runtime.AddSystem<NavigationSystem>(runtime);
  // The runtime steps the same object that the services point to, which is what lets Of cast it
  // back.
  runtime.MutableServices().navigation = &system;
}

}  // namespace lh
