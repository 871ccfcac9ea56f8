#include <algorithm>
#include <utility>
#include <vector>

#include "engine/physics/physics_core.h"

namespace lh {

using namespace physics_detail;

namespace {

// Contacts settle a little into each other; a move may take a body this much deeper into a solid.
constexpr btScalar kSettle = 0.005f;

// The deepest contact between a mover and the body it meets, and the way the body leaves it.
class DeepestContact final : public btCollisionWorld::ContactResultCallback {
 public:
  explicit DeepestContact(const btCollisionObject& body) : body_(body) {}
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (-cp.getDistance() <= depth) return 0;
    depth = -cp.getDistance();
    // The normal is on the second object and points toward the first.
    way = a->getCollisionObject() == &body_ ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    return 0;
  }
  btScalar depth = 0;
  btVector3 way{0, 0, 0};

 private:
  const btCollisionObject& body_;
};

// How deep a body is in each solid it touches: static geometry and kinematic bodies, but for the
// one that moves.
class SolidDepths final : public btCollisionWorld::ContactResultCallback {
 public:
  SolidDepths(const btCollisionObject& body, const btCollisionObject& mover)
      : body_(body), mover_(mover) {
    m_collisionFilterGroup = kGroupDynamic;
    m_collisionFilterMask = kGroupStatic | kGroupKinematic;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != &mover_ && ContactResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    const btCollisionObject* solid =
        a->getCollisionObject() == &body_ ? b->getCollisionObject() : a->getCollisionObject();
    const btScalar depth = -cp.getDistance();
    for (auto& [o, d] : depths)
      if (o == solid) {
        d = std::max(d, depth);
        return 0;
      }
    depths.emplace_back(solid, depth);
    return 0;
  }
  btScalar In(const btCollisionObject* solid) const {
    for (const auto& [o, d] : depths)
      if (o == solid) return d;
    return 0;
  }
  std::vector<std::pair<const btCollisionObject*, btScalar>> depths;

 private:
  const btCollisionObject& body_;
  const btCollisionObject& mover_;
};

}  // namespace

bool PhysicsWorld::Core::WouldPress(btRigidBody& mover, const btTransform& to) {
  btVector3 lo, hi;
  mover.getCollisionShape()->getAabb(to, lo, hi);
  const btTransform from = mover.getWorldTransform();
  for (Rigidbody* rb : bodies_) {
    Rigidbody::Impl& d = *rb->EngineData();
    if (!d.inWorld || d.kinematic || d.parts.empty()) continue;
    btRigidBody& body = *d.body;
    btVector3 blo, bhi;
    body.getAabb(blo, bhi);
    if (!Overlap(lo, hi, blo, bhi)) continue;

    DeepestContact push(body);
    mover.setWorldTransform(to);
    world_->contactPairTest(&mover, &body, push);
    mover.setWorldTransform(from);
    if (push.depth <= kSettle) continue;

    const btTransform at = body.getWorldTransform();
    SolidDepths before(body, mover), after(body, mover);
    world_->contactTest(&body, before);
    btTransform out = at;
    out.setOrigin(at.getOrigin() + push.way * push.depth);
    body.setWorldTransform(out);
    world_->contactTest(&body, after);
    body.setWorldTransform(at);
    // Pushed along a wall, or up a slope, a body goes little deeper; pushed into it, by most of
    // the push.
    const btScalar allowed = std::max(kSettle, push.depth / 2);
    for (const auto& [solid, depth] : after.depths)
      if (depth - before.In(solid) > allowed) return true;
  }
  return false;
}

}  // namespace lh
