/*
 * Runs the component hooks of one object tree and owns its root objects. Changes of activity,
 * enabling or parent come in through the On methods and ReParent, and reach the components only
 * once Begin has run. The created, updating and pending-start lists hold plain pointers to
 * components that their objects own, so a component must leave all three before it is freed.
 * Destruction therefore has two stages: MarkDestroy only queues, and EndOfFrame runs the last
 * hooks, clears the lists and then frees.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/routine_scheduler.h"

namespace lh {

Scene::Scene(std::string name, Services& services, RoutineScheduler& scheduler)
    : name_(std::move(name)), services_(services), scheduler_(scheduler) {
  created_.reserve(256);
  updating_.reserve(256);
  pendingStart_.reserve(256);
}

Scene::~Scene() {
  // Everything of the scene ends with it: routines first, then the hooks, then the objects.
  tearingDown_ = true;
  for (Component* c : created_) scheduler_.StopAll(*c);
  for (Component* c : created_) {
    if (c->live_) {
      c->live_ = false;
      c->OnDisable();
    }
  }
  // Every OnDisable has run before the first OnDestroy, and the objects are freed only by
  // roots_.clear() below, so the hooks still find each other's memory.
  for (Component* c : created_) {
    c->tornDown_ = true;
    c->OnDestroy();
    scheduler_.StopAll(*c);  // in case OnDestroy started one
  }
  created_.clear();
  updating_.clear();
  roots_.clear();
}

SceneObject& Scene::CreateObject(std::string name) {
  roots_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  return *roots_.back();
}

// A null `at` means the search is still among the roots. "House/Hall" splits at 5: "House" is
// looked up, then "Hall" among its children. The first match of a name is taken with no going back
// to a namesake, and an empty path gives null.
SceneObject* Scene::Find(std::string_view path) const {
  const SceneObject* at = nullptr;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    if (!at) {
      for (const auto& r : roots_)
        if (r->Name() == part) {
          next = r.get();
          break;
        }
    } else {
      next = at->FindChild(part);
    }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(at);
}

void Scene::Begin() {
  if (running_) return;
  running_ = true;
  // By index, since Awake or OnEnable may add roots and reallocate the vector; the added ones are
  // reached too.
  for (std::size_t i = 0; i < roots_.size(); ++i) Activate(*roots_[i]);
}

// The flag and the lists are set before Awake runs, so a hook that leads back into Activate cannot
// create the component twice, and components attached by Awake come after it in order.
void Scene::Create(Component& c) {
  c.awoken_ = true;
  created_.push_back(&c);
  updating_.push_back(&c);
  ++createdVersion_;
  pendingStart_.push_back(&c);
  c.Awake();
}

void Scene::Enable(Component& c) {
  c.live_ = true;
  c.OnEnable();
}

void Scene::Disable(Component& c) {
  c.live_ = false;
  c.OnDisable();
}

void Scene::Activate(SceneObject& o) {
  if (!o.ActiveInHierarchy() || o.tornDown()) return;
  // By index, and with a reference to the component rather than to its slot: a hook may attach
  // more components and move the vector's storage.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.tornDown_) continue;
    if (!c.awoken_) Create(c);
    // Everything is asked again here because Awake may have disabled the component or deactivated
    // its object.
    if (c.enabled_ && !c.live_ && !c.tornDown_ && o.ActiveInHierarchy()) Enable(c);
  }
  for (std::size_t i = 0; i < o.children_.size(); ++i) Activate(*o.children_[i]);
}

void Scene::Deactivate(SceneObject& o) {
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    scheduler_.StopAll(c);
    if (c.live_) Disable(c);
  }
  // A child that is switched off itself was not active before either, so its subtree has nothing
  // to stop.
  for (std::size_t i = 0; i < o.children_.size(); ++i)
    if (o.children_[i]->ActiveSelf()) Deactivate(*o.children_[i]);
}

void Scene::OnAttached(Component& c) {
  if (running_ && !tearingDown_ && c.object_->ActiveInHierarchy()) {
    Create(c);
    if (c.enabled_ && !c.tornDown_ && c.object_->ActiveInHierarchy()) Enable(c);
  }
}

void Scene::OnActivated(SceneObject& o) {
  if (running_ && !tearingDown_) Activate(o);
}

void Scene::OnDeactivated(SceneObject& o) {
  if (running_ && !tearingDown_) Deactivate(o);
}

void Scene::OnEnabledChanged(Component& c) {
  // A component not yet awoken needs nothing now: its enabled_ flag is read when it is created.
  if (!running_ || tearingDown_ || !c.awoken_ || c.tornDown_) return;
  const bool shouldBeLive = c.enabled_ && c.object_->ActiveInHierarchy();
  if (shouldBeLive && !c.live_) Enable(c);
  if (!shouldBeLive && c.live_) Disable(c);
}

void Scene::MarkDestroy(SceneObject& o) {
  if (tearingDown_ || o.destroyPending_) return;
  o.destroyPending_ = true;
  destroyObjects_.emplace_back(&o);
}

void Scene::MarkDestroy(Component& c) {
  if (tearingDown_ || c.destroyPending_) return;
  c.destroyPending_ = true;
  destroyComponents_.emplace_back(&c);
}

// Moves the object with its subtree and keeps its place in the world; the local pose is what
// changes. An object at x = 5 put under an unrotated parent at x = 3 ends with local x = 2.
void Scene::ReParent(SceneObject& o, SceneObject* newParent) {
  if (newParent == o.parent_ || newParent == &o) return;
  for (const SceneObject* p = newParent; p; p = p->parent_)
    if (p == &o) return;  // would make a cycle
  // World pose and activity must be read while the old parent still counts.
  const Vec3 pos = o.Position();
  const Quat rot = o.Rotation();
  const bool was = o.ActiveInHierarchy();
  std::unique_ptr<SceneObject> owned = Detach(o);
  ++treeVersion_;
  o.parent_ = newParent;
  if (newParent)
    newParent->children_.push_back(std::move(owned));
  else
    roots_.push_back(std::move(owned));
  o.SetPosition(pos);
  o.SetRotation(rot);
  o.PoseChanged();  // under another parent, even where the local pose came out the same
  const bool now = o.ActiveInHierarchy();
  if (was && !now) OnDeactivated(o);
  if (!was && now) OnActivated(o);
}

// Hands ownership to the caller; dropping the result frees the object with its subtree.
std::unique_ptr<SceneObject> Scene::Detach(SceneObject& o) {
  auto& list = o.parent_ ? o.parent_->children_ : roots_;
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &o; });
  if (it == list.end()) return nullptr;
  std::unique_ptr<SceneObject> owned = std::move(*it);
  list.erase(it);
  return owned;
}

void Scene::UpdateComponents() {
  // Only the first n entries are handled, and those still waiting are moved to the front. With A
  // not live, B live and C torn down, A stays at 0, B starts, C is dropped, and entries 1 to 2 are
  // erased; what Start appended moves down behind A.
  const std::size_t n = pendingStart_.size();
  std::size_t keep = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = pendingStart_[i];
    if (!c->tornDown_ && c->live_ && !c->started_) {
      c->started_ = true;
      c->Start();
      continue;
    }
    if (!c->tornDown_ && !c->started_) pendingStart_[keep++] = c;
  }
  // Components created by Start calls wait for the next frame.
  pendingStart_.erase(pendingStart_.begin() + static_cast<std::ptrdiff_t>(keep),
                      pendingStart_.begin() + static_cast<std::ptrdiff_t>(n));

  // Components created by these updates wait for the next frame; those found to have no Update
  // of their own leave the list afterwards.
  const std::size_t count = updating_.size();
  bool lacking = false;
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = updating_[i];
    if (c->started_ && c->live_ && !c->tornDown_) {
      c->Update();
      lacking = lacking || c->Lacks(Component::kNoUpdate);
    }
  }
  if (lacking)
    updating_.erase(
        std::remove_if(updating_.begin(), updating_.end(),
                       [](const Component* c) { return c->Lacks(Component::kNoUpdate); }),
        updating_.end());
}

void Scene::TearDown(Component& c) {
  if (c.tornDown_) return;
  scheduler_.StopAll(c);
  if (c.live_) Disable(c);
  // Set before OnDestroy, so that enabling or activating from inside the hook is ignored. A
  // component that never had Awake gets no OnDestroy.
  c.tornDown_ = true;
  if (c.awoken_) c.OnDestroy();
  scheduler_.StopAll(c);
}

void Scene::TearDown(SceneObject& o) {
  for (std::size_t i = 0; i < o.components_.size(); ++i) TearDown(*o.components_[i]);
  for (std::size_t i = 0; i < o.children_.size(); ++i) TearDown(*o.children_[i]);
  o.tornDown_ = true;
}

void Scene::EndOfFrame() {
  // Hooks may ask for more destruction. The queues are swapped out first, so such requests land in
  // fresh ones and are carried out by another pass of the same call.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    std::vector<Ref<Component>> comps;
    std::vector<Ref<SceneObject>> objs;
    comps.swap(destroyComponents_);
    objs.swap(destroyObjects_);
    for (auto& c : comps)
      if (Component* p = c.get()) TearDown(*p);
    for (auto& o : objs)
      if (SceneObject* p = o.get()) TearDown(*p);
    // The lists must lose the torn-down components before anything is freed below, or they would
    // keep dangling pointers.
    const auto gone = [](const Component* c) { return c->tornDown_; };
    created_.erase(std::remove_if(created_.begin(), created_.end(), gone), created_.end());
    updating_.erase(std::remove_if(updating_.begin(), updating_.end(), gone), updating_.end());
    ++createdVersion_;
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), gone),
                        pendingStart_.end());
    for (auto& c : comps)
      if (Component* p = c.get()) {
        auto& list = p->object_->components_;
        list.erase(
            std::find_if(list.begin(), list.end(), [&](const auto& u) { return u.get() == p; }));
      }
    // Objects go after single components, whose removal needs their object. One already freed with
    // its ancestor comes back null and is skipped.
    for (auto& o : objs)
      if (SceneObject* p = o.get()) Detach(*p);  // frees the subtree
  }
}

}  // namespace lh
