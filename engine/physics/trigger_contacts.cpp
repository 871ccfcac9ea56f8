/*
 * Turns Bullet's contact state into enter, stay and exit hooks on scene components. Touching pairs
 * gather in nextPairs_, from TriggerNear and from the manifolds CollectPairs reads; ReportTriggers
 * compares them with pairs_, the list of the last report, and sends the difference through Deliver
 * and SendTo. TriggerNear must run before ReportTriggers, since it adds to the list sorted there
 * and looks up the last report in pairs_.
 */
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>

#include "engine/physics/physics_core.h"
#include "engine/physics/physics_overlap.h"

namespace lh {

using namespace physics_detail;

// A body with one part gives it whatever the index; with several, the index must lie in the list.
// Of 3 parts, 2 gives the last, while -1 and 3 give null, which callers skip.
Collider* PhysicsWorld::Core::ColliderOf(const btCollisionObject& o, int part) {
  switch (o.getUserIndex()) {
    case kTagCollider:
    case kTagTrigger:
      return static_cast<Collider*>(o.getUserPointer());
    case kTagBody: {
      const auto& parts = static_cast<Rigidbody*>(o.getUserPointer())->EngineData()->parts;
      if (parts.size() == 1) return parts[0];
      if (part >= 0 && static_cast<std::size_t>(part) < parts.size())
        return parts[static_cast<std::size_t>(part)];
      return nullptr;
    }
    default:
      return nullptr;
  }
}

const Collider* PhysicsWorld::Core::SoleCollider(const btCollisionObject& o) {
  if (o.getUserIndex() != kTagBody) return ColliderOf(o, -1);
  const auto& parts = static_cast<Rigidbody*>(o.getUserPointer())->EngineData()->parts;
  return parts.size() == 1 ? parts[0] : nullptr;
}

// The lower serial fills the upper 32 bits, so argument order does not matter: serials 7 and 3
// give 3 << 32 | 7 either way.
std::uint64_t PhysicsWorld::Core::PairKey(const Collider& x, const Collider& y) {
  const std::uint32_t sx = x.EngineData()->serial, sy = y.EngineData()->serial;
  return (static_cast<std::uint64_t>(std::min(sx, sy)) << 32) | std::max(sx, sy);
}

// Orders the two as the key does, so a pair found from either side is stored alike. Duplicates are
// let in and dropped by CollectPairs.
void PhysicsWorld::Core::AddPair(Collider* x, Collider* y) {
  if (y->EngineData()->serial < x->EngineData()->serial) std::swap(x, y);
  nextPairs_.push_back(Pair{PairKey(*x, *y), x, y});
}

// With `awake` the parts' geometry is tested anew; without it a pair is carried over if the last
// report held it, so a standing touch yields a stay and not an exit.
void PhysicsWorld::Core::TriggerNear(const btCollisionObject& a, const btCollisionObject& b,
                                     bool awake) {
  const int na = PartCount(a), nb = PartCount(b);
  for (int i = 0; i < na; ++i) {
    // The index picks both the compound's child and the body's part, so the two lists must keep
    // one order. A lone part goes as -1, the whole shape.
    Collider* ca = ColliderOf(a, na > 1 ? i : -1);
    for (int j = 0; ca && j < nb; ++j) {
      Collider* cb = ColliderOf(b, nb > 1 ? j : -1);
      if (!cb || ca == cb) continue;
      const Rigidbody* ra = ca->EngineData()->owner;
      const Rigidbody* rb = cb->EngineData()->owner;
      if (ra ? ra == rb : !rb) continue;  // a body never meets itself; one side has a body
      if (awake ? PartsTouch(a, na > 1 ? i : -1, b, nb > 1 ? j : -1) : Overlapped(*ca, *cb))
        AddPair(ca, cb);
    }
  }
}

int PhysicsWorld::Core::PartCount(const btCollisionObject& o) {
  const btCollisionShape* shape = o.getCollisionShape();
  return shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getNumChildShapes() : 1;
}

const btCollisionShape* PhysicsWorld::Core::Part(const btCollisionObject& o, int part,
                                                 btTransform& at) {
  at = o.getWorldTransform();
  if (part < 0) return o.getCollisionShape();
  const auto* compound = static_cast<const btCompoundShape*>(o.getCollisionShape());
  at = at * compound->getChildTransform(part);
  return compound->getChildShape(part);
}

// The exact test decides where it can. GJK needs convex shapes, so an undecided pair with a
// concave one counts as not touching.
bool PhysicsWorld::Core::PartsTouch(const btCollisionObject& a, int pa, const btCollisionObject& b,
                                    int pb) {
  btTransform ta, tb;
  const btCollisionShape* sa = Part(a, pa, ta);
  const btCollisionShape* sb = Part(b, pb, tb);
  if (const Touch exact = ShapesTouch(*sa, ta, *sb, tb); exact != Touch::kUnknown)
    return exact == Touch::kYes;
  if (!sa->isConvex() || !sb->isConvex()) return false;
  const auto* ca = static_cast<const btConvexShape*>(sa);
  const auto* cb = static_cast<const btConvexShape*>(sb);
  btGjkEpaSolver2::sResults r;
  // Distance returns false both for overlapping shapes and for a failed solve; only the first is a
  // touch.
  if (!btGjkEpaSolver2::Distance(ca, ta, cb, tb, tb.getOrigin() - ta.getOrigin(), r))
    return r.status == btGjkEpaSolver2::sResults::Penetrating;
  // The distance is measured between the shapes without their margins, so these are added back:
  // with 0.04 each, a gap of 0.07 touches and 0.09 does not.
  return r.distance <= ca->getMargin() + cb->getMargin();
}

bool PhysicsWorld::Core::Overlapped(const Collider& x, const Collider& y) const {
  const std::uint64_t key = PairKey(x, y);
  const auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                                   [](const Pair& p, std::uint64_t k) { return p.key < k; });
  return it != pairs_.end() && it->key == key;
}

