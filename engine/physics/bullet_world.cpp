#include "engine/physics/physics_core.h"

namespace lh {

using namespace physics_detail;

namespace {

// Bullet's working arrays only ever grow; they are sized up front for a house (a few hundred
// contact pairs among a few dozen bodies), so that play never stops to allocate.
constexpr int kReservedPairs = 1024;
constexpr int kReservedManifolds = 512;
constexpr int kReservedBodies = 256;
constexpr int kReservedContacts = 1024;

// Trigger pairs need no contact points, only whether they overlap: the dispatcher hands them to
// the world (`TriggerNear`), which tests them without Bullet's contact
// algorithms (a trigger volume around a body is a deep penetration, the costliest case).
void TriggerAwareNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info);

class Dispatcher final : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, PhysicsWorld::Core& core)
      : btCollisionDispatcher(config), core_(core) {
    m_manifoldsPtr.reserve(kReservedManifolds);
    setNearCallback(TriggerAwareNearCallback);
  }
  PhysicsWorld::Core& Owner() const { return core_; }

 private:
  PhysicsWorld::Core& core_;
};

class Solver final : public btSequentialImpulseConstraintSolver {
 public:
  Solver() {
    m_tmpSolverBodyPool.reserve(kReservedBodies);
    m_tmpSolverContactConstraintPool.reserve(kReservedContacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * kReservedContacts);
    m_orderTmpConstraintPool.reserve(kReservedContacts);
    m_orderFrictionConstraintPool.reserve(2 * kReservedContacts);
  }
};

// The pair cache's hash table grows with its pair array, so it is grown the public way: by
// adding pairs of stand-in proxies and taking them out again.
void ReservePairs(btHashedOverlappingPairCache& cache) {
  std::vector<btBroadphaseProxy> proxies(2 * kReservedPairs);
  for (std::size_t i = 0; i < proxies.size(); ++i) {
    proxies[i].m_uniqueId = static_cast<int>(i) + 1;
    proxies[i].m_collisionFilterGroup = -1;
    proxies[i].m_collisionFilterMask = -1;
  }
  for (std::size_t i = 0; i < proxies.size(); i += 2)
    cache.addOverlappingPair(&proxies[i], &proxies[i + 1]);
  for (std::size_t i = proxies.size(); i > 0; i -= 2)
    cache.removeOverlappingPair(&proxies[i - 2], &proxies[i - 1], nullptr);
}

void TriggerAwareNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info) {
  const auto& a = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto& b = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (a.getUserIndex() != kTagTrigger && b.getUserIndex() != kTagTrigger) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  static_cast<Dispatcher&>(dispatcher).Owner().TriggerNear(a, b, dispatcher.needsCollision(&a, &b));
}

}  // namespace

void PhysicsWorld::Core::MakeWorld() {
  // Bullet's pools of contact manifolds and pair algorithms are sized for a house (its own
  // defaults hold 4 096 of each, several megabytes that Bullet clears at every scene start).
  btDefaultCollisionConstructionInfo sizes;
  sizes.m_defaultMaxPersistentManifoldPoolSize = kReservedManifolds;
  sizes.m_defaultMaxCollisionAlgorithmPoolSize = kReservedPairs;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(sizes);
  dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
  RegisterCapsuleBox(*dispatcher_, capsuleBox_, boxCapsule_);
  pairCache_ = std::make_unique<btHashedOverlappingPairCache>();
  ReservePairs(*pairCache_);
  broadphase_ = std::make_unique<StaticTreeBroadphase>(pairCache_.get(), kGroupStatic);
  solver_ = std::make_unique<Solver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), config_.get());
  world_->setGravity(gravity_);
  // Only objects that are awake get their bounds refreshed; static geometry sleeps.
  world_->setForceUpdateAllAabbs(false);
}

void PhysicsWorld::Core::DestroyWorld() {
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  pairCache_.reset();
  dispatcher_.reset();
  config_.reset();
}

}  // namespace lh
