/*
 * Answers ray queries and carries component events to the physics core. A query prepares an Aim,
 * casts the EngineRay inside it and turns the outcome into a RaycastHit; Raycast and Raycasts
 * flush pending changes first, while RaycastAsStepped leaves them pending. Colliders and bodies
 * find the world through WorldOf when enabled, and afterwards reach the core through the pointer
 * in their Impl, which is null while they are in no world. Velocity given to a body outside the
 * world waits in its Impl.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/physics/physics_core.h"
#include "engine/physics/physics_ray.h"

namespace lh {

using namespace physics_detail;

namespace {

constexpr float kMaxRayDistance = 1.0e4f;

// The first solid hit along a ray, with layers read from the colliders' objects at query time.
// Bullet's convex casts report no hit on a shape that contains the ray's origin, and its
// triangle casts give the normal of the side the ray comes from.
class EngineRay final : public btCollisionWorld::RayResultCallback {
 public:
  explicit EngineRay(std::uint32_t layers) : layers_(layers) { m_collisionFilterMask = kRayMask; }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // Only the proxy's group is held against the ray's mask; the proxy's own mask is not
    // consulted, as it would be in Bullet's default test.
    if (!(proxy->m_collisionFilterGroup & m_collisionFilterMask)) return false;
    // Reading a layer costs a trip to the scene object; worth it only to skip a narrow phase.
    if (layers_ == kAllLayers) return true;
    const auto& o = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const Collider* c = PhysicsWorld::Core::SoleCollider(o);
    // An object without a sole collider cannot be judged by one layer, so it passes here and
    // addSingleResult checks the layer of the part that was hit.
    return !c || (LayerBit(c->Object().Layer()) & layers_) != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    // For a compound, Bullet passes the index of the child shape in this field, which is how the
    // hit is traced to one of a body's colliders.
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = PhysicsWorld::Core::ColliderOf(*r.m_collisionObject, part);
    // Returning the old fraction keeps the ray at its present length, so a part on a skipped layer
    // does not hide what lies behind it.
    if (!c || (layers_ != kAllLayers && !(LayerBit(c->Object().Layer()) & layers_)))
      return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    normal = normalInWorld
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return m_closestHitFraction;
  }

  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0};

 private:
  std::uint32_t layers_;
};

// Null when the engine has no physics or another implementation of it; OnEnable then leaves the
// component unregistered.
PhysicsWorld* WorldOf(const Component& c) {
  return dynamic_cast<PhysicsWorld*>(c.Engine().physics);
}

}  // namespace

// A ray as the queries take it: along its unit direction, no longer than the world's reach.
namespace {

struct Aim {
  Vec3 origin{}, dir{};
  float length = 0;
  btVector3 from, to;
  EngineRay ray{kAllLayers};
  // False for a ray that meets nothing whatever the world holds.
  bool Take(const Vec3& o, const Vec3& direction, float maxDistance, std::uint32_t layerMask) {
    // Reset before any early return, because Raycasts reuses its Aims: a collider left from the
    // previous batch would otherwise be reported as a hit for a ray refused below.
    ray = EngineRay(layerMask);
    dir = direction.Normalized();
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones. An infinite distance passes and is cut to kMaxRayDistance.
    if (dir == Vec3{} || !Finite(o) || !(maxDistance > 0)) return false;
    origin = o;
    length = std::min(maxDistance, kMaxRayDistance);
    from = ToBt(origin);
    to = from + ToBt(dir) * length;
    return true;
  }
  // What the ray found, into `hit`.
  bool Found(RaycastHit& hit) const {
    if (!ray.collider) return false;
    hit.object = Ref<SceneObject>(ray.collider->Object());
    hit.collider = ray.collider;
    // The fraction is of the shortened ray, not of the distance asked for: with maxDistance 20000
    // the length is 10000, and a fraction of 0.25 gives 2500.
    hit.distance = ray.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = FromBt(ray.normal).Normalized();
    return true;
  }
};

}  // namespace

struct PhysicsWorld::Batch {
  std::vector<Aim> aims;
  std::vector<RayJob> jobs;
  std::vector<const btDbvtNode*> leaves;
};

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(Log& log)
    : core_(std::make_unique<Core>(log)), batch_(std::make_unique<Batch>()) {}

// Defined here, where Core and Batch are complete types, as unique_ptr needs in order to delete
// them.
PhysicsWorld::~PhysicsWorld() = default;

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           std::uint32_t layerMask, RaycastHit& hit) {
  return Cast(origin, direction, maxDistance, layerMask, hit, true);
}

bool PhysicsWorld::RaycastAsStepped(const Vec3& origin, const Vec3& direction, float maxDistance,
                                    std::uint32_t layerMask, RaycastHit& hit) {
  return Cast(origin, direction, maxDistance, layerMask, hit, false);
}

bool PhysicsWorld::Cast(const Vec3& origin, const Vec3& direction, float maxDistance,
                        std::uint32_t layerMask, RaycastHit& hit, bool flush) {
  hit = RaycastHit{};
  Aim aim;
  if (!aim.Take(origin, direction, maxDistance, layerMask)) return false;
  if (flush) core_->Flush();
  CastRay(core_->World(), aim.from, aim.to, aim.ray);
  return aim.Found(hit);
}

int PhysicsWorld::Raycasts(std::span<const Ray> rays, std::uint32_t layerMask,
                           std::span<RaycastHit> hits) {
  // Results beyond the shorter of the two spans are left untouched.
  const std::size_t n = std::min(rays.size(), hits.size());
  Batch& b = *batch_;
  // Sized before any job is made, since each job points at the ray inside its Aim; growing the
  // vector later would leave those pointers dangling.
  b.aims.resize(n);
  b.jobs.clear();
  core_->Flush();
  for (std::size_t i = 0; i < n; ++i) {
    hits[i] = RaycastHit{};
    Aim& aim = b.aims[i];
    // A refused ray gets no job, but its Aim keeps its place with no collider, so Found returns
    // false for it and hits still line up with rays.
    if (aim.Take(rays[i].origin, rays[i].direction, rays[i].maxDistance, layerMask))
      b.jobs.push_back({aim.from, aim.to, &aim.ray});
  }
  CastRays(core_->Broadphase(), b.jobs, b.leaves);
  int found = 0;
  for (std::size_t i = 0; i < n; ++i) found += b.aims[i].Found(hits[i]) ? 1 : 0;
  return found;
}

bool PhysicsWorld::RaycastBulletOnly(const Vec3& origin, const Vec3& direction, float maxDistance) {
  const btVector3 from = ToBt(origin);
  const btVector3 to = from + ToBt(direction.Normalized()) * maxDistance;
  btCollisionWorld::ClosestRayResultCallback ray(from, to);
  ray.m_collisionFilterGroup = kGroupDynamic;  // a group every solid mask accepts
  ray.m_collisionFilterMask = kRayMask;
  core_->World().rayTest(from, to, ray);
  return ray.hasHit();
}

std::uint64_t PhysicsWorld::BroadphasePairsTested() const {
  return core_->Broadphase().PairsTested();
}

Vec3 PhysicsWorld::Gravity() const {
  return FromBt(core_->GravityVector());
}

void PhysicsWorld::FixedStep(double dt) {
  core_->Step(dt);
}

void PhysicsWorld::SceneEnding(Scene& /*scene*/) {
  // Components still registered are detached without exit hooks, and a new Bullet world is made.
  core_->Reset();
}

