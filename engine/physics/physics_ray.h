#pragma once
// Ray casts through the physics world's broad phase, with boxes, spheres and capsules tested
// exactly (a few dozen arithmetic operations instead of Bullet's iterative convex cast, which is
// most of what a ray costs in a house of boxes). Other shapes are left to Bullet.
//
// As with Bullet's convex casts, a box, sphere or capsule that contains the ray's origin is not
// hit. Results go to `result` as btCollisionWorld::rayTest sends them: the shape's local normal,
// to be turned by the object's basis.

#include <btBulletCollisionCommon.h>

#include <span>
#include <vector>

namespace lh {

void CastRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& result);

class StaticTreeBroadphase;

// Many rays near one another (a body's probes all round it): the broad phase is walked once, for
// the box they all lie in, and each ray then meets what was found there in the order its own
// walk of the trees would meet it, so that each result is the one CastRay gives. `leaves` is
// room for what the walk finds.
struct RayJob {
  btVector3 from, to;
  btCollisionWorld::RayResultCallback* result = nullptr;
};
void CastRays(StaticTreeBroadphase& broadphase, std::span<const RayJob> rays,
              std::vector<const btDbvtNode*>& leaves);

// The exact tests, in the shape's own frame: the distance along the unit `dir` from `origin` to
// the surface, with the surface's normal there; false when the ray misses within `length` or
// starts inside.
bool RayBox(const btVector3& halfExtents, const btVector3& origin, const btVector3& dir,
            btScalar length, btScalar& t, btVector3& normal);
bool RaySphere(btScalar radius, const btVector3& origin, const btVector3& dir, btScalar length,
               btScalar& t, btVector3& normal);
// A capsule along its local axis `up` (0, 1 or 2), of `radius` and `halfHeight` between the
// centres of its caps.
bool RayCapsule(btScalar radius, btScalar halfHeight, int up, const btVector3& origin,
                const btVector3& dir, btScalar length, btScalar& t, btVector3& normal);

}  // namespace lh
