/*
 * Answers whether two placed shapes touch by turning each pair into a distance or separating-axis
 * test in one shape's own frame. ShapesTouch picks the pair: when either shape is a box it goes to
 * WithBox with the box first, and two spheres are compared directly. WithBox then runs a box-box
 * axis test, or measures a sphere's centre or a capsule's axis segment against the box and
 * compares with the radius. Distances stay squared, so no root is taken, and shapes that just meet
 * count as touching. Pairs with no test here give kUnknown.
 */
#include "engine/physics/physics_overlap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace lh {

// Both ends must already be in the box's frame. When a equals b no plane is crossed and no piece
// has a slope, so the result is the point's own distance with `at` 0.
btScalar SegmentBoxDistance2(const btVector3& a, const btVector3& b, const btVector3& h,
                             btScalar* at) {
  // Along the segment the squared distance to the box is convex and, between the points where
  // the segment crosses a face plane, a quadratic: its least value is in one of those pieces.
  const btVector3 d = b - a;
  // Room for the worst case: the two ends and two face planes on each of three axes, 2 + 6 = 8.
  std::array<btScalar, 8> cuts{};
  int n = 0;
  cuts[n++] = 0;
  for (int i = 0; i < 3; ++i) {
    // An axis the segment barely moves along has no useful crossing, and dividing by its step
    // could overflow.
    if (std::fabs(d[i]) < btScalar(1e-12)) continue;
    for (const btScalar plane : {-h[i], h[i]}) {
      const btScalar t = (plane - a[i]) / d[i];
      if (t > 0 && t < 1) cuts[n++] = t;
    }
  }
  cuts[n++] = 1;
  for (int i = 1; i < n; ++i)  // a handful of values: insertion sort
    for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
  const auto gap = [&](btScalar t) {
    btScalar sum = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar p = a[i] + t * d[i];
      const btScalar out = p > h[i] ? p - h[i] : (p < -h[i] ? p + h[i] : 0);
      sum += out * out;
    }
    return sum;
  };
  btScalar best = gap(0), bestT = 0;
  if (const btScalar g1 = gap(1); g1 < best) {
    best = g1;
    bestT = 1;
  }
  for (int k = 0; k + 1 < n; ++k) {
    const btScalar t0 = cuts[k], t1 = cuts[k + 1];
    // Crossing two planes at once, at a box edge or corner, leaves equal cuts and an empty piece
    // between them.
    if (t1 - t0 <= 0) continue;
    // Within the piece every axis is either inside its slab or beyond one face: a quadratic.
    const btScalar mid = (t0 + t1) / 2;
    // Sums (a - face + t * d)^2 over the axes outside their slab, keeping only the t^2 and t
    // terms; gap supplies the true value later. With h = 1, a = 3 and d = -4 on one axis, the
    // piece from 0 to 0.5 has qa = 16 and qb = -16, so t = 16 / 32 = 0.5, where the segment
    // reaches the face.
    btScalar qa = 0, qb = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar p = a[i] + mid * d[i];
      if (p > h[i] || p < -h[i]) {
        const btScalar face = p > h[i] ? h[i] : -h[i];
        qa += d[i] * d[i];
        qb += 2 * d[i] * (a[i] - face);
      }
    }
    // The gap is constant here, either zero inside the box or held by axes that do not move, so
    // the piece has no lowest point to solve for.
    if (qa <= 0) continue;
    const btScalar t = std::clamp(-qb / (2 * qa), t0, t1);
    if (const btScalar g = gap(t); g < best) {
      best = g;
      bestT = t;
    }
  }
  // Where the segment runs through the box, any point inside will do: the first one.
  if (best <= 0)
    for (int k = 0; k < n; ++k)
      if (gap(cuts[k]) <= 0) {
        // The cuts are sorted, so the first one with no gap is where the segment enters, or 0 if
        // it starts inside.
        bestT = cuts[k];
        break;
      }
  if (at) *at = bestT;
  return best;
}