void PhysicsWorld::ColliderLive(Collider& c) {
  core_->Live(c);
}
void PhysicsWorld::ColliderGone(Collider& c) {
  core_->Gone(c, true);
}
void PhysicsWorld::ColliderShapeChanged(Collider& c) {
  core_->ShapeChanged(c);
}
void PhysicsWorld::BodyLive(Rigidbody& b) {
  core_->Live(b);
}
void PhysicsWorld::BodyGone(Rigidbody& b) {
  core_->Gone(b);
}
void PhysicsWorld::BodyModeChanged(Rigidbody& b) {
  core_->ModeChanged(b);
}

void RouteBulletAllocations(void* (*allocate)(std::size_t), void (*release)(void*)) {
  btAlignedAllocSetCustom(allocate, release);
}

void InstallPhysics(Runtime& runtime) {
  auto& world = runtime.AddSystem<PhysicsWorld>(runtime.GetLog());
  runtime.MutableServices().physics = &world;
}

// ---- Collider ----

Collider::Collider() = default;

Collider::~Collider() {
  // The derived part of the collider is already destroyed here, so its pairs are dropped without
  // exit hooks, unlike in OnDisable. After OnDisable the core pointer is null and nothing is left
  // to do.
  if (impl_ && impl_->core) impl_->core->Gone(*this, false);
}

