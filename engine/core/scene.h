#pragma once
// A loaded scene: its object tree, the components that are live in it, and what is to be
// destroyed at the end of the frame.
//
// Creation order: when a scene starts, its objects are visited depth first in the order they were
// built (a parent before its children, siblings in order), and each component of an object that
// is active in the hierarchy gets Awake then OnEnable, in the order the components were added.
// Components of inactive objects are created when their object first becomes active. Start runs
// for every new component at the beginning of its first frame, before any Update of that frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/scene_object.h"

namespace lh {

class RoutineScheduler;

class Scene {
 public:
  Scene(std::string name, Services& services, RoutineScheduler& scheduler);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  Services& Engine() const { return services_; }
  RoutineScheduler& Scheduler() const { return scheduler_; }

  SceneObject& CreateObject(std::string name);
  const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
  // Finds an object by its path from the root ("House/Hall/Door"), or null.
  SceneObject* Find(std::string_view path) const;

  // Creates every component of the active tree (Awake, OnEnable).
  void Begin();
  bool Running() const { return running_; }
  // Start for new components, then Update for every live one.
  void UpdateComponents();
  // Carries out the destructions asked for during the frame.
  void EndOfFrame();
  // Every component that has been created, in creation order (destroyed ones removed).
  const std::vector<Component*>& CreatedComponents() const { return created_; }
  // Changes whenever a component is added to or removed from that list: systems that keep
  // their own list of some kind of component rebuild it then.
  std::uint64_t CreatedVersion() const { return createdVersion_; }
  // Changes whenever an object moves under another parent (or to the root).
  std::uint64_t TreeVersion() const { return treeVersion_; }
  // What the engine's services keep about this scene between frames (what they found among its
  // objects by their components' types, say, found again once CreatedVersion or TreeVersion has
  // changed): one record of each type, made empty on first use, gone with the scene.
  template <class T>
  T& Kept() const {
    for (const auto& [type, record] : kept_)
      if (type == typeid(T)) return *static_cast<T*>(record.get());
    kept_.emplace_back(typeid(T), std::make_shared<T>());
    return *static_cast<T*>(kept_.back().second.get());
  }
  // Stamps for objects whose pose changed, always growing (SceneObject::PoseStamp).
  std::uint64_t NextPoseStamp() { return ++poseStamps_; }

  // Called by objects and components.
  void OnAttached(Component& c);
  void OnActivated(SceneObject& o);
  void OnDeactivated(SceneObject& o);
  void OnEnabledChanged(Component& c);
  void MarkDestroy(SceneObject& o);
  void MarkDestroy(Component& c);
  void ReParent(SceneObject& o, SceneObject* newParent);

 private:
  void Create(Component& c);
  void Enable(Component& c);
  void Disable(Component& c);
  void Activate(SceneObject& o);
  void Deactivate(SceneObject& o);
  void TearDown(SceneObject& o);
  void TearDown(Component& c);
  std::unique_ptr<SceneObject> Detach(SceneObject& o);

  std::string name_;
  Services& services_;
  RoutineScheduler& scheduler_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<Component*> created_;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> updating_;  // created, in creation order, less those without Update
  std::uint64_t createdVersion_ = 0;
  std::uint64_t treeVersion_ = 0;
  std::uint64_t poseStamps_ = 0;
  std::vector<Ref<SceneObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  bool running_ = false;
  bool tearingDown_ = false;
  mutable std::vector<std::pair<std::type_index, std::shared_ptr<void>>> kept_;
};

}  // namespace lh
