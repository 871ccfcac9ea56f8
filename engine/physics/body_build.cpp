/*
 * Takes rigid bodies out of Bullet's world and puts them back with their current shape, mass, pose
 * and velocity. Rebuild is the whole cycle: it calls TakeOut, picks a shape from the attached
 * collider parts, applies mass and gravity, then adds the body again. TakeOut is also what must
 * run before a shape the body holds is changed or freed. The velocity it saves is what lets a
 * moving body carry on through a rebuild.
 */
#include "engine/physics/physics_core.h"

namespace lh {

using namespace physics_detail;

// Does nothing for a body already out, so a second call cannot overwrite the saved velocity. A
// kinematic body saves none.
void PhysicsWorld::Core::TakeOut(Rigidbody& rb) {
  Rigidbody::Impl& d = *rb.EngineData();
  if (!d.inWorld) return;
  if (!d.kinematic) {
    d.keptVelocity = true;
    d.keptLinear = d.body->getLinearVelocity();
    d.keptAngular = d.body->getAngularVelocity();
  }
  world_->removeRigidBody(d.body.get());
  d.inWorld = false;
}

// Bullet takes mass 0 as immovable, so zero, negative and non-finite masses are replaced by 1 and
// logged.
float PhysicsWorld::Core::ValidMass(const Rigidbody& rb) {
  if (Finite(rb.mass) && rb.mass > 0) return rb.mass;
  log_.Write("Physics: Rigidbody on \"" + rb.Object().Path() + "\" has mass " +
             FormatFloat(rb.mass) + "; it is simulated with mass 1");
  return 1;
}

void PhysicsWorld::Core::ApplyMassAndGravity(Rigidbody& rb, btCollisionShape& shape,
                                             bool hasShape) {
  Rigidbody::Impl& d = *rb.EngineData();
  btRigidBody& body = *d.body;
  if (d.kinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));  // marks it static-or-kinematic for the solver
    body.setGravity(btVector3(0, 0, 0));
  } else {
    const float mass = ValidMass(rb);
    btVector3 inertia(0, 0, 0);
    if (hasShape) shape.calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
    body.setGravity(rb.useGravity ? gravity_ : btVector3(0, 0, 0));
  }
  body.updateInertiaTensor();
  body.setAngularFactor(rb.freezeRotation ? btScalar(0) : btScalar(1));
  // These record the component's own values, not the corrected ones: with mass -2 the body gets 1
  // but -2 is kept here.
  d.mass = rb.mass;
  d.gravity = rb.useGravity;
  d.freeze = rb.freezeRotation;
}

void PhysicsWorld::Core::Rebuild(Rigidbody& rb) {
  Rigidbody::Impl& d = *rb.EngineData();
  // The body must leave the world before the compound it may be using is destroyed.
  TakeOut(rb);
  d.compound.reset();
  btCollisionShape* shape = nullptr;
  if (d.parts.empty()) {
    if (!d.empty) d.empty = std::make_unique<btEmptyShape>();
    shape = d.empty.get();
    d.offset = btTransform::getIdentity();
  } else if (d.parts.size() == 1) {
    Collider::Impl& cd = *d.parts[0]->EngineData();
    cd.rel = RelativeFrame(*d.parts[0], rb);
    d.offset = cd.rel;  // the body is the shape: its frame is the collider's
    shape = cd.shape.get();
  } else {
    // `false` leaves out the compound's own bounding tree over its children.
    d.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(d.parts.size()));
    for (Collider* c : d.parts) {
      Collider::Impl& cd = *c->EngineData();
      cd.rel = RelativeFrame(*c, rb);
      d.compound->addChildShape(cd.rel, cd.shape.get());
    }
    // Each child already carries its frame relative to the body, so the body's frame needs no
    // offset.
    d.offset = btTransform::getIdentity();
    shape = d.compound.get();
  }

  const bool wasKinematic = d.kinematic;
  d.kinematic = rb.IsKinematic();
  if (!d.body) {
    // The mass of 1 only serves construction; ApplyMassAndGravity sets the real one below.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape);
    d.body = std::make_unique<btRigidBody>(info);
    d.body->setUserPointer(&rb);
    d.body->setUserIndex(kTagBody);
    // Without this flag addRigidBody would give the body the world's gravity, undoing useGravity =
    // false.
    d.body->setFlags(d.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  } else {
    d.body->setCollisionShape(shape);
  }
  int flags = d.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (d.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  d.body->setCollisionFlags(flags);
  ApplyMassAndGravity(rb, *shape, !d.parts.empty());

  d.last = WorldPose(rb.Object());
  const btTransform t = ToBt(d.last) * d.offset;
  d.body->setWorldTransform(t);
  d.body->setInterpolationWorldTransform(t);
  btVector3 linear(0, 0, 0), angular(0, 0, 0);
  if (!d.kinematic) {
    // A body that was dynamic before resumes its saved velocity; a new one, or one that was
    // kinematic, starts with the pending velocity. A kinematic body gets zero.
    if (d.keptVelocity && !wasKinematic) {
      linear = d.keptLinear;
      angular = d.keptAngular;
    } else {
      linear = ToBt(d.pendingVelocity);
    }
  }
  d.keptVelocity = false;
  d.pendingVelocity = {};
  d.body->setLinearVelocity(linear);
  d.body->setAngularVelocity(angular);
  d.body->setInterpolationLinearVelocity(linear);
  d.body->setInterpolationAngularVelocity(angular);
  d.body->clearForces();
  world_->addRigidBody(d.body.get(), d.kinematic ? kGroupKinematic : kGroupDynamic,
                       d.kinematic ? kMaskKinematic : kMaskDynamic);
  // Forced, because a plain state change does not override Bullet's states that disable simulation
  // or sleeping; activate also restarts the sleep timer.
  d.body->forceActivationState(ACTIVE_TAG);
  d.body->activate(true);
  d.stillSteps = 0;
  d.blocked = false;
  d.inWorld = true;
}

}  // namespace lh
