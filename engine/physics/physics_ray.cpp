/*
 * Casts rays against the world with closed-form tests for boxes, spheres and capsules, leaving
 * other shapes to Bullet's rayTestSingle. CastRay lets the broad phase walk its tree for one ray,
 * while CastRays gathers the leaves around a whole batch once and checks each ray against their
 * bounds. Both hand candidates to RayVisit, which moves the ray into the object's frame, runs the
 * matching test and reports to the caller's result callback. The shape tests expect a unit
 * direction, so their `t` is a distance, and they report no hit for a ray that starts inside the
 * shape.
 */
#include "engine/physics/physics_ray.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/static_tree_broadphase.h"

namespace lh {

// Clips the ray to the slab between each pair of faces and keeps the span common to all three.
// With h = 1, o = (-3, 0, 0), d = (1, 0, 0) and length 10, x gives 2 to 4, so t = 2 and the normal
// is -x. `t` and `normal` are written only on a hit.
bool RayBox(const btVector3& h, const btVector3& o, const btVector3& d, btScalar length,
            btScalar& t, btVector3& normal) {
  if (std::fabs(o.x()) <= h.x() && std::fabs(o.y()) <= h.y() && std::fabs(o.z()) <= h.z())
    return false;  // starts inside
  // Starting from 0 and the length rejects boxes behind the origin or beyond the ray's end, since
  // enter then passes leave.
  btScalar enter = 0, leave = length;
  int axis = -1;
  btScalar side = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < btScalar(1e-12)) {
      if (std::fabs(o[i]) > h[i]) return false;  // parallel to this slab and outside it
      continue;
    }
    const btScalar inv = btScalar(1) / d[i];
    btScalar t0 = (-h[i] - o[i]) * inv;
    btScalar t1 = (h[i] - o[i]) * inv;
    // Moving in the positive direction the ray enters by the negative face; the swap below means
    // it travels the other way and enters by the positive one.
    btScalar s = -1;
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    if (t0 > enter) {
      enter = t0;
      axis = i;
      side = s;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (axis < 0) return false;
  t = enter;
  normal.setZero();
  normal[axis] = side;
  return true;
}

// Solves |o + t * d| = r for the nearer root; the t^2 factor is 1 because d has unit length. With
// r = 1, o = (-3, 0, 0) and d = (1, 0, 0), c = 8, b = -3 and disc = 1, so the hit is at 3 - 1 = 2.
bool RaySphere(btScalar r, const btVector3& o, const btVector3& d, btScalar length, btScalar& t,
               btVector3& normal) {
  const btScalar c = o.length2() - r * r;
  if (c <= 0) return false;  // starts inside
  const btScalar b = o.dot(d);
  if (b >= 0) return false;  // heading away
  const btScalar disc = b * b - c;
  if (disc < 0) return false;
  const btScalar hit = -b - std::sqrt(disc);
  if (hit < 0 || hit > length) return false;
  t = hit;
  normal = (o + d * hit) / r;
  return true;
}

// Takes the nearest of the hits on the side and the two caps. For up = y, r = 1, hh = 1 and a ray
// straight down from y = 5, the side is skipped and the upper cap gives 4 - 1 = 3, the top at y =
// 2.
bool RayCapsule(btScalar r, btScalar hh, int up, const btVector3& o, const btVector3& d,
                btScalar length, btScalar& t, btVector3& normal) {
  const auto axial = [&](const btVector3& v) { return v[up]; };
  const auto radial = [&](btVector3 v) {
    v[up] = 0;
    return v;
  };
  // Inside: nearer the axis segment than the radius.
  const btScalar along = std::clamp(axial(o), -hh, hh);
  btVector3 nearest(0, 0, 0);
  nearest[up] = along;
  if ((o - nearest).length2() <= r * r) return false;

  btScalar best = std::numeric_limits<btScalar>::max();
  // The side: an infinite cylinder, kept between the caps.
  const btVector3 ro = radial(o), rd = radial(d);
  const btScalar a = rd.length2();
  // A ray along the axis has no radial motion and can only meet a cap; dividing by `a` would fail.
  if (a > btScalar(1e-12)) {
    const btScalar b = ro.dot(rd);
    const btScalar c = ro.length2() - r * r;
    const btScalar disc = b * b - a * c;
    if (disc >= 0) {
      const btScalar hit = (-b - std::sqrt(disc)) / a;
      const btScalar y = axial(o) + axial(d) * hit;
      // A start within the infinite cylinder but beyond a cap gives a negative root here, and the
      // caps decide instead.
      if (hit >= 0 && hit <= length && std::fabs(y) <= hh) {
        best = hit;
        normal = radial(o + d * hit) / r;
      }
    }
  }
  // The caps: half spheres beyond the ends of the axis.
  for (const btScalar end : {hh, -hh}) {
    btVector3 centre(0, 0, 0);
    centre[up] = end;
    btScalar hit;
    btVector3 n;
    if (!RaySphere(r, o - centre, d, length, hit, n) || hit >= best) continue;
    // The inner half of each cap's sphere lies inside the capsule, so a hit there is not on its
    // surface.
    if ((end > 0 && n[up] < 0) || (end < 0 && n[up] > 0)) continue;  // within the side
    best = hit;
    normal = n;
  }
  // Accepted hits are within the length, so this is true only when `best` still has its starting
  // value.
  if (best > length) return false;
  t = best;
  return true;
}

namespace {

// What Bullet's own world ray does for each object the broad phase finds along the ray, with the
// exact tests in front.
class RayVisit final : public btBroadphaseRayCallback {
 public:
  RayVisit(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result)
      : from_(from), result_(result) {
    fromTrans_.setIdentity();
    fromTrans_.setOrigin(from);
    toTrans_.setIdentity();
    toTrans_.setOrigin(to);
    const btVector3 delta = to - from;
    length_ = delta.length();
    // Any unit vector will do for a ray of no length; it keeps the division from producing NaN.
    dir_ = length_ > 0 ? delta / length_ : btVector3(1, 0, 0);
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir_[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / dir_[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0;
    }
    // Equals the length, so bounds tests along the unit direction work in distance, not in
    // fractions.
    m_lambda_max = dir_.dot(delta);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    // A hit at the very start cannot be beaten, so the walk may stop. CastRays ignores the return
    // value, but later leaves then end here at once.
    if (result_.m_closestHitFraction == btScalar(0)) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result_.needsCollision(object->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    const int type = shape->getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE &&
        type != CAPSULE_SHAPE_PROXYTYPE) {
      btCollisionWorld::rayTestSingle(fromTrans_, toTrans_, object, shape, pose, result_);
      return true;
    }
    const btVector3 o = pose.invXform(from_);
    // The transposed rotation is its inverse and keeps lengths, so `t` found in the object's frame
    // is also the world distance.
    const btVector3 d = pose.getBasis().transpose() * dir_;
    btScalar t = 0;
    btVector3 normal;
    bool hit = false;
    switch (type) {
      case BOX_SHAPE_PROXYTYPE:
        hit = RayBox(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), o, d,
                     length_, t, normal);
        break;
      case SPHERE_SHAPE_PROXYTYPE:
        hit = RaySphere(static_cast<const btSphereShape*>(shape)->getRadius(), o, d, length_, t,
                        normal);
        break;
      default:  // the capsule
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        hit = RayCapsule(capsule->getRadius(), capsule->getHalfHeight(), capsule->getUpAxis(), o, d,
                         length_, t, normal);
        break;
    }
    if (hit) {
      // Bullet wants a fraction of the ray, hence the division; both casts skip rays of no length.
      // The normal is still in the object's frame, which the `false` passed on tells the callback.
      btCollisionWorld::LocalRayResult r(object, nullptr, normal, t / length_);
      if (r.m_hitFraction <= result_.m_closestHitFraction) result_.addSingleResult(r, false);
    }
    return true;
  }