namespace {

// Folding p by its absolute value lets one face per axis stand for both. For p = (3, 0, 2) and
// half extents of 1 the sum is 4 + 0 + 1 = 5; a point inside gives 0.
btScalar PointBoxDistance2(const btVector3& p, const btVector3& h) {
  btScalar sum = 0;
  for (int i = 0; i < 3; ++i) {
    const btScalar out = std::max(std::fabs(p[i]) - h[i], btScalar(0));
    sum += out * out;
  }
  return sum;
}

// Separating axes of two boxes: their six face normals and the nine crossings of their edges.
bool BoxesOverlap(const btVector3& ha, const btTransform& ta, const btVector3& hb,
                  const btTransform& tb) {
  const btMatrix3x3& ra = ta.getBasis();
  const btMatrix3x3& rb = tb.getBasis();
  // b in a's frame
  const btMatrix3x3 r = ra.transposeTimes(rb);
  const btVector3 t = ra.transpose() * (tb.getOrigin() - ta.getOrigin());
  // The small addition matters when edges are nearly parallel: their cross product is then almost
  // zero, and rounding alone could appear to separate the boxes. It tips such cases toward
  // overlap.
  btMatrix3x3 absR;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) absR[i][j] = std::fabs(r[i][j]) + btScalar(1e-6);
  for (int i = 0; i < 3; ++i) {
    const btScalar rb2 = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
    if (std::fabs(t[i]) > ha[i] + rb2) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const btScalar ra2 = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
    const btScalar dist = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(dist) > ra2 + hb[j]) return false;
  }
  // The cross products are not normalized; the distance and both radii scale by the same length,
  // so the comparison still holds.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra2 = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
      const btScalar rb2 = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
      const btScalar dist = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
      if (dist > ra2 + rb2) return false;
    }
  }
  return true;
}

// The capsule's axis segment (in world space) and radius.
void CapsuleSegment(const btCapsuleShape& c, const btTransform& tc, btVector3& p0, btVector3& p1) {
  // The half height reaches the centres of the end caps, not the tips, so the radius must still be
  // added around the whole segment.
  btVector3 axis(0, 0, 0);
  axis[c.getUpAxis()] = c.getHalfHeight();
  p0 = tc * -axis;
  p1 = tc * axis;
}

Touch WithBox(const btBoxShape& box, const btTransform& tbox, const btCollisionShape& other,
              const btTransform& tother) {
  const btVector3 h = box.getHalfExtentsWithMargin();
  switch (other.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      return BoxesOverlap(h, tbox, static_cast<const btBoxShape&>(other).getHalfExtentsWithMargin(),
                          tother)
                 ? Touch::kYes
                 : Touch::kNo;
    case SPHERE_SHAPE_PROXYTYPE: {
      const btScalar r = static_cast<const btSphereShape&>(other).getRadius();
      return PointBoxDistance2(tbox.invXform(tother.getOrigin()), h) <= r * r ? Touch::kYes
                                                                              : Touch::kNo;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(other);
      btVector3 p0, p1;
      CapsuleSegment(capsule, tother, p0, p1);
      const btScalar r = capsule.getRadius();
      return SegmentBoxDistance2(tbox.invXform(p0), tbox.invXform(p1), h) <= r * r ? Touch::kYes
                                                                                   : Touch::kNo;
    }
    default:
      return Touch::kUnknown;
  }
}

}  // namespace

Touch ShapesTouch(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b,
                  const btTransform& tb) {
  if (a.getShapeType() == BOX_SHAPE_PROXYTYPE)
    return WithBox(static_cast<const btBoxShape&>(a), ta, b, tb);
  // The arguments swap together with their transforms; touching is symmetric, so the answer is the
  // same.
  if (b.getShapeType() == BOX_SHAPE_PROXYTYPE)
    return WithBox(static_cast<const btBoxShape&>(b), tb, a, ta);
  if (a.getShapeType() == SPHERE_SHAPE_PROXYTYPE && b.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const btScalar r = static_cast<const btSphereShape&>(a).getRadius() +
                       static_cast<const btSphereShape&>(b).getRadius();
    return (ta.getOrigin() - tb.getOrigin()).length2() <= r * r ? Touch::kYes : Touch::kNo;
  }
  return Touch::kUnknown;
}

}  // namespace lh
