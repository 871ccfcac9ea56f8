/*
 * Plans paths for navigation agents and walks them along the mesh. Update syncs the agent, leaves
 * if it is off the mesh, replans if needed, then runs Move before Turn, because Turn faces along
 * the velocity that Move leaves. Plan and Move both refresh the remaining distance, which decides
 * braking and arrival. The corner and path buffers are not kept per agent, so their contents hold
 * only until the next search.
 */
#include <algorithm>
#include <cmath>

#include "engine/navigation/navigation_state.h"

namespace lh {

using namespace nav_detail;

// Sums the straight pieces from the feet through the corridor's corners: pieces of 3 and 4 give 7.
// At most kMaxCorners are looked at, so a path with more bends reads shorter than it is.
void NavigationSystem::State::UpdateRemaining(NavAgent::Impl& im) {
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

void NavigationSystem::State::Plan(const NavAgent& a, NavAgent::Impl& im) {
  // Cleared before the search, so that one that fails is not repeated every frame on their
  // account.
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
    mesh->query->findPath(start, end, startPos.data(), endPos.data(), &pathFilter, path.data(), &n,
                          kMaxPathPolys);
  }
  // Done even when no path was found, which leaves the corridor as just the polygon underfoot.
  im.corridor.reset(start, startPos.data());
  if (n == 0) {
    im.hasPath = false;
    im.remaining = 0;
    return;
  }
  Float3 goal = ToFloat3(endPoint);
  if (path[static_cast<std::size_t>(n) - 1] != end)  // partial: as near as can be reached
    mesh->query->closestPointOnPoly(path[static_cast<std::size_t>(n) - 1], goal.data(), goal.data(),
                                    nullptr);
  im.corridor.setCorridor(goal.data(), path.data(), n);
  im.hasPath = true;
  UpdateRemaining(im);
  if (im.remaining <= kArrived) {
    im.hasPath = false;
    im.remaining = 0;
  }
}

void NavigationSystem::State::Move(const NavAgent& a, NavAgent::Impl& im, float dt) {
  if (!im.hasPath || a.stopped_) {
    im.velocity = {};
    im.currentSpeed = 0;
    return;
  }
  if (dt <= 0) return;  // the game is paused: hold everything
  // Stopping at stoppingDistance keeps the path, with its distance still remaining; only true
  // arrival, below, drops it.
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
  // This is the highest speed that can still brake to zero in the distance left: with acceleration
  // 8 and 1 to go, the root of 16, so 4. Speeding up is gradual, but a lower desired speed is
  // taken at once.
  if (a.autoBraking_) desired = std::min(desired, std::sqrt(2 * acceleration * toStop));
  im.currentSpeed =
      im.currentSpeed < desired ? std::min(desired, im.currentSpeed + acceleration * dt) : desired;
  float step = std::min(im.currentSpeed * dt, toStop);
  const Vec3 before = im.position;
  // The corridor walks the mesh in plan (x and z); the feet then go onto the surface of the
  // polygon they stand on, up and down ramps and stairs.
  for (int i = 0; i < 8 && step > 1e-6f; ++i) {
    const int n = im.corridor.findCorners(corners.data(), cornerFlags.data(), cornerPolys.data(), 4,
                                          mesh->query.get(), &moveFilter);
    if (n == 0) break;
    const Vec3 corner = ToVec3(corners.data());
    // A corner nearer than the step is reached exactly and the rest is spent on the next one: with
    // a step of 0.5 and a corner 0.2 away, 0.3 remains.
    const Vec3 flat{corner.x - im.position.x, 0, corner.z - im.position.z};
    const float d = flat.Length();
    const Vec3 goal = d <= step ? corner : im.position + flat * (step / d);
    const Float3 g = ToFloat3(goal);
    if (!im.corridor.movePosition(g.data(), mesh->query.get(), &moveFilter)) break;
    im.position = ToVec3(im.corridor.getPos());
    im.position.y = SurfaceY(im.corridor.getFirstPoly(), im.position);
    step -= std::min(d, step);
  }
  // Taken from the ground really covered, so an agent held up by the mesh reports less than its
  // current speed.
  im.velocity = (im.position - before) / dt;
  UpdateRemaining(im);
  if (im.remaining <= kArrived) {
    im.hasPath = false;
    im.remaining = 0;
    im.velocity = {};
    im.currentSpeed = 0;
  }
}

void NavigationSystem::State::Turn(const NavAgent& a, const NavAgent::Impl& im, float dt) {
  const Vec3 flat{im.velocity.x, 0, im.velocity.z};
  if (flat.Length() < 1e-3f || dt <= 0) return;
  SceneObject& o = a.Object();
  const Vec3 forward = o.Forward();
  const float yaw = std::atan2(forward.x, forward.z) / kDegToRad;
  float delta = std::atan2(flat.x, flat.z) / kDegToRad - yaw;
  // Takes the shorter way round: from a yaw of 170 to -170 the difference of -340 becomes 20.
  delta = std::remainder(delta, 360.0f);
  const float most = std::max(0.0f, a.angularSpeed) * dt;
  delta = std::clamp(delta, -most, most);
  o.SetRotation(Quat::AngleAxis(yaw + delta, Vec3::Up()));
}

void NavigationSystem::State::Update(NavAgent& a, float dt, bool gatesChanged) {
  NavAgent::Impl& im = *a.EngineData();
  Sync(a, im);
  if (!im.onMesh) return;
  if (im.requestPending || im.replanDue || (gatesChanged && im.hasPath)) Plan(a, im);
  Move(a, im, dt);
  Turn(a, im, dt);
  SceneObject& o = a.Object();
  if (!ApproxEqual(o.Position(), im.position, kMovedObject)) o.SetPosition(im.position);
  // Read back after the write, so it holds the object's own position even when a tiny difference
  // was not written.
  im.lastSeen = o.Position();
}

}  // namespace lh
