#include "engine/desktop/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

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
float FadeOf(const AnimationController* a) {
  if (!a) return 1;
  const auto weight = [](const std::string& state) { return state == "Clear" ? 0.0f : 1.0f; };
  if (!a->IsInTransition()) return weight(a->CurrentState());
  const float t = std::clamp(a->NormalizedTime(), 0.0f, 1.0f);
  return weight(a->CurrentState()) * (1 - t) + weight(a->NextState()) * t;
}

// A picture a finger cannot press through: not the blood, the joystick or the crosshair.
bool Blocks(const UiItem& item) {
  if (!item.image || item.image->color.a * item.fade <= 0.05f) return false;
  const std::string& s = item.image->sprite;
  return s != "blood" && s != "joystick" && s != "crosshair";
}

bool Joystick(const UiItem& item) {
  return item.image && item.image->sprite == "joystick";
}

}  // namespace

void UiLayout::Build(const Scene& scene, int screenWidth, int screenHeight) {
  items_.clear();
  parents_.clear();
  bindings_.clear();
  top_ = nullptr;
  const float w = static_cast<float>(std::max(1, screenWidth));
  const float h = static_cast<float>(std::max(1, screenHeight));
  // A portrait screen fits the widest of the centred panels across it (and the reference screen
  // turned on its side), so that nothing runs off its sides.
  scale_ = w >= h ? std::min(w / kRefW, h / kRefH) : std::min(w / kPortraitW, h / kRefW);
  const ScreenRect screen{0, 0, w, h};
  parts_ = &scene.Kept<UiParts>();
  parts_->Refresh(scene);
  for (const auto& root : scene.Roots())
    if (root->ActiveSelf() && parts_->Holds(*root)) Visit(*root, screen, false, nullptr, -1);
  parts_ = nullptr;
  // The dialogue on top is the one that opened last.
  for (const UiItem& item : items_)
    if (item.dialogue && (!top_ || item.dialogue->Order() > top_->Order())) top_ = item.dialogue;
  // What does not show goes, with everything on it.
  std::vector<bool> shown(items_.size());
  std::size_t kept = 0;
  walks_ = false;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const int parent = parents_[i];
    const bool parentShown = parent < 0 || shown[static_cast<std::size_t>(parent)];
    // A pad in play hides the joystick from the eye, not from the walk.
    if (Joystick(items_[i]) && ShownBesideThePad(items_[i], parentShown)) walks_ = true;
    shown[i] = Shown(items_[i], parentShown);
    if (shown[i]) items_[kept++] = items_[i];
  }
  items_.resize(kept);
}

bool UiLayout::Shown(const UiItem& item, bool parentShown) const {
  if (padPlay_ && Joystick(item)) return false;
  return ShownBesideThePad(item, parentShown);
}

bool UiLayout::ShownBesideThePad(const UiItem& item, bool parentShown) const {
  if (!parentShown) return false;
  if (!top_) return true;
  if (item.dialogue) return item.dialogue == top_;  // the dialogues under the top one wait
  if (item.notice) return false;
  if (!item.button && !item.slider && !Joystick(item)) return true;
  return KeptLive(*item.object);  // a control outside the dialogue
}

bool UiLayout::KeptLive(const SceneObject& o) const {
  return top_ && std::any_of(top_->keepLive.begin(), top_->keepLive.end(),
                             [&](const Ref<SceneObject>& k) { return k.get() == &o; });
}

bool UiLayout::Walked(const SceneObject& child) const {
  return child.ActiveSelf() && !child.IsDestroyPending() && parts_->Holds(child);
}

