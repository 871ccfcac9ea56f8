/*
 * Carries the calls of components and scene objects, passing what concerns hooks, routines and
 * destruction on to the scene. World position and rotation are worked out from local poses up the
 * parent chain at each call, and the setters turn world values back into local ones. A flag is
 * written before the scene is told, because the scene reads the new state from the object.
 */
#include "platform/scene_object.h"

#include <algorithm>

#include "engine/core/routine_scheduler.h"
#include "engine/core/scene.h"

namespace lh {

// ---- Component ----

Services& Component::Engine() const {
  return object_->Engine();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  object_->scene_->OnEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && object_->ActiveInHierarchy();
}

RoutineId Component::StartRoutine(TimedRoutine routine, std::string_view name) {
  return object_->scene_->Scheduler().Start(*this, std::move(routine), name);
}

bool Component::IsRoutineRunning(std::string_view name) const {
  return object_->scene_->Scheduler().IsRunning(*this, name);
}

bool Component::IsRoutineRunning(RoutineId id) const {
  return object_->scene_->Scheduler().IsRunning(id);
}

void Component::StopRoutine(RoutineId id) {
  object_->scene_->Scheduler().Stop(id);
}

void Component::StopRoutines(std::string_view name) {
  object_->scene_->Scheduler().StopNamed(*this, name);
}

void Component::StopAllRoutines() {
  object_->scene_->Scheduler().StopAll(*this);
}

// ---- SceneObject ----

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

Services& SceneObject::Engine() const {
  return scene_->Engine();
}

void SceneObject::SetLayer(int layer) {
  // Out-of-range layers are pulled to the nearest end: 40 becomes 31, -1 becomes 0.
  layer_ = std::clamp(layer, 0, 31);
}

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

// The scene hears only of a change in the effective state. Under an inactive parent just the
// object's own flag changes, and it counts once the parent is activated.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool was = ActiveInHierarchy();
  activeSelf_ = active;
  const bool now = ActiveInHierarchy();
  if (was == now) return;
  if (now)
    scene_->OnActivated(*this);
  else
    scene_->OnDeactivated(*this);
}

SceneObject* SceneObject::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)].get();
}

// Looks at direct children only; of several with one name the first is returned.
SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

SceneObject& SceneObject::CreateChild(std::string name) {
  auto child = std::make_unique<SceneObject>(*scene_, std::move(name));
  child->parent_ = this;
  SceneObject& ref = *child;
  children_.push_back(std::move(child));
  return ref;
}

void SceneObject::SetParent(SceneObject* parent) {
  scene_->ReParent(*this, parent);
}

// With an unrotated parent at x = 10, a local x of 2 gives 12.
Vec3 SceneObject::Position() const {
  return parent_ ? parent_->Position() + parent_->Rotation() * localPosition_ : localPosition_;
}

void SceneObject::PoseChanged() {
  poseRevision_ = scene_->NextPoseStamp();
}

void SceneObject::SetPosition(const Vec3& p) {
  SetLocalPose(parent_ ? parent_->Rotation().Inverse() * (p - parent_->Position()) : p,
               localRotation_);
}

Quat SceneObject::Rotation() const {
  // Normalized at each level, so rounding does not build up along a deep chain.
  return parent_ ? (parent_->Rotation() * localRotation_).Normalized() : localRotation_;
}

void SceneObject::SetRotation(const Quat& q) {
  SetLocalPose(localPosition_, (parent_ ? parent_->Rotation().Inverse() * q : q).Normalized());
}

void SceneObject::LookAt(const Vec3& target, const Vec3& up) {
  const Vec3 dir = target - Position();
  // A target at the object's own position gives no direction, so the rotation stays as it is.
  if (dir.Length() < 1e-6f) return;
  SetRotation(Quat::LookRotation(dir, up));
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
  // The owner must be set before OnAttached, which asks it for its activity. In a running scene
  // with the object active, Awake has run by the time Attach returns, and OnEnable too if the
  // component is enabled.
  c->object_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  scene_->OnAttached(ref);
}

void SceneObject::RemoveComponent(Component& c) {
  // A component of another object is ignored.
  if (c.object_ == this) scene_->MarkDestroy(c);
}

void SceneObject::Destroy() {
  scene_->MarkDestroy(*this);
}

std::string SceneObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

}  // namespace lh
