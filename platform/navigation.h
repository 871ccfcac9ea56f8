#pragma once
// The navigation mesh and the agents that walk it.
//
// The mesh is baked when a scene starts, from its static, non-trigger colliders whose
// `navigationStatic` is set: floors and stairs become walkable, walls cut it, and colliders whose
// `navigationWalkable` is false (furniture) are obstacles whose tops are not walked on. An agent
// answers a destination at its next navigation update (PathPending until then), then walks the
// path at its speed over the floor, its feet on the surface (ramps and stairs included), turning to
// face where it goes; it ignores physics bodies. A destination is taken to the floor under it
// (the highest surface below it, or at most a step above), else to the nearest point of the mesh.
// Requests made while the agent is off the mesh change nothing. If the game moves the agent's
// object, the agent takes up the new place (snapped onto the mesh) at its next update.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/scene_object.h"

namespace lh {

class NavAgent final : public Component {
 public:
  NavAgent();  // out of line: Impl is complete only in the engine
  ~NavAgent() override;
  // The scene's size of the agent. The mesh is baked for one agent of 0.4 m by 1.8 m, whatever
  // these say.
  float radius = 0.4f;
  float height = 1.8f;
  float angularSpeed = 360;  // degrees per second
  float acceleration = 8;    // metres per second², for speeding up and (with auto-braking) braking
  float stoppingDistance = 0;

  bool IsOnNavMesh() const;
  bool IsStopped() const { return stopped_; }
  void SetStopped(bool stopped);
  float Speed() const { return speed_; }
  void SetSpeed(float speed);
  // False (and nothing changes) when off the mesh.
  bool SetDestination(const Vec3& target);
  Vec3 Destination() const { return destination_; }
  // A path being walked; false once the agent has reached its end, or when none was found.
  bool HasPath() const;
  bool PathPending() const;
  // Along the path from the agent to its end; 0 when there is none; infinite before the agent
  // was ever given a destination. While a path is pending it is
  // the remaining distance of the path before.
  float RemainingDistance() const;
  bool AutoBraking() const { return autoBraking_; }
  void SetAutoBraking(bool on) { autoBraking_ = on; }
  Vec3 Velocity() const;
  // Puts the agent at `position` (snapped onto the mesh), dropping its path.
  bool Warp(const Vec3& position);
  // The part of the mesh the agent belongs to: every polygon that can be walked to from one of
  // these points, through any gate, open or closed. Placements, warps and destinations snap only
  // onto that part, so the agent is never put on a patch it cannot walk from (a sealed space, the
  // top of a wardrobe). Without home points it is the part where the agent was first placed.
  void SetHome(std::vector<Vec3> points);
  const std::vector<Vec3>& Home() const { return home_; }

  struct Impl;
  Impl* EngineData() const { return impl_.get(); }
  void SetEngineData(std::unique_ptr<Impl> impl);

  // Engine side: the navigation system keeps these in step.
  bool stopped_ = false;
  float speed_ = 3.5f;
  bool autoBraking_ = true;
  Vec3 destination_{};
  std::vector<Vec3> home_;
  unsigned homeVersion_ = 0;  // counts the changes of home_

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::unique_ptr<Impl> impl_;
};

// A box across a doorway; while closed, agents' paths do not pass through it.
class NavGate final : public Component {
 public:
  Vec3 center{};
  Vec3 size{1, 2, 0.3f};
  bool Closed() const { return closed_; }
  void SetClosed(bool closed);
  bool closedAtStart = false;  // scene setting

 protected:
  void Awake() override { closed_ = closedAtStart; }
  // A live gate shapes the mesh; a disabled one (or one on an inactive object) is open.
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool closed_ = false;
};

class Navigation {
 public:
  virtual ~Navigation() = default;
  virtual bool HasMesh() const = 0;
  // The nearest point of the mesh within `maxDistance` of `position`.
  virtual bool SamplePosition(const Vec3& position, float maxDistance, Vec3& onMesh) const = 0;
  // Length of the shortest path, or a negative number when there is none.
  virtual float PathLength(const Vec3& from, const Vec3& to) const = 0;
  // The corners of the shortest path, both ends included; false when there is none.
  virtual bool FindPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const = 0;
};

}  // namespace lh
