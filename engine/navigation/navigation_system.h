#pragma once
// The navigation service. When a scene starts, the walkable mesh is baked (Recast) from its static
// geometry: every active, non-trigger collider without a Rigidbody on its object or above it whose
// `navigationStatic` is set. Boxes and meshes are used as they are; spheres and capsules as their
// bounding boxes. The bake happens at the first frame, or at the first query before that, so
// every component of the scene has been created by then. NavGates cut the mesh into polygons of
// their own whose flags close and open them; NavAgents walk Detour paths every frame.
//
// The mesh is baked for one agent size, fit for a house: radius 0.4 m, height 1.8 m, steps up to
// 0.4 m, slopes up to 45°, on a 0.1 m grid. A doorway must be 1 m wide for the agent to pass.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "platform/math.h"
#include "platform/navigation.h"

namespace lh {

class NavigationSystem final : public System, public Navigation {
 public:
  explicit NavigationSystem(Runtime& runtime);
  ~NavigationSystem() override;
  NavigationSystem(const NavigationSystem&) = delete;
  NavigationSystem& operator=(const NavigationSystem&) = delete;

  // System
  void FrameStep() override;
  void SceneStarting(Scene& scene) override;
  void SceneEnding(Scene& scene) override;

  // Navigation (a query made before the first frame of a scene bakes its mesh first)
  bool HasMesh() const override;
  bool SamplePosition(const Vec3& position, float maxDistance, Vec3& onMesh) const override;
  float PathLength(const Vec3& from, const Vec3& to) const override;
  bool FindPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const override;

  // Bakes the current scene's mesh now, from its geometry and live gates. Agents take up their
  // places on the new mesh and plan their paths again at their next update.
  void Bake();
  // The last bake's result is kept and used again while the geometry stays the same (a scene
  // started again); this drops it, so the next bake starts afresh.
  void ForgetCachedMesh();

  static NavigationSystem* Of(const Services& services);
  // Where the meshes baked ahead of time are: "<folder>/<scene name>.navmesh" (see
  // engine/navigation/baked_navmesh.h). A scene whose file holds a mesh of its very geometry uses
  // it instead of baking.
  void SetBakedMeshFolder(std::filesystem::path folder);
  // Writes the current scene's mesh to its file in that folder (baking it first if due).
  bool WriteBakedMesh(std::string& error) const;
  // Where the current scene's mesh came from.
  enum class MeshSource { kNone, kBaked, kKept, kFile };
  MeshSource Source() const;

  // The current mesh's polygons, for pictures of it: each one's outline on its surface, the
  // island it is on (polygons joined by their edges, whatever the gates), whether it lies in a
  // gate and whether that gate is closed now, and whether `keeper` (when given) keeps to it.
  struct MeshPolygon {
    std::vector<Vec3> outline;
    int island = -1;
    bool gate = false;
    bool closed = false;
    bool kept = false;
  };
  std::vector<MeshPolygon> Polygons(const NavAgent* keeper = nullptr) const;

  // Called by the components.
  void AddAgent(NavAgent& agent);
  void RemoveAgent(NavAgent& agent);
  // Bakes if due, then places the agent if it is new or its object was moved.
  void SyncAgent(const NavAgent& agent) const;
  bool WarpAgent(NavAgent& agent, const Vec3& position);
  void AddGate(NavGate& gate);
  void RemoveGate(NavGate& gate);
  void GateChanged(NavGate& gate);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

void InstallNavigation(Runtime& runtime);

class Registry;
// The agent and the door gate, by name with their fields (navigation_types.cpp).
void RegisterNavigationTypes(Registry& registry);

}  // namespace lh