void UiLayout::Visit(const SceneObject& o, const ScreenRect& parent, bool underRect,
                     const Modal* dialogue, int parentItem) {
  ScreenRect r = parent;
  const UiParts::Parts& parts = parts_->Of(o);
  for (const KeyBinding* k : parts.keys)
    if (k->Enabled()) bindings_.push_back(k);
  const UiRect* ui = parts.rect;
  if (const Modal* m = parts.modal; m && m->Enabled()) dialogue = m;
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
    if (const Image* img = parts.image; img && img->Enabled()) item.image = img;
    item.fade = FadeOf(parts.fader);
    item.dialogue = dialogue;
    item.modal = dialogue != nullptr;
    if (const Notice* n = parts.notice; n && n->Enabled()) item.notice = true;
    if (const TextLabel* t = parts.label; t && t->Enabled()) item.label = t;
    if (Button* b = parts.button; b && b->Enabled()) item.button = b;
    if (Slider* s = parts.slider; s && s->Enabled()) item.slider = s;
    if (const Toggle* t = parts.toggle; t && t->Enabled()) item.toggle = t;
    items_.push_back(item);
    parents_.push_back(parentItem);
    parentItem = static_cast<int>(items_.size()) - 1;
  }
  // The dialogues among the children are drawn in the order they opened, in the places the
  // dialogues take among them; the other children keep theirs.
  const bool underUi = underRect || ui;
  std::size_t opened = 0;
  for (const auto& child : o.Children())
    if (Walked(*child) && parts_->Of(*child).modal) ++opened;
  if (opened < 2) {
    for (const auto& child : o.Children())
      if (Walked(*child)) Visit(*child, r, underUi, dialogue, parentItem);
    return;
  }
  std::vector<const SceneObject*> children;
  std::vector<std::size_t> slots;
  std::vector<const SceneObject*> dialogues;
  for (const auto& child : o.Children()) {
    if (!Walked(*child)) continue;
    if (parts_->Of(*child).modal) {
      slots.push_back(children.size());
      dialogues.push_back(child.get());
    }
    children.push_back(child.get());
  }
  std::stable_sort(dialogues.begin(), dialogues.end(),
                   [&](const SceneObject* a, const SceneObject* b) {
                     return parts_->Of(*a).modal->Order() < parts_->Of(*b).modal->Order();
                   });
  for (std::size_t i = 0; i < slots.size(); ++i) children[slots[i]] = dialogues[i];
  for (const SceneObject* child : children) Visit(*child, r, underUi, dialogue, parentItem);
}

const UiItem* UiLayout::TopAt(const Vec2& p) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (it->rect.Contains(p) && (((it->slider || it->button) && it->Drawn()) || Blocks(*it)))
      return &*it;
  return nullptr;
}

const UiItem* UiLayout::SliderAt(const Vec2& p) const {
  const UiItem* top = TopAt(p);
  return top && top->slider && top->slider->interactable ? top : nullptr;
}

Button* UiLayout::ButtonAt(const Vec2& p) const {
  // A slider takes the finger; a button that cannot be pressed swallows it.
  const UiItem* top = TopAt(p);
  return top && top->button && !top->slider && top->button->interactable ? top->button : nullptr;
}

bool UiLayout::OnDialogue(const Vec2& p) const {
  return std::any_of(items_.begin(), items_.end(),
                     [&](const UiItem& i) { return i.dialogue && i.rect.Contains(p); });
}

bool UiLayout::SticksShown() const {
  return std::any_of(items_.begin(), items_.end(), [](const UiItem& i) { return Joystick(i); });
}

const UiItem* UiLayout::Find(std::string_view name) const {
  for (const UiItem& i : items_)
    if (i.object->Name() == name) return &i;
  return nullptr;
}

std::vector<const UiItem*> UiLayout::Pressable() const {
  std::vector<const UiItem*> out;
  for (const UiItem& item : items_)
    if ((item.button && ButtonAt(item.rect.Centre()) == item.button) ||
        (item.slider && SliderAt(item.rect.Centre()) == &item))
      out.push_back(&item);
  return out;
}

const UiItem* UiLayout::KeyButton(KeyBinding::Key key) const {
  for (const KeyBinding* binding : bindings_) {
    if (binding->key != key) continue;
    for (const Ref<SceneObject>& button : binding->buttons)
      for (const UiItem& item : items_)
        if (item.object == button.get() && item.button &&
            ButtonAt(item.rect.Centre()) == item.button)
          return &item;  // a key presses only what a finger could
  }
  return nullptr;
}

}  // namespace lh::desktop
