#include "engine/physics/capsule_box_collision.h"

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

#include <cmath>
#include <new>

#include "engine/physics/physics_overlap.h"

namespace lh {
namespace {

// A contact whose normal rises less than this (steeper than 60 degrees) is a side, not a floor.
constexpr btScalar kSteepest = 0.5;

class CapsuleBoxAlgorithm final : public btActivatingCollisionAlgorithm {
 public:
  CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                      const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                      bool swapped)
      : btActivatingCollisionAlgorithm(info, body0, body1), swapped_(swapped) {
    manifold_ = info.m_manifold;
    if (!manifold_) {
      // Contact points are given in the manifold's order: the capsule first.
      const btCollisionObjectWrapper* capsule = swapped ? body1 : body0;
      const btCollisionObjectWrapper* box = swapped ? body0 : body1;
      manifold_ =
          m_dispatcher->getNewManifold(capsule->getCollisionObject(), box->getCollisionObject());
      ownManifold_ = true;
    }
  }
  ~CapsuleBoxAlgorithm() override {
    if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, const btDispatcherInfo& /*info*/,
                        btManifoldResult* result) override {
    if (!manifold_) return;
    const btCollisionObjectWrapper* capsuleWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* boxWrap = swapped_ ? body0 : body1;
    const auto& capsule = *static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
    const auto& box = *static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    const btTransform& tc = capsuleWrap->getWorldTransform();
    const btTransform& tb = boxWrap->getWorldTransform();
    const btVector3 h = box.getHalfExtentsWithMargin();
    const btScalar r = capsule.getRadius();
    btVector3 axis(0, 0, 0);
    axis[capsule.getUpAxis()] = capsule.getHalfHeight();
    // The capsule's axis in the box's frame.
    const btVector3 a = tb.invXform(tc * -axis);
    const btVector3 b = tb.invXform(tc * axis);

    btScalar t = 0;
    const btScalar d2 = SegmentBoxDistance2(a, b, h, &t);
    btVector3 onBox(0, 0, 0),
        normal(0, 1, 0);    // in the box's frame; the normal points out of the box
    btScalar distance = 0;  // between the surfaces, negative when they overlap
    if (d2 > btScalar(1e-12)) {
      const btVector3 p = a + (b - a) * t;
      onBox = p;
      for (int i = 0; i < 3; ++i) onBox[i] = btClamped(p[i], -h[i], h[i]);
      const btScalar d = std::sqrt(d2);
      normal = (p - onBox) / d;
      distance = d - r;
    } else {
      // The axis runs into the box: push the deepest of its ends and middle out through the
      // nearest face.
      btScalar deepest = -1;
      for (const btVector3& p : {a, b, (a + b) * btScalar(0.5)}) {
        int face = 0;
        btScalar least = h[0] - std::fabs(p[0]);
        for (int i = 1; i < 3; ++i)
          if (h[i] - std::fabs(p[i]) < least) {
            least = h[i] - std::fabs(p[i]);
            face = i;
          }
        if (least <= deepest) continue;
        deepest = least;
        normal.setZero();
        normal[face] = p[face] < 0 ? -1 : 1;
        onBox = p;
        onBox[face] = normal[face] * h[face];
        distance = -least - r;
      }
    }
    result->setPersistentManifold(manifold_);
    if (distance < manifold_->getContactBreakingThreshold()) {
      const btVector3 n = tb.getBasis() * normal;
      if (manifold_->getBody0() == capsuleWrap->getCollisionObject()) {
        result->addContactPoint(n, tb * onBox, distance);  // B is the box
      } else {
        // B is the capsule: its normal points at the box, from its own surface.
        result->addContactPoint(-n, tb * onBox + n * distance, distance);
      }
    }
    if (ownManifold_) result->refreshContactPoints();
    // An upright body pressed against a wall slides along it: a side contact holds nothing back
    // along the wall, as a walker's shoulder on a door jamb does not, while floors and ramps keep
    // their grip.
    for (int i = 0; i < manifold_->getNumContacts(); ++i) {
      btManifoldPoint& point = manifold_->getContactPoint(i);
      if (std::fabs(point.m_normalWorldOnB.y()) < kSteepest) point.m_combinedFriction = 0;
    }
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
  }

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool ownManifold_ = false;
  bool swapped_;
};

// The dispatcher's pool hands out blocks the size of its largest built-in algorithm.
static_assert(sizeof(CapsuleBoxAlgorithm) <= sizeof(btConvexConvexAlgorithm));

}  // namespace

btCollisionAlgorithm* CapsuleBoxCreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
  return new (memory) CapsuleBoxAlgorithm(info, body0, body1, m_swapped);
}

void RegisterCapsuleBox(btCollisionDispatcher& dispatcher, CapsuleBoxCreateFunc& normal,
                        CapsuleBoxCreateFunc& swapped) {
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &normal);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &swapped);
}

}  // namespace lh
