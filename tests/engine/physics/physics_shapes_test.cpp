// The physics world's exact ray and overlap tests for boxes, spheres and capsules, held against
// Bullet's own iterative answers on random placements.

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/physics/capsule_box_collision.h"
#include "engine/physics/physics_overlap.h"
#include "engine/physics/physics_ray.h"

namespace lh::test {
namespace {

btTransform RandomPose(std::mt19937& rng, float spread) {
  std::uniform_real_distribution<float> u(-1, 1);
  btQuaternion q(u(rng), u(rng), u(rng), u(rng) + 1.5f);
  q.normalize();
  return btTransform(q, btVector3(u(rng), u(rng), u(rng)) * spread);
}

// Bullet's GJK on the shapes' cores, with the margins added back: how far apart the two are (0
// when they overlap).
float BulletGap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                const btTransform& tb) {
  btGjkEpaSolver2::sResults r;
  if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, btVector3(1, 0, 0), r)) return 0;
  return std::max(0.0f, r.distance - a.getMargin() - b.getMargin());
}

TEST(PhysicsShapes, OverlapsAgreeWithBulletAwayFromTheSurface) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> size(0.1f, 1.5f);
  int decided = 0, touching = 0;
  for (int i = 0; i < 3000; ++i) {
    // Margins are zero so that Bullet's shapes are the sharp ones the exact tests use.
    btBoxShape box(btVector3(size(rng), size(rng), size(rng)));
    box.setMargin(0);
    const btTransform tbox = RandomPose(rng, 2);
    const int kind = i % 3;
    btBoxShape other(btVector3(size(rng), size(rng), size(rng)));
    other.setMargin(0);
    btSphereShape ball(size(rng));
    btCapsuleShape capsule(size(rng) * 0.5f, size(rng));
    const btConvexShape& shape = kind == 0   ? static_cast<const btConvexShape&>(other)
                                 : kind == 1 ? static_cast<const btConvexShape&>(ball)
                                             : static_cast<const btConvexShape&>(capsule);
    const btTransform tother = RandomPose(rng, 2);
    const Touch exact = ShapesTouch(box, tbox, shape, tother);
    ASSERT_NE(exact, Touch::kUnknown) << "kind " << kind;
    // GJK is exact only to a tolerance: judge the placements clearly apart or clearly in.
    const float gap = BulletGap(box, tbox, shape, tother);
    if (gap > 1e-3f) {
      EXPECT_EQ(exact, Touch::kNo) << "case " << i << " kind " << kind << " gap " << gap;
      ++decided;
    } else if (gap == 0) {
      EXPECT_EQ(exact, Touch::kYes) << "case " << i << " kind " << kind;
      ++decided;
      ++touching;
    }
  }
  EXPECT_GT(decided, 2500);
  EXPECT_GT(touching, 300);  // both answers were put to the test
  btCylinderShape cylinder(btVector3(1, 1, 1));
  btBoxShape box(btVector3(1, 1, 1));
  // Shapes the exact tests leave to Bullet.
  EXPECT_EQ(ShapesTouch(cylinder, btTransform::getIdentity(), cylinder, btTransform::getIdentity()),
            Touch::kUnknown);
  EXPECT_EQ(ShapesTouch(box, btTransform::getIdentity(), cylinder, btTransform::getIdentity()),
            Touch::kUnknown);
}

TEST(PhysicsShapes, SegmentToBoxDistanceMatchesADenseSearch) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-3, 3);
  const btVector3 h(1, 0.5f, 2);
  for (int i = 0; i < 500; ++i) {
    const btVector3 a(u(rng), u(rng), u(rng)), b(u(rng), u(rng), u(rng));
    float best = 1e9f;
    for (int k = 0; k <= 4000; ++k) {
      const btVector3 p = a + (b - a) * (static_cast<float>(k) / 4000);
      btVector3 q = p;
      for (int j = 0; j < 3; ++j) q[j] = std::clamp(q[j], -h[j], h[j]);
      best = std::min(best, (p - q).length());
    }
    EXPECT_NEAR(std::sqrt(SegmentBoxDistance2(a, b, h)), best, 2e-3f) << "case " << i;
  }
}

