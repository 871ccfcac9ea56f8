#include "engine/physics/static_tree_broadphase.h"

#include <algorithm>
#include <new>

namespace lh {

namespace {

// The moving tree's stages are 0 to STAGECOUNT; static proxies are marked apart from them.
constexpr int kStaticStage = -1;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

btDbvtVolume Bounds(const btBroadphaseProxy& p) {
  return btDbvtVolume::FromMM(p.m_aabbMin, p.m_aabbMax);
}

// A tree node as Bullet's own tree allocates it, so that the tree frees it as its own.
btDbvtNode* NewNode(btDbvtNode* parent) {
  auto* node = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
  node->parent = parent;
  node->childs[0] = node->childs[1] = nullptr;
  return node;
}

// A balanced tree over leaves [begin, end): halved at the median of the leaves' centres along
// their widest spread; leaves with one centre are halved by count.
btDbvtNode* BuildTree(std::vector<btDbvtNode*>& leaves, std::size_t begin, std::size_t end,
                      btDbvtNode* parent) {
  if (end - begin == 1) {
    leaves[begin]->parent = parent;
    return leaves[begin];
  }
  btVector3 lo = leaves[begin]->volume.Center(), hi = lo;
  for (std::size_t i = begin + 1; i < end; ++i) {
    lo.setMin(leaves[i]->volume.Center());
    hi.setMax(leaves[i]->volume.Center());
  }
  const int axis = (hi - lo).maxAxis();
  const std::size_t mid = begin + (end - begin) / 2;
  const auto first = leaves.begin() + static_cast<std::ptrdiff_t>(begin);
  std::nth_element(first, leaves.begin() + static_cast<std::ptrdiff_t>(mid),
                   leaves.begin() + static_cast<std::ptrdiff_t>(end),
                   [axis](const btDbvtNode* a, const btDbvtNode* b) {
                     return a->volume.Center()[axis] < b->volume.Center()[axis];
                   });
  btDbvtNode* node = NewNode(parent);
  node->childs[0] = BuildTree(leaves, begin, mid, node);
  node->childs[1] = BuildTree(leaves, mid, end, node);
  Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
  return node;
}

// Adds a pair of `proxy` and each leaf met (the pair cache's filter decides whether it counts).
struct Pairer final : btDbvt::ICollide {
  Pairer(btOverlappingPairCache& pairs, btDbvtProxy& with, int& added)
      : cache(pairs), proxy(with), newPairs(added) {}
  void Process(const btDbvtNode* leaf) override {
    auto* other = static_cast<btDbvtProxy*>(leaf->data);
    if (other == &proxy) return;
    cache.addOverlappingPair(&proxy, other);
    ++newPairs;
  }
  btOverlappingPairCache& cache;
  btDbvtProxy& proxy;
  int& newPairs;
};

// Hands each leaf met to a query's callback.
struct Visitor final : btDbvt::ICollide {
  explicit Visitor(btBroadphaseAabbCallback& to) : callback(to) {}
  void Process(const btDbvtNode* leaf) override {
    callback.process(static_cast<btBroadphaseProxy*>(leaf->data));
  }
  btBroadphaseAabbCallback& callback;
};

// Keeps each leaf met.
struct Gatherer final : btDbvt::ICollide {
  explicit Gatherer(std::vector<const btDbvtNode*>& to) : leaves(to) {}
  void Process(const btDbvtNode* leaf) override { leaves.push_back(leaf); }
  std::vector<const btDbvtNode*>& leaves;
};

}  // namespace

struct StaticTreeBroadphase::StaticProxy final : btDbvtProxy {
  using btDbvtProxy::btDbvtProxy;
  std::size_t index = 0;        // in all_
  std::size_t waiting = kNone;  // in waiting_, until it is in the tree
};

StaticTreeBroadphase::StaticTreeBroadphase(btOverlappingPairCache* cache, int staticGroup)
    : moving_(cache), cache_(cache), staticGroup_(staticGroup) {
  cache_->setOverlapFilterCallback(&filter_);
}

StaticTreeBroadphase::~StaticTreeBroadphase() {
  cache_->setOverlapFilterCallback(nullptr);
}

StaticTreeBroadphase::StaticProxy* StaticTreeBroadphase::AsStatic(btBroadphaseProxy* proxy) const {
  auto* p = static_cast<btDbvtProxy*>(proxy);
  return p->stage == kStaticStage ? static_cast<StaticProxy*>(p) : nullptr;
}

btBroadphaseProxy* StaticTreeBroadphase::createProxy(const btVector3& aabbMin,
                                                     const btVector3& aabbMax, int shapeType,
                                                     void* userPtr, int collisionFilterGroup,
                                                     int collisionFilterMask,
                                                     btDispatcher* dispatcher) {
  if (collisionFilterGroup == staticGroup_) {
    auto proxy = std::make_unique<StaticProxy>(aabbMin, aabbMax, userPtr, collisionFilterGroup,
                                               collisionFilterMask);
    proxy->m_uniqueId = ++moving_.m_gid;  // one count for both trees: the pair cache keys on it
    proxy->leaf = nullptr;
    proxy->stage = kStaticStage;
    proxy->index = all_.size();
    proxy->waiting = waiting_.size();
    waiting_.push_back(proxy.get());
    all_.push_back(std::move(proxy));
    return all_.back().get();
  }
  Commit();
  auto* proxy = static_cast<btDbvtProxy*>(moving_.createProxy(
      aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher));
  PairWithStatics(*proxy);
  return proxy;
}

void StaticTreeBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  StaticProxy* s = AsStatic(proxy);
  if (!s) {
    moving_.destroyProxy(proxy, dispatcher);
    return;
  }
  if (s->waiting != kNone) {  // never in the tree: no pairs either
    waiting_[s->waiting] = waiting_.back();
    waiting_[s->waiting]->waiting = s->waiting;
    waiting_.pop_back();
  } else {
    statics_.remove(s->leaf);
    cache_->removeOverlappingPairsContainingProxy(s, dispatcher);
  }
  const std::size_t at = s->index;
  all_[at] = std::move(all_.back());
  all_[at]->index = at;
  all_.pop_back();  // frees `s` (or the last one, now moved to its place)
}

void StaticTreeBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                                   const btVector3& aabbMax, btDispatcher* dispatcher) {
  if (StaticProxy* s = AsStatic(proxy)) {
    s->m_aabbMin = aabbMin;
    s->m_aabbMax = aabbMax;
    if (s->waiting != kNone) return;  // goes into the tree with these bounds
    btDbvtVolume bounds = Bounds(*s);
    statics_.update(s->leaf, bounds);
    moving_.m_needcleanup = true;  // pairs it has left are dropped at the next step
    PairWithMoving(*s);
    return;
  }
  Commit();
  auto& p = *static_cast<btDbvtProxy*>(proxy);
  const btDbvtNode* leafBefore = p.leaf;
  const btDbvtVolume before = p.leaf->volume;
  moving_.setAabb(proxy, aabbMin, aabbMax, dispatcher);
  // The moving tree looks again for what its leaf meets when the leaf moves, and so does this.
  if (p.leaf != leafBefore || NotEqual(before, p.leaf->volume)) PairWithStatics(p);
}

void StaticTreeBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin,
                                   btVector3& aabbMax) const {
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

void StaticTreeBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                                   btBroadphaseRayCallback& callback, const btVector3& aabbMin,
                                   const btVector3& aabbMax) {
  Commit();
  moving_.rayTest(rayFrom, rayTo, callback, aabbMin, aabbMax);
  Visitor visit(callback);
  statics_.rayTestInternal(statics_.m_root, rayFrom, rayTo, callback.m_rayDirectionInverse,
                           callback.m_signs, callback.m_lambda_max, aabbMin, aabbMax, rayStack_,
                           visit);
}

void StaticTreeBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                    btBroadphaseAabbCallback& callback) {
  Commit();
  moving_.aabbTest(aabbMin, aabbMax, callback);
  Visitor visit(callback);
  statics_.collideTV(statics_.m_root, btDbvtVolume::FromMM(aabbMin, aabbMax), visit);
}

void StaticTreeBroadphase::LeavesIn(const btVector3& lo, const btVector3& hi,
                                    std::vector<const btDbvtNode*>& out) {
  Commit();
  out.clear();
  Gatherer gather(out);
  const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
  // The order of Bullet's own ray test of the moving tree, then of this one's.
  for (const btDbvt& set : moving_.m_sets) set.collideTV(set.m_root, box, gather);
  statics_.collideTV(statics_.m_root, box, gather);
}

void StaticTreeBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  Commit();
  moving_.calculateOverlappingPairs(dispatcher);
}

btOverlappingPairCache* StaticTreeBroadphase::getOverlappingPairCache() {
  return cache_;
}

const btOverlappingPairCache* StaticTreeBroadphase::getOverlappingPairCache() const {
  return cache_;
}

void StaticTreeBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  const bool moving = !moving_.m_sets[0].empty() || !moving_.m_sets[1].empty();
  if (moving) moving_.getBroadphaseAabb(aabbMin, aabbMax);
  if (!statics_.m_root) {
    if (!moving) aabbMin = aabbMax = btVector3(0, 0, 0);
    return;
  }
  const btDbvtVolume& s = statics_.m_root->volume;
  if (!moving) {
    aabbMin = s.Mins();
    aabbMax = s.Maxs();
    return;
  }
  aabbMin.setMin(s.Mins());
  aabbMax.setMax(s.Maxs());
}

void StaticTreeBroadphase::resetPool(btDispatcher* dispatcher) {
  // The moving tree starts its count of proxies again only when it is empty; so does this.
  if (all_.empty()) moving_.resetPool(dispatcher);
}

void StaticTreeBroadphase::Commit() {
  if (waiting_.empty()) return;
  std::vector<StaticProxy*> fresh;
  fresh.swap(waiting_);
  // Many at once (a scene's start): one balanced build. A few (a collider rebuilt in play):
  // into the tree one by one.
  if (4 * fresh.size() >= all_.size()) {
    Rebuild();
  } else {
    for (StaticProxy* s : fresh) {
      s->leaf = statics_.insert(Bounds(*s), s);
      s->waiting = kNone;
    }
  }
  for (StaticProxy* s : fresh) PairWithMoving(*s);
}

void StaticTreeBroadphase::Rebuild() {
  statics_.clear();
  std::vector<btDbvtNode*> leaves;
  leaves.reserve(all_.size());
  for (const auto& s : all_) {
    btDbvtNode* leaf = NewNode(nullptr);
    leaf->volume = Bounds(*s);
    leaf->data = s.get();
    s->leaf = leaf;
    s->waiting = kNone;
    leaves.push_back(leaf);
  }
  statics_.m_root = leaves.empty() ? nullptr : BuildTree(leaves, 0, leaves.size(), nullptr);
  statics_.m_leaves = static_cast<int>(leaves.size());
}

void StaticTreeBroadphase::PairWithStatics(btDbvtProxy& proxy) {
  if (!(proxy.m_collisionFilterMask & staticGroup_)) return;
  Pairer pairer(*cache_, proxy, moving_.m_newpairs);
  statics_.collideTV(statics_.m_root, proxy.leaf->volume, pairer);
}

void StaticTreeBroadphase::PairWithMoving(btDbvtProxy& proxy) {
  Pairer pairer(*cache_, proxy, moving_.m_newpairs);
  for (const btDbvt& set : moving_.m_sets) set.collideTV(set.m_root, proxy.leaf->volume, pairer);
}

}  // namespace lh
