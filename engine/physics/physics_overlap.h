#pragma once
// Exact overlap tests for the shapes a house is made of (boxes, spheres, capsules), for trigger
// volumes: whether two shapes touch, without the contact points Bullet's algorithms work out.

#include <btBulletCollisionCommon.h>

namespace lh {

// The squared distance from the segment a–b to the box of half extents `h` about the origin (in
// the box's frame); 0 when they meet. `at`, when given, receives where along the segment (0 at a,
// 1 at b) the nearest point is.
btScalar SegmentBoxDistance2(const btVector3& a, const btVector3& b, const btVector3& h,
                             btScalar* at = nullptr);

enum class Touch { kNo, kYes, kUnknown };

// Do the two shapes, placed at `ta` and `tb`, touch or overlap? kUnknown for shapes these tests
// do not cover (the caller asks Bullet then).
Touch ShapesTouch(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b,
                  const btTransform& tb);

}  // namespace lh
