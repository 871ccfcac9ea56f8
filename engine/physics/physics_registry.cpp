/*
 * Tracks which colliders and bodies are live and puts off the work of building them. Going live,
 * or changing shape or mode, only marks a component dirty; Flush later builds the dirty colliders
 * and then the dirty bodies. Leaving takes effect at once, and a departing body marks its
 * colliders dirty so that the next Flush builds them again. DetachAll empties the lists and the
 * Bullet world, for Reset and for the destructor.
 */
#include <algorithm>

#include "engine/physics/physics_core.h"

namespace lh {

using namespace physics_detail;

PhysicsWorld::Core::Core(Log& log) : log_(log) {
  pairs_.reserve(64);
  nextPairs_.reserve(64);
  events_.reserve(64);
  MakeWorld();
}

PhysicsWorld::Core::~Core() {
  DetachAll();
  DestroyWorld();
}

void PhysicsWorld::Core::Live(Collider& c) {
  if (!c.EngineData()) c.SetEngineData(std::make_unique<Collider::Impl>());
  Collider::Impl& d = *c.EngineData();
  if (d.live) return;
  d.core = this;
  d.live = true;
  // A collider that goes live again gets a new, higher serial, so its place in the order is that
  // of its latest arrival.
  d.serial = ++serials_;
  colliders_.push_back(&c);
  MarkDirty(c);
}

void PhysicsWorld::Core::Gone(Collider& c, bool notify) {
  Collider::Impl& d = *c.EngineData();
  if (!d.live) return;
  // Read before Detach, because the exit contacts at the end still have to name the body the
  // collider belonged to.
  SceneObject* body = d.owner ? &d.owner->Object() : nullptr;
  d.live = false;
  Erase(colliders_, &c);
  if (d.dirty) Erase(dirtyColliders_, &c);
  d.dirty = false;
  Detach(c, true);
  d.core = nullptr;

  // The ended pairs are copied out and erased before any hook runs, so a hook that takes another
  // collider out can change pairs_ without disturbing this loop.
  std::vector<Pair> ended;
  const auto involves = [&](const Pair& p) { return p.a == &c || p.b == &c; };
  for (const Pair& p : pairs_)
    if (involves(p)) ended.push_back(p);
  pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), involves), pairs_.end());
  if (!notify) return;
  for (const Pair& p : ended) {
    SceneObject* bodyA = p.a == &c ? body : BodyObject(*p.a);
    SceneObject* bodyB = p.b == &c ? body : BodyObject(*p.b);
    Deliver(*p.a, bodyA, *p.b, bodyB, Contact::kExit, true);
  }
}

void PhysicsWorld::Core::ShapeChanged(Collider& c) {
  if (c.EngineData() && c.EngineData()->live) MarkDirty(c);
}

void PhysicsWorld::Core::Live(Rigidbody& rb) {
  if (!rb.EngineData()) rb.SetEngineData(std::make_unique<Rigidbody::Impl>());
  Rigidbody::Impl& d = *rb.EngineData();
  if (d.live) return;
  d.core = this;
  d.live = true;
  bodies_.push_back(&rb);
  MarkDirty(rb);
  // Colliders below it that went live earlier now belong to it.
  std::vector<Collider*> below;
  rb.Object().GetComponentsInChildren(below);
  for (Collider* c : below)
    if (c->EngineData() && c->EngineData()->live) MarkDirty(*c);
}

