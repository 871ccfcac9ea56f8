#include "engine/physics/physics_core.h"

namespace lh {

using namespace physics_detail;

namespace {

constexpr float kWakeMargin = 0.05f;
// A kinematic body that moves farther than this in one step (a door swings 0.08 at its edge)
// was put there, not moved there.
constexpr btScalar kJumpDistance = 0.5f;
constexpr btScalar kJumpAngle = 0.5f;  // radians

bool Jump(const btTransform& from, const btTransform& to) {
  return (to.getOrigin() - from.getOrigin()).length() > kJumpDistance ||
         from.getRotation().angleShortestPath(to.getRotation()) > kJumpAngle;
}

}  // namespace

void PhysicsWorld::Core::Step(double dt) {
  Flush();
  BeforeStep();
  nextPairs_.clear();  // the step's trigger overlaps are gathered while Bullet steps
  world_->stepSimulation(static_cast<btScalar>(dt), 0);
  AfterStep();
  ReportTriggers();
}

void PhysicsWorld::Core::WakeTouching(btVector3 lo, btVector3 hi) {
  const btVector3 margin(kWakeMargin, kWakeMargin, kWakeMargin);
  lo -= margin;
  hi += margin;
  for (Rigidbody* rb : bodies_) {
    Rigidbody::Impl& d = *rb->EngineData();
    if (!d.inWorld || d.kinematic || d.body->isActive()) continue;
    btVector3 blo, bhi;
    d.body->getAabb(blo, bhi);
    if (Overlap(lo, hi, blo, bhi)) d.body->activate(true);
  }
}

void PhysicsWorld::Core::BeforeStep() {
  for (Rigidbody* rb : bodies_) {
    Rigidbody::Impl& d = *rb->EngineData();
    if (!d.inWorld) continue;
    // The world pose is worked out again only when the object's stamp says it may differ.
    const std::uint64_t stamp = rb->Object().PoseStamp();
    Pose pose = d.last;
    if (stamp != d.poseStamp) {
      d.poseStamp = stamp;
      pose = WorldPose(rb->Object());
    }
    const bool moved = !(pose == d.last);
    if (d.kinematic) {
      // A kinematic body follows its object; Bullet derives its velocity from the move, so
      // it pushes what it meets, but only where what it pushes has room: a step that would
      // press a body into a solid is held back (and tried again every step) until there is
      // room. A jump is not held. After a still step (which brings its velocity to zero) it
      // goes to sleep until it moves again.
      if (moved || d.blocked) {
        d.last = pose;
        const btTransform to = ToBt(pose) * d.offset;
        d.blocked = !Jump(d.body->getWorldTransform(), to) && WouldPress(*d.body, to);
        if (!d.blocked) {
          d.body->setWorldTransform(to);
          d.body->activate(true);
          d.stillSteps = 0;
          continue;
        }
      }
      if (d.body->isActive() && ++d.stillSteps >= 2) d.body->setActivationState(ISLAND_SLEEPING);
      continue;
    }
    if (rb->mass != d.mass || rb->useGravity != d.gravity || rb->freezeRotation != d.freeze) {
      ApplyMassAndGravity(*rb, *d.body->getCollisionShape(), !d.parts.empty());
      d.body->activate(true);
    }
    if (moved) {  // moved by code: the body goes with it, keeping its velocity
      d.last = pose;
      const btTransform t = ToBt(pose) * d.offset;
      d.body->setWorldTransform(t);
      d.body->setInterpolationWorldTransform(t);
      d.body->activate(true);
    }
    d.wasActive = d.body->isActive();
  }
  for (Collider* c : triggers_) {
    Collider::Impl& d = *c->EngineData();
    const std::uint64_t stamp = c->Object().PoseStamp();
    Pose pose = d.placed;
    if (!d.placedOnce || stamp != d.poseStamp) {
      d.poseStamp = stamp;
      pose = WorldPose(c->Object());
    }
    if (!d.placedOnce || !(pose == d.placed)) {
      d.placed = pose;
      d.placedOnce = true;
      d.object->setWorldTransform(ToBt(pose) * Translation(d.center));
      world_->updateSingleAabb(d.object.get());
      d.object->setActivationState(ACTIVE_TAG);  // so that sleeping bodies are tested too
      d.awake = true;
    } else if (d.awake) {
      d.object->setActivationState(ISLAND_SLEEPING);
      d.awake = false;
    }
  }
}

void PhysicsWorld::Core::AfterStep() {
  for (Rigidbody* rb : bodies_) {
    Rigidbody::Impl& d = *rb->EngineData();
    // A body that fell asleep in this step still moved in it.
    if (!d.inWorld || d.kinematic || !(d.wasActive || d.body->isActive())) continue;
    const Pose pose = FromBt(d.body->getWorldTransform() * d.offset.inverse());
    SceneObject& o = rb->Object();
    o.SetPosition(pose.p);
    o.SetRotation(pose.q);
    d.last = WorldPose(o);
  }
}

}  // namespace lh