 private:
  btVector3 from_, dir_;
  btTransform fromTrans_, toTrans_;
  btScalar length_ = 0;
  btCollisionWorld::RayResultCallback& result_;
};

}  // namespace

void CastRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& result) {
  if ((to - from).length2() <= 0) return;  // a ray of no length meets nothing
  RayVisit visit(from, to, result);
  world.getBroadphase()->rayTest(from, to, visit);
}

void CastRays(StaticTreeBroadphase& broadphase, std::span<const RayJob> rays,
              std::vector<const btDbvtNode*>& leaves) {
  // The inverted box lets the first ray's ends set both corners. Rays of no length are left out,
  // as they would only enlarge the search.
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  bool any = false;
  for (const RayJob& ray : rays) {
    if ((ray.to - ray.from).length2() <= 0) continue;
    lo.setMin(ray.from);
    lo.setMin(ray.to);
    hi.setMax(ray.from);
    hi.setMax(ray.to);
    any = true;
  }
  if (!any) return;
  // A centimetre round the box: a leaf that a ray's test of its bounds passes by a rounding
  // error outside the box is found too.
  const btVector3 margin(0.01f, 0.01f, 0.01f);
  broadphase.LeavesIn(lo - margin, hi + margin, leaves);
  for (const RayJob& ray : rays) {
    if ((ray.to - ray.from).length2() <= 0) continue;
    RayVisit visit(ray.from, ray.to, *ray.result);
    // A leaf whose bounds the ray passes through has every tree node above it passed as well
    // (their bounds hold its own), so the tree's walk would have come to it.
    for (const btDbvtNode* leaf : leaves) {
      const btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};
      // Receives the entry distance from btRayAabb2, which is not used; only whether the bounds
      // are met counts.
      btScalar tmin = 1;
      if (btRayAabb2(ray.from, visit.m_rayDirectionInverse, visit.m_signs, bounds, tmin, 0,
                     visit.m_lambda_max))
        visit.process(static_cast<const btBroadphaseProxy*>(leaf->data));
    }
  }
}

}  // namespace lh