void Collider::SetEngineData(std::unique_ptr<Impl> impl) {
  impl_ = std::move(impl);
}

void Collider::MarkShapeChanged() {
  if (impl_ && impl_->core) impl_->core->ShapeChanged(*this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = WorldOf(*this)) w->ColliderLive(*this);
}

void Collider::OnDisable() {
  if (impl_ && impl_->core) impl_->core->Gone(*this, true);
}

void Collider::OnDestroy() {}  // OnDisable has taken it out of the world

// ---- Rigidbody ----

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (impl_ && impl_->core) impl_->core->Gone(*this);
}

void Rigidbody::SetEngineData(std::unique_ptr<Impl> impl) {
  impl_ = std::move(impl);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  // This only marks the body for rebuilding, so impl_->kinematic can differ from kinematic_ for a
  // while.
  if (impl_ && impl_->core) impl_->core->ModeChanged(*this);
}

Vec3 Rigidbody::Velocity() const {
  if (!impl_) return {};
  if (impl_->inWorld) return FromBt(impl_->body->getLinearVelocity());
  return impl_->pendingVelocity;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  if (kinematic_ || !Finite(v)) return;
  // A body may be given a velocity before it goes live; Live keeps an Impl that already exists,
  // and the pending value with it.
  if (!impl_) impl_ = std::make_unique<Impl>();
  // Both flags matter: a body just switched to dynamic may still be kinematic in Bullet, and its
  // velocity then waits as pending.
  if (impl_->inWorld && !impl_->kinematic) {
    impl_->body->setLinearVelocity(ToBt(v));
    impl_->body->activate(true);
  } else {
    impl_->pendingVelocity = v;
  }
}

void Rigidbody::AddImpulse(const Vec3& impulse) {
  if (kinematic_ || !Finite(impulse)) return;
  if (!impl_) impl_ = std::make_unique<Impl>();
  if (impl_->inWorld && !impl_->kinematic) {
    impl_->body->applyCentralImpulse(ToBt(impulse));
    impl_->body->activate(true);
  } else {
    // An impulse changes velocity by impulse over mass, so 10 on a mass of 5 adds 2. A mass that
    // is zero, negative or not finite counts as 1.
    impl_->pendingVelocity += impulse / (mass > 0 && Finite(mass) ? mass : 1.0f);
  }
}

bool Rigidbody::IsSleeping() const {
  return impl_ && impl_->inWorld && !impl_->body->isActive();
}

bool Rigidbody::IsBlocked() const {
  // BeforeStep sets blocked when a kinematic move would press another body into a solid, and tries
  // the move again each step until there is room.
  return impl_ && impl_->inWorld && impl_->kinematic && impl_->blocked;
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = WorldOf(*this)) w->BodyLive(*this);
}

void Rigidbody::OnDisable() {
  if (impl_ && impl_->core) impl_->core->Gone(*this);
}

void Rigidbody::OnDestroy() {}

}  // namespace lh