void PhysicsWorld::Core::CollectPairs() {
  const int count = dispatcher_->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (o0->getUserIndex() != kTagTrigger && o1->getUserIndex() != kTagTrigger) continue;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      // Bullet also keeps contact points of shapes still slightly apart; those are no touch yet.
      if (pt.getDistance() > 0) continue;
      Collider* c0 = ColliderOf(*o0, pt.m_index0);
      Collider* c1 = ColliderOf(*o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const Rigidbody* r0 = c0->EngineData()->owner;
      if (r0 && r0 == c1->EngineData()->owner) continue;  // a body never meets itself
      if (!r0 && !c1->EngineData()->owner) continue;
      AddPair(c0, c1);
    }
  }
  // Several contact points can give one pair. Sorting brings equal keys together for std::unique,
  // and both the merge in ReportTriggers and the binary search in Overlapped rely on the order.
  std::sort(nextPairs_.begin(), nextPairs_.end(),
            [](const Pair& x, const Pair& y) { return x.key < y.key; });
  nextPairs_.erase(std::unique(nextPairs_.begin(), nextPairs_.end(),
                               [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                   nextPairs_.end());
}

// Walks both sorted lists at once: old keys {1, 2} and new keys {2, 3} give exit 1, stay 2, enter
// 3. The events are built before the first hook runs, with the serials of that moment for Current
// to check.
void PhysicsWorld::Core::ReportTriggers() {
  CollectPairs();
  events_.clear();
  std::size_t i = 0, j = 0;
  const auto event = [](Contact kind, const Pair& p) {
    return Event{kind, p, p.a->EngineData()->serial, p.b->EngineData()->serial};
  };
  while (i < pairs_.size() || j < nextPairs_.size()) {
    if (j == nextPairs_.size() || (i < pairs_.size() && pairs_[i].key < nextPairs_[j].key)) {
      events_.push_back(event(Contact::kExit, pairs_[i++]));
    } else if (i == pairs_.size() || nextPairs_[j].key < pairs_[i].key) {
      events_.push_back(event(Contact::kEnter, nextPairs_[j++]));
    } else {
      events_.push_back(event(Contact::kStay, nextPairs_[j++]));
      ++i;
    }
  }
  // The old pairs now lie in nextPairs_; they must be gone before the next gathering, or ended
  // touches would count again.
  pairs_.swap(nextPairs_);
  // Hooks may switch colliders off (their exits are sent then); skip what they ended.
  for (std::size_t e = 0; e < events_.size(); ++e) {
    const Event ev = events_[e];
    if (ev.kind != Contact::kExit &&
        (!Current(*ev.pair.a, ev.serialA) || !Current(*ev.pair.b, ev.serialB)))
      continue;
    Deliver(*ev.pair.a, BodyObject(*ev.pair.a), *ev.pair.b, BodyObject(*ev.pair.b), ev.kind, false);
  }
}

bool PhysicsWorld::Core::Current(const Collider& c, std::uint32_t serial) {
  const Collider::Impl& d = *c.EngineData();
  return d.live && d.inWorld && d.serial == serial;
}

bool PhysicsWorld::Core::Doomed(const SceneObject& o) {
  for (const SceneObject* a = &o; a; a = a->Parent())
    if (a->IsDestroyPending()) return true;
  return false;
}

void PhysicsWorld::Core::SendTo(SceneObject& target, SceneObject& other, Contact kind,
                                bool checkDoomed) {
  if (checkDoomed && Doomed(target)) return;
  const auto& comps = target.Components();
  // Goes by index and reads the size each turn, so a hook that adds a component leaves no stale
  // iterator.
  for (std::size_t i = 0; i < comps.size(); ++i) {
    Component& comp = *comps[i];
    const std::uint8_t hook = kind == Contact::kEnter  ? Component::kNoTriggerEnter
                              : kind == Contact::kStay ? Component::kNoTriggerStay
                                                       : Component::kNoTriggerExit;
    if (comp.Lacks(hook) || !comp.IsActiveAndEnabled()) continue;
    switch (kind) {
      case Contact::kEnter:
        comp.OnTriggerEnter(other);
        break;
      case Contact::kStay:
        comp.OnTriggerStay(other);
        break;
      case Contact::kExit:
        comp.OnTriggerExit(other);
        break;
    }
  }
}

// Each side's collider object is told first, then its body's object if that is another one. Both
// are handed the other collider's object, not its body's.
void PhysicsWorld::Core::Deliver(Collider& a, SceneObject* bodyA, Collider& b, SceneObject* bodyB,
                                 Contact kind, bool checkDoomed) {
  SceneObject& oa = a.Object();
  SceneObject& ob = b.Object();
  SendTo(oa, ob, kind, checkDoomed);
  if (bodyA && bodyA != &oa) SendTo(*bodyA, ob, kind, checkDoomed);
  SendTo(ob, oa, kind, checkDoomed);
  if (bodyB && bodyB != &ob) SendTo(*bodyB, oa, kind, checkDoomed);
}

}  // namespace lh
