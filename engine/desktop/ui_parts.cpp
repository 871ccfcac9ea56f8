#include "engine/desktop/ui_parts.h"

#include "platform/animation.h"

namespace lh::desktop {

void UiParts::Refresh(const Scene& scene) {
  if (listed_ && scene.Running() && created_ == scene.CreatedVersion() &&
      tree_ == scene.TreeVersion())
    return;
  parts_.clear();
  holding_.clear();
  listed_ = scene.Running();
  created_ = scene.CreatedVersion();
  tree_ = scene.TreeVersion();
  if (!listed_) return;
  // In a running scene every component of an object active in the hierarchy has been created:
  // the created ones name every object the layout can reach that holds a part of it.
  for (const Component* c : scene.CreatedComponents()) {
    if (!detail::As<const UiRect>(c) && !detail::As<const Modal>(c) &&
        !detail::As<const KeyBinding>(c))
      continue;
    for (const SceneObject* o = &c->Object(); o && holding_.insert(o).second; o = o->Parent()) {
    }
  }
}

const UiParts::Parts& UiParts::Of(const SceneObject& o) {
  const auto [it, fresh] = parts_.try_emplace(&o);
  Parts& p = it->second;
  if (!fresh) return p;
  for (const auto& c : o.Components())  // an object may bind several keys
    if (const auto* k = detail::As<const KeyBinding>(c.get())) p.keys.push_back(k);
  p.rect = o.GetComponent<UiRect>();
  p.modal = o.GetComponent<Modal>();
  if (!p.rect) return p;  // the rest matters only on a widget
  p.image = o.GetComponent<Image>();
  p.notice = o.GetComponent<Notice>();
  p.label = o.GetComponent<TextLabel>();
  p.button = o.GetComponent<Button>();
  p.slider = o.GetComponent<Slider>();
  p.toggle = o.GetComponent<Toggle>();
  p.fader = o.GetComponent<AnimationController>();
  return p;
}

}  // namespace lh::desktop