void PhysicsWorld::Core::Gone(Rigidbody& rb) {
  Rigidbody::Impl& d = *rb.EngineData();
  if (!d.live) return;
  d.live = false;
  Erase(bodies_, &rb);
  if (d.dirty) Erase(dirtyBodies_, &rb);
  d.dirty = false;
  // The bounds are read while the body is still in the world. Sleeping bodies that rested on it
  // would otherwise hang in the air, since a sleeping body does not notice that its support has
  // gone.
  if (d.inWorld) {
    btVector3 lo, hi;
    d.body->getAabb(lo, hi);
    world_->removeRigidBody(d.body.get());
    d.inWorld = false;
    WakeTouching(lo, hi);
  }
  // Its colliders fall back to another body or become static.
  for (Collider* c : d.parts) {
    c->EngineData()->owner = nullptr;
    c->EngineData()->inWorld = false;
    MarkDirty(*c);
  }
  for (Collider* c : d.triggers) {
    c->EngineData()->owner = nullptr;
    MarkDirty(*c);
  }
  d.parts.clear();
  d.triggers.clear();
  // The body goes before the compound, because a Bullet body points at its shape without owning
  // it.
  d.body.reset();
  d.compound.reset();
  d.keptVelocity = false;
  d.core = nullptr;
}

void PhysicsWorld::Core::ModeChanged(Rigidbody& rb) {
  if (rb.EngineData() && rb.EngineData()->live) MarkDirty(rb);
}

void PhysicsWorld::Core::Flush() {
  if (dirtyColliders_.empty() && dirtyBodies_.empty()) return;
  // The loop goes by index and clears the flag before building, so a collider marked again during
  // Build is appended and still reached in this pass, even if the vector reallocates.
  for (std::size_t i = 0; i < dirtyColliders_.size(); ++i) {
    Collider& c = *dirtyColliders_[i];
    c.EngineData()->dirty = false;
    if (c.EngineData()->live) Build(c);
  }
  dirtyColliders_.clear();
  for (std::size_t i = 0; i < dirtyBodies_.size(); ++i) {
    Rigidbody& rb = *dirtyBodies_[i];
    rb.EngineData()->dirty = false;
    if (rb.EngineData()->live) Rebuild(rb);
  }
  dirtyBodies_.clear();
}

void PhysicsWorld::Core::Reset() {
  DetachAll();
  DestroyWorld();
  MakeWorld();
}

void PhysicsWorld::Core::DetachAll() {
  // Each object leaves the Bullet world before its Impl is replaced, as the world holds plain
  // pointers to it. Trigger pairs are dropped further down without exit hooks.
  for (Rigidbody* rb : bodies_) {
    Rigidbody::Impl& d = *rb->EngineData();
    if (d.inWorld) world_->removeRigidBody(d.body.get());
    d = Rigidbody::Impl{};
  }
  for (Collider* c : colliders_) {
    Collider::Impl& d = *c->EngineData();
    if (d.object) world_->removeCollisionObject(d.object.get());
    d = Collider::Impl{};
  }
  bodies_.clear();
  colliders_.clear();
  triggers_.clear();
  dirtyBodies_.clear();
  dirtyColliders_.clear();
  pairs_.clear();
  nextPairs_.clear();
  events_.clear();
}

void PhysicsWorld::Core::MarkDirty(Collider& c) {
  if (c.EngineData()->dirty) return;
  c.EngineData()->dirty = true;
  dirtyColliders_.push_back(&c);
}

void PhysicsWorld::Core::MarkDirty(Rigidbody& rb) {
  if (rb.EngineData()->dirty) return;
  rb.EngineData()->dirty = true;
  dirtyBodies_.push_back(&rb);
}

// The walk starts at the collider's own object, so the nearest live body wins; one that is not
// live is passed over and the search goes on upwards. Null means the collider is static.
Rigidbody* PhysicsWorld::Core::FindOwner(const Collider& c) {
  for (const SceneObject* o = &c.Object(); o; o = o->Parent())
    for (const auto& comp : o->Components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get());
          rb && rb->EngineData() && rb->EngineData()->live)
        return rb;
  return nullptr;
}

SceneObject* PhysicsWorld::Core::BodyObject(const Collider& c) {
  const Rigidbody* owner = c.EngineData()->owner;
  return owner ? &owner->Object() : nullptr;
}

}  // namespace lh
