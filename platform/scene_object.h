#pragma once
// Scene objects and the components on them.
//
// A scene is a tree of SceneObjects; each carries components, the game's behaviour. The engine
// calls a component's hooks: Awake when it is created (on an object active in the hierarchy),
// OnEnable/OnDisable as it becomes live or stops, Start before its first Update, Update once a
// frame, the trigger hooks on contacts, OnDestroy at the end of the frame it was destroyed in.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/object_ref.h"
#include "platform/routine.h"
#include "platform/services.h"

namespace lh {

class Scene;
class SceneObject;
class Component;

namespace detail {
// `c` as a T, or null. A final type is told by the component's own type alone (one comparison
// of type names, where a cast walks the classes the component's type derives from).
template <class T, class C>
T* As(C* c);
}  // namespace detail

class Component : public Lifetime {
 public:
  Component() = default;
  virtual ~Component() = default;

  SceneObject& Object() const { return *object_; }
  Services& Engine() const;

  // Disabled components get no Start, Update or trigger hooks; their routines run on.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Runs `routine` now up to its first wait; it then belongs to this component. A name lets
  // IsRoutineRunning find it, and a routine that restarts itself under the same name counts as
  // the same routine.
  RoutineId StartRoutine(TimedRoutine routine, std::string_view name = {});
  bool IsRoutineRunning(std::string_view name) const;
  bool IsRoutineRunning(RoutineId id) const;
  void StopRoutine(RoutineId id);
  // Stops every routine of this component started under `name`.
  void StopRoutines(std::string_view name);
  void StopAllRoutines();

  template <class T>
  T* GetComponent() const;

  // Engine bookkeeping; not for game code.
  struct Internal;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The engine's own versions of Update and the trigger hooks mark the component as one without
  // that hook, so that the frame stops calling it.
  virtual void Update() { emptyHooks_ |= kNoUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 public:
  // Trigger contacts: `other` is the object on the far side of the contact.
  virtual void OnTriggerEnter(SceneObject& /*other*/) { emptyHooks_ |= kNoTriggerEnter; }
  virtual void OnTriggerStay(SceneObject& /*other*/) { emptyHooks_ |= kNoTriggerStay; }
  virtual void OnTriggerExit(SceneObject& /*other*/) { emptyHooks_ |= kNoTriggerExit; }
  // Hooks this component has been found not to have (the kNo… bits).
  enum : std::uint8_t {
    kNoUpdate = 1,
    kNoTriggerEnter = 2,
    kNoTriggerStay = 4,
    kNoTriggerExit = 8
  };
  bool Lacks(std::uint8_t hook) const { return (emptyHooks_ & hook) != 0; }

  // A handler called by name (an animation event, a message): true when this component has a
  // public handler of that name and ran it.
  virtual bool ReceiveMessage(std::string_view /*handler*/) { return false; }

 private:
  friend class SceneObject;
  friend class Scene;
  friend class RoutineScheduler;
  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // between OnEnable and OnDisable
  bool destroyPending_ = false;
  bool tornDown_ = false;
  std::uint8_t emptyHooks_ = 0;
  std::uint32_t routineHead_ = 0;  // scheduler's list of this component's routines (slot + 1)
};

class SceneObject : public Lifetime {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer);  // 0..31; other values are clamped

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  SceneObject* Parent() const { return parent_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  SceneObject* Child(int index) const;                  // null when out of range
  SceneObject* FindChild(std::string_view name) const;  // direct children only
  // Creates an object as the last child of this one.
  SceneObject& CreateChild(std::string name);
  // Moves this object under `parent` (null: to the scene's root), keeping its world pose.
  void SetParent(SceneObject* parent);

  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p) { SetLocalPose(p, localRotation_); }
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q) { SetLocalPose(localPosition_, q.Normalized()); }
  Vec3 Position() const;
  void SetPosition(const Vec3& p);
  Quat Rotation() const;
  void SetRotation(const Quat& q);
  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }
  void LookAt(const Vec3& target, const Vec3& up = Vec3::Up());
  // Grows whenever the world pose may have changed (this object's or an ancestor's local pose
  // was set, or it was moved under another parent), and only then: what keeps a copy of the
  // world pose can skip working it out again while the stamp stays the same.
  std::uint64_t PoseStamp() const {
    std::uint64_t stamp = poseRevision_;
    for (const SceneObject* a = parent_; a; a = a->parent_)
      stamp = a->poseRevision_ > stamp ? a->poseRevision_ : stamp;
    return stamp;
  }
  Vec3 TransformPoint(const Vec3& local) const { return Position() + Rotation() * local; }

  // Adds a component; it is created (Awake) at once if the object is live in a running scene.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = detail::As<T>(c.get()); t && !c->tornDown_) return t;
    return nullptr;
  }
  // This object's component, or the nearest ancestor's.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (auto* t = detail::As<T>(c.get()); t && !c->tornDown_) out.push_back(t);
    for (const auto& ch : children_) ch->GetComponentsInChildren(out);
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }

  // Removes one component at the end of the frame.
  void RemoveComponent(Component& c);
  // Removes this object and everything below it at the end of the frame.
  void Destroy();
  bool IsDestroyPending() const { return destroyPending_; }
  bool tornDown() const { return tornDown_; }

  Scene& OwnerScene() const { return *scene_; }
  Services& Engine() const;
  // The path from the scene's root, "House/Kitchen/Door".
  std::string Path() const;

  // Calls the named public handler on every component of this object that has one (handlers are
  // declared with the component types, platform/registry.h); false if none does.
  bool SendMessage(std::string_view handler);

 private:
  friend class Scene;
  friend class Component;
  void Attach(std::unique_ptr<Component> c);
  // Sets the local pose (the rotation normalized already); a change takes the scene's next pose
  // stamp.
  void SetLocalPose(const Vec3& p, const Quat& q) {
    if (p == localPosition_ && q == localRotation_) return;
    localPosition_ = p;
    localRotation_ = q;
    PoseChanged();
  }
  void PoseChanged();

  Scene* scene_;
  SceneObject* parent_ = nullptr;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  bool tornDown_ = false;
  Vec3 localPosition_{};
  Quat localRotation_{};
  std::uint64_t poseRevision_ = 0;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Shows or hides a referenced object; a missing reference changes nothing.
inline void SetActiveIfSet(const Ref<SceneObject>& o, bool active) {
  if (o) o->SetActive(active);
}

template <class T, class C>
T* detail::As(C* c) {
  if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
    return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace lh
