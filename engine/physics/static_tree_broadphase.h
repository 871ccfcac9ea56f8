#pragma once
// The world's broad phase: Bullet's dynamic tree for everything that moves (bodies, triggers),
// and a tree of its own for static geometry, which never meets static geometry.
//
// Bullet's tree takes one object at a time, descending from its root and testing the newcomer
// against everything it overlaps. A scene of many colliders at one spot made both quadratic:
// identical bounds tie at every step of the descent, so each box went below the last and the
// tree became a chain, and every box was tested against every box before it (pairs the filter
// then threw away, since static geometry never meets static geometry). Here static geometry is
// only gathered as it goes into the world and built into a balanced tree in one pass before the
// next query or step (halving at the median, so boxes at one spot split by count), and each
// static object is paired only with what moves.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lh {

class StaticTreeBroadphase final : public btBroadphaseInterface {
 public:
  // Proxies of `staticGroup` are static geometry. `cache` outlives the broad phase.
  StaticTreeBroadphase(btOverlappingPairCache* cache, int staticGroup);
  ~StaticTreeBroadphase() override;
  StaticTreeBroadphase(const StaticTreeBroadphase&) = delete;
  StaticTreeBroadphase& operator=(const StaticTreeBroadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                 void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                 btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
               const btVector3& aabbMin, const btVector3& aabbMax) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override;
  const btOverlappingPairCache* getOverlappingPairCache() const override;
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void resetPool(btDispatcher* dispatcher) override;
  void printStats() override {}

  // The tree leaves whose bounds overlap the box from `lo` to `hi`, what moves before the static
  // geometry, each tree in the order its ray test visits it (a ray that stays in the box meets
  // the leaves it meets in this order); replaces `out`.
  void LeavesIn(const btVector3& lo, const btVector3& hi, std::vector<const btDbvtNode*>& out);

  // The pairs of overlapping bounds found since the broad phase was made, each put to the pair
  // cache's filter whether it is kept or not: the broad phase's work.
  std::uint64_t PairsTested() const { return filter_.tested; }

 private:
  struct StaticProxy;
  // Bullet's own rule (each side's group in the other's mask), counting what it is asked.
  struct CountingFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
      ++tested;
      return (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
             (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
    }
    mutable std::uint64_t tested = 0;
  };

  StaticProxy* AsStatic(btBroadphaseProxy* proxy) const;
  // Puts the static geometry gathered since the last query into the tree and pairs it with what
  // moves.
  void Commit();
  // Rebuilds the static tree from every static proxy, balanced.
  void Rebuild();
  // Pairs a moving proxy with the static geometry its tree leaf overlaps.
  void PairWithStatics(btDbvtProxy& proxy);
  // Pairs a static proxy with what moves in its bounds.
  void PairWithMoving(btDbvtProxy& proxy);

  CountingFilter filter_;
  btDbvtBroadphase moving_;
  btOverlappingPairCache* cache_;
  int staticGroup_;
  btDbvt statics_;
  std::vector<std::unique_ptr<StaticProxy>> all_;  // every static proxy; each knows its index
  std::vector<StaticProxy*> waiting_;              // not yet in the tree; each knows its index
  btAlignedObjectArray<const btDbvtNode*> rayStack_;
};

}  // namespace lh
