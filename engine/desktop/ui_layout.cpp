#include "engine/desktop/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/animation.h"

namespace lh::desktop {
namespace {

constexpr float kRefW = 1920, kRefH = 1080;
constexpr float kPortraitW = 1540;  // the settings panel in play (1500) and a margin

bool FullScreen(const Vec2& size) {
  return std::abs(size.x - kRefW) < 1 && std::abs(size.y - kRefH) < 1;
}

// A fader's darkness from its animation's states: "Clear" is see-through, "Dark" opaque, and a
// transition between them goes the way it heads.
float FadeOf(const SceneObject& o) {
  const AnimationController* a = o.GetComponent<AnimationController>();
  if (!a) return 1;
  const auto weight = [](const std::string& state) { return state == "Clear" ? 0.0f : 1.0f; };
  if (!a->IsInTransition()) return weight(a->CurrentState());
  const float t = std::clamp(a->NormalizedTime(), 0.0f, 1.0f);
  return weight(a->CurrentState()) * (1 - t) + weight(a->NextState()) * t;
}

}  // namespace

void UiLayout::Build(const Scene& scene, int screenWidth, int screenHeight) {
  items_.clear();
  dialogueUp_ = false;
  const float w = static_cast<float>(std::max(1, screenWidth));
  const float h = static_cast<float>(std::max(1, screenHeight));
  // A portrait screen fits the widest of the centred panels across it (and the reference screen
  // turned on its side), so that nothing runs off its sides.
  scale_ = w >= h ? std::min(w / kRefW, h / kRefH) : std::min(w / kPortraitW, h / kRefW);
  const ScreenRect screen{0, 0, w, h};
  for (const auto& root : scene.Roots())
    if (root->ActiveSelf()) Visit(*root, screen, false, false);
}

void UiLayout::Visit(const SceneObject& o, const ScreenRect& parent, bool underRect, bool modal) {
  ScreenRect r = parent;
  const UiRect* ui = o.GetComponent<UiRect>();
  modal = modal || o.GetComponent<Modal>() != nullptr;
  if (ui) {
    if (!underRect || FullScreen(ui->size)) {
      // The root canvas, and full-screen widgets: the parent's whole rectangle.
      r = parent;
      if (underRect) {
        r.x += ui->offset.x * scale_;
        r.y += ui->offset.y * scale_;
      }
    } else {
      const Vec2 c{parent.x + ui->anchor.x * parent.w + ui->offset.x * scale_,
                   parent.y + ui->anchor.y * parent.h + ui->offset.y * scale_};
      r = {c.x - ui->size.x * scale_ / 2, c.y - ui->size.y * scale_ / 2, ui->size.x * scale_,
           ui->size.y * scale_};
    }
    UiItem item;
    item.object = &o;
    item.rect = r;
    if (const Image* img = o.GetComponent<Image>(); img && img->Enabled()) item.image = img;
    item.fade = FadeOf(o);
    item.modal = modal;
    dialogueUp_ = dialogueUp_ || modal;
    if (const TextLabel* t = o.GetComponent<TextLabel>(); t && t->Enabled()) item.label = t;
    if (Button* b = o.GetComponent<Button>(); b && b->Enabled()) item.button = b;
    if (Slider* s = o.GetComponent<Slider>(); s && s->Enabled()) item.slider = s;
    items_.push_back(item);
  }
  for (const auto& child : o.Children())
    if (child->ActiveSelf() && !child->IsDestroyPending()) Visit(*child, r, underRect || ui, modal);
}

const UiItem* UiLayout::SliderAt(const Vec2& p) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (!it->rect.Contains(p)) continue;
    if (it->slider) return it->slider->interactable && (it->modal || !dialogueUp_) ? &*it : nullptr;
    if (it->button ||
        (it->image && it->image->color.a * it->fade > 0.05f && it->image->sprite != "blood" &&
         it->image->sprite != "joystick" && it->image->sprite != "crosshair"))
      return nullptr;
  }
  return nullptr;
}

Button* UiLayout::ButtonAt(const Vec2& p) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (!it->rect.Contains(p)) continue;
    if (it->slider) return nullptr;  // a slider takes the finger
    if (it->button) {
      if (it->button->interactable && (it->modal || !dialogueUp_)) return it->button;
      return nullptr;  // a disabled button swallows the press
    }
    // A drawn panel (not a label over a button) blocks what lies under it.
    if (it->image && it->image->color.a * it->fade > 0.05f && it->image->sprite != "blood" &&
        it->image->sprite != "joystick" && it->image->sprite != "crosshair")
      return nullptr;
  }
  return nullptr;
}

bool UiLayout::OnDialogue(const Vec2& p) const {
  return std::any_of(items_.begin(), items_.end(),
                     [&](const UiItem& i) { return i.modal && i.rect.Contains(p); });
}

const UiItem* UiLayout::Find(std::string_view name) const {
  for (const UiItem& i : items_)
    if (i.object->Name() == name) return &i;
  return nullptr;
}

}  // namespace lh::desktop
