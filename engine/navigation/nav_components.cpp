/*
 * Turns calls on agents and gates into work for the engine's navigation system, reached through a
 * cast that may give null. An agent's Impl is shared with that system: setters leave values and
 * flags such as requestPending in it, and getters report what was last stored. IsOnNavMesh, and
 * SetDestination through it, have the agent synced first.
 */
#include "engine/navigation/navigation_state.h"

namespace lh {

using namespace nav_detail;

// The components' side.

namespace {
NavigationSystem* SystemOf(const Component& c) {
  return dynamic_cast<NavigationSystem*>(c.Engine().navigation);
}
}  // namespace

NavAgent::NavAgent() = default;
NavAgent::~NavAgent() = default;

void NavAgent::SetEngineData(std::unique_ptr<Impl> impl) {
  impl_ = std::move(impl);
}

void NavAgent::OnEnable() {
  NavigationSystem* system = SystemOf(*this);
  if (!system) return;
  // An Impl already there is kept, so enabling again builds no second corridor.
  if (!impl_) impl_ = std::make_unique<Impl>();
  impl_->system = system;
  system->AddAgent(*this);
}

void NavAgent::OnDisable() {
  if (impl_ && impl_->system && impl_->registered) impl_->system->RemoveAgent(*this);
}

bool NavAgent::IsOnNavMesh() const {
  if (!impl_ || !impl_->registered) return false;
  impl_->system->SyncAgent(*this);
  return impl_->onMesh;
}

void NavAgent::SetStopped(bool stopped) {
  stopped_ = stopped;
  if (stopped && impl_) {
    impl_->velocity = {};
    impl_->currentSpeed = 0;
  }
}

void NavAgent::SetSpeed(float speed) {
  // NaN, infinity and negatives all become 0, so -2 stands still.
  speed_ = std::isfinite(speed) && speed > 0 ? speed : 0;
}

bool NavAgent::SetDestination(const Vec3& target) {
  // A true IsOnNavMesh also proves that impl_ exists, which the writes below rely on.
  if (!Finite(target) || !IsOnNavMesh()) return false;
  destination_ = target;
  impl_->target = target;
  impl_->requestPending = true;
  return true;
}

bool NavAgent::HasPath() const {
  return impl_ && impl_->hasPath;
}

bool NavAgent::PathPending() const {
  return impl_ && impl_->requestPending;
}

float NavAgent::RemainingDistance() const {
  // An agent that was never sent anywhere is not "arrived": a patrol that waits to be started
  // must not take it for the end of a leg.
  if (!impl_ || !impl_->everAnswered) return std::numeric_limits<float>::infinity();
  // DropPath zeroes this but leaves everAnswered set, so an agent that loses a later path reads 0,
  // not infinity.
  return impl_->remaining;
}

Vec3 NavAgent::Velocity() const {
  return impl_ ? impl_->velocity : Vec3{};
}

bool NavAgent::Warp(const Vec3& position) {
  return impl_ && impl_->system && impl_->system->WarpAgent(*this, position);
}

void NavAgent::SetHome(std::vector<Vec3> points) {
  points.erase(
      std::remove_if(points.begin(), points.end(), [](const Vec3& p) { return !Finite(p); }),
      points.end());
  home_ = std::move(points);
  // Allowed compares this count with the one it last saw; without the step the agent would keep to
  // its old home's islands.
  ++homeVersion_;
}

void NavGate::SetClosed(bool closed) {
  if (closed_ == closed) return;
  closed_ = closed;
  if (NavigationSystem* system = SystemOf(*this)) system->GateChanged(*this);
}

void NavGate::OnEnable() {
  if (NavigationSystem* system = SystemOf(*this)) system->AddGate(*this);
}

void NavGate::OnDisable() {
  if (NavigationSystem* system = SystemOf(*this)) system->RemoveGate(*this);
}

}  // namespace lh
