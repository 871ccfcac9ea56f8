/*
 * Puts points and agents onto the mesh. Sync gets the mesh made if due, then calls Place when the
 * object has moved or a placement is due; Place goes through SnapAgent to Snap and restarts the
 * corridor on the polygon found. The islands that limit the search are kept per agent and worked
 * out again when the mesh generation or the agent's home changes.
 */
#include <algorithm>
#include <limits>

#include "engine/navigation/navigation_state.h"

namespace lh {

using namespace nav_detail;

float NavigationSystem::State::SurfaceY(dtPolyRef ref, const Vec3& p) const {
  const Float3 f = ToFloat3(p);
  float h = p.y;
  // Fails when p is not over the polygon; the height of its closest point then stands in, and p's
  // own height last. Needs a mesh.
  if (dtStatusSucceed(mesh->query->getPolyHeight(ref, f.data(), &h))) return h;
  float closest[3];
  if (dtStatusSucceed(mesh->query->closestPointOnPoly(ref, f.data(), closest, nullptr)))
    return closest[1];
  return p.y;
}

bool NavigationSystem::State::Snap(const Vec3& at, float reach, const dtQueryFilter& filter,
                                   const std::vector<char>* allowed, bool under, dtPolyRef& ref,
                                   Vec3& point) {
  ref = 0;
  // Written as a negation so that a NaN reach fails as well as a negative one.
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
    // For a body at height 0, a floor at 0 passes but a table at 0.75 is above the 0.4 climb.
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
  // The query gathers polygons by their boxes, so the point found can still lie too far away and
  // is measured again. The fallback's limit is the search cube's corner: a reach of 2.5 gives 3 *
  // 6.25 = 18.75, about 4.33 metres.
  if (belowRef && at.y - highest <= reach) {
    ref = belowRef;
    point = belowPoint;
  } else if (nearestRef && nearest <= 3 * reach * reach) {
    ref = nearestRef;
    point = nearestPoint;
  }
  return ref != 0;
}

const std::vector<char>* NavigationSystem::State::Allowed(const NavAgent& a, NavAgent::Impl& im) {
  if (!mesh) return nullptr;
  if (im.islandsOf != generation || im.homeSeen != a.homeVersion_) {
    im.islandsOf = generation;
    im.homeSeen = a.homeVersion_;
    // Forgets claimed islands too, since island numbers mean nothing on another mesh.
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

void NavigationSystem::State::Claim(NavAgent::Impl& im, dtPolyRef ref) {
  const int island = mesh ? mesh->IslandOf(ref) : -1;
  if (island < 0 || static_cast<std::size_t>(island) >= im.allowed.size()) return;
  im.allowed[static_cast<std::size_t>(island)] = 1;
  im.anyAllowed = true;
}

bool NavigationSystem::State::SnapAgent(const NavAgent& a, NavAgent::Impl& im, const Vec3& at,
                                        dtPolyRef& ref, Vec3& point) {
  const std::vector<char>* allowed = Allowed(a, im);
  // An open polygon within reach beats a closed gate's, even one right underfoot; the second try
  // accepts the gate.
  if (!Snap(at, kPlaceReach, pathFilter, allowed, true, ref, point) &&
      !Snap(at, kPlaceReach, moveFilter, allowed, true, ref, point))
    return false;
  // With no known home, the first island it lands on becomes the only one for later snaps.
  if (!allowed) Claim(im, ref);
  return true;
}

void NavigationSystem::State::Place(const NavAgent& a, NavAgent::Impl& im, const Vec3& at) {
  im.placementDue = false;
  // Noted even when the snap fails, so Sync does not try again until the object moves or a
  // placement falls due.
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
  // The reset threw away the polygons ahead; a pending request will plan anyway.
  if (im.hasPath && !im.requestPending) im.replanDue = true;
  im.velocity = {};
}

void NavigationSystem::State::Sync(const NavAgent& a, NavAgent::Impl& im) {
  // Comes before the test below because a bake sets placementDue.
  EnsureMesh();
  const Vec3 at = a.Object().Position();
  if (im.placementDue || !ApproxEqual(at, im.lastSeen, kMovedObject)) Place(a, im, at);
}

}  // namespace lh