// The first point of a ray inside the shape, found by marching along it in millimetre steps.
TEST(PhysicsShapes, RaysStopAtTheFirstPointInsideTheShape) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1, 1), size(0.2f, 1.5f);
  int hits = 0, inside = 0;
  for (int i = 0; i < 1500; ++i) {
    const btVector3 origin(u(rng) * 3, u(rng) * 3, u(rng) * 3);
    // Aimed near the shape, so that most rays hit it and some pass by.
    const btVector3 dir = (btVector3(u(rng), u(rng), u(rng)) * 1.5f - origin).normalized();
    const float length = 8;
    const btVector3 h(size(rng), size(rng), size(rng));
    const float radius = size(rng) * 0.5f, half = size(rng) * 0.5f;
    const int kind = i % 3, up = i % 2;
    const auto contains = [&](const btVector3& p) {
      if (kind == 0)
        return std::fabs(p.x()) <= h.x() && std::fabs(p.y()) <= h.y() && std::fabs(p.z()) <= h.z();
      if (kind == 1) return p.length() <= radius;
      btVector3 axis(0, 0, 0);
      axis[up] = std::clamp(p[up], -half, half);
      return (p - axis).length() <= radius;
    };
    btScalar t = 0;
    btVector3 normal;
    const bool hit = kind == 0   ? RayBox(h, origin, dir, length, t, normal)
                     : kind == 1 ? RaySphere(radius, origin, dir, length, t, normal)
                                 : RayCapsule(radius, half, up, origin, dir, length, t, normal);
    if (contains(origin)) {
      EXPECT_FALSE(hit) << "case " << i << ": a ray from inside hits nothing";
      ++inside;
      continue;
    }
    float first = -1;
    for (int k = 0; k <= 8000 && first < 0; ++k)
      if (contains(origin + dir * (k * 1e-3f))) first = k * 1e-3f;
    if (first < 0) {
      EXPECT_FALSE(hit) << "case " << i << " kind " << kind;
      continue;
    }
    ASSERT_TRUE(hit) << "case " << i << " kind " << kind << " enters at " << first;
    ++hits;
    EXPECT_NEAR(t, first, 1.5e-3f) << "case " << i << " kind " << kind;
    EXPECT_NEAR(normal.length(), 1, 1e-4f);
    EXPECT_LT(normal.dot(dir), 1e-4f) << "the normal faces the ray";
    // Just off the surface along the normal is outside, just in is inside.
    const btVector3 at = origin + dir * t;
    EXPECT_FALSE(contains(at + normal * 2e-3f)) << "case " << i << " kind " << kind;
    EXPECT_TRUE(contains(at - normal * 2e-3f)) << "case " << i << " kind " << kind;
  }
  EXPECT_GT(hits, 300);
  EXPECT_GT(inside, 10);
}

// A capsule dropped on a box comes to rest on it, whichever of the two the pair lists first and
// however the capsule lies.
TEST(PhysicsShapes, CapsulesRestOnBoxes) {
  struct Case {
    const char* what;
    bool capsuleFirst;
    int up;  // the capsule's axis
    float restY;
  };
  // Radius 0.4, half height 0.5: upright its centre rests at 0.9, lying down at 0.4.
  for (const Case& c :
       {Case{"upright, capsule first", true, 1, 0.9f}, Case{"upright, box first", false, 1, 0.9f},
        Case{"lying down, box first", false, 0, 0.4f}}) {
    SCOPED_TRACE(c.what);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    CapsuleBoxCreateFunc normal(false), swapped(true);
    RegisterCapsuleBox(dispatcher, normal, swapped);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});
    btBoxShape floorShape({10, 0.1f, 10});
    btCollisionObject floor;
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.1f, 0}));
    btCapsuleShape upright(0.4f, 1.0f);
    btCapsuleShapeX lying(0.4f, 1.0f);
    btCapsuleShape& shape = c.up == 1 ? upright : static_cast<btCapsuleShape&>(lying);
    btVector3 inertia;
    shape.calculateLocalInertia(1, inertia);
    btRigidBody body(1, nullptr, &shape, inertia);
    body.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, 2, 0}));
    body.setAngularFactor(0);
    if (!c.capsuleFirst) world.addCollisionObject(&floor);
    world.addRigidBody(&body);
    if (c.capsuleFirst) world.addCollisionObject(&floor);
    for (int i = 0; i < 180; ++i) world.stepSimulation(1 / 60.0f, 0);
    EXPECT_NEAR(body.getWorldTransform().getOrigin().y(), c.restY, 0.01f);
    EXPECT_LT(body.getLinearVelocity().length(), 0.05f);
    world.removeRigidBody(&body);
    world.removeCollisionObject(&floor);
  }
}

}  // namespace
}  // namespace lh::test
