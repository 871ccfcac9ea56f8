#pragma once
// The phone's on-screen controls, fed by fingers in screen pixels (origin bottom left).

#include <algorithm>
#include <map>
#include <vector>

#include "engine/desktop/ui_layout.h"

namespace lh::desktop {

// The phone's touch controls, fed by fingers in screen pixels (origin bottom left): a finger
// that lands on a button presses it when lifted over it; one that lands on no button while a
// dialogue shows does nothing until lifted; else one on the left half walks the player with a
// joystick centred where it landed; one on the right half turns the view as it drags.
class TouchControls {
 public:
  struct Finger {
    enum Role { kButton, kMove, kLook, kSlide } role = kLook;
    Button* button = nullptr;
    Slider* slider = nullptr;
    ScreenRect track;  // the slider's rectangle
    Vec2 origin{};
    Vec2 last{};
  };

  void Down(int id, const Vec2& p, const UiLayout& ui, int screenW) {
    Finger f;
    f.origin = f.last = p;
    if (const UiItem* s = ui.SliderAt(p)) {
      f.role = Finger::kSlide;  // it sets the slider where it lands and as it drags
      f.slider = s->slider;
      f.track = s->rect;
      fingers_[id] = f;
      Slide(f, p);
      return;
    }
    if (Button* b = ui.ButtonAt(p)) {
      f.role = Finger::kButton;
      f.button = b;
    } else if (ui.DialogueUp() || !ui.SticksShown()) {
      // On no button: it stays with the dialogue, or with a screen that shows no joystick (a cut
      // scene's), and walks and looks nowhere.
      f.role = Finger::kButton;
    } else {
      f.role = p.x < static_cast<float>(screenW) / 2 ? Finger::kMove : Finger::kLook;
    }
    fingers_[id] = f;
  }
  void Move(int id, const Vec2& p) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    Finger& f = it->second;
    if (f.role == Finger::kLook) look_ = look_ + (p - f.last);
    if (f.role == Finger::kSlide) Slide(f, p);
    f.last = p;
  }
  // The button to press, if the finger was lifted over the one it landed on.
  Button* Up(int id, const UiLayout& ui) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return nullptr;
    const Finger f = it->second;
    fingers_.erase(it);
    if (f.role == Finger::kButton && f.button && ui.ButtonAt(f.last) == f.button) return f.button;
    return nullptr;
  }
  // Joystick deflection, -1..1 on each axis, and the look drag since the last call in pixels.
  Vec2 Move(float radius) const {
    for (const auto& [id, f] : fingers_)
      if (f.role == Finger::kMove) {
        Vec2 d = (f.last - f.origin) * (1.0f / radius);
        const float l = d.Length();
        return l > 1 ? d * (1.0f / l) : d;
      }
    return {};
  }
  Vec2 TakeLook() {
    const Vec2 l = look_;
    look_ = {};
    return l;
  }
  // Where the joystick's ring (of radius `ring`) is drawn for a walking finger that landed at
  // `origin`: there, or as far left as keeps the ring clear of the middle of the view (the
  // crosshair and what it is on). The finger walks from where it landed all the same.
  static Vec2 RingCentre(const Vec2& origin, float ring, int screenW) {
    const float clear = static_cast<float>(screenW) / 2 - ring * 1.5f;
    return {std::min(origin.x, std::max(ring, clear)), origin.y};
  }
  const Finger* MoveFinger() const {
    for (const auto& [id, f] : fingers_)
      if (f.role == Finger::kMove) return &f;
    return nullptr;
  }
  // Lifts the fingers that land on a drag: a scene change leaves no finger in the new scene.
  void Clear() { fingers_.clear(); }
  // Lets go of every finger (something covered the controls), and says which they were.
  std::vector<int> Release() {
    std::vector<int> ids;
    for (const auto& [id, f] : fingers_) ids.push_back(id);
    fingers_.clear();
    look_ = {};
    return ids;
  }

 private:
  static void Slide(const Finger& f, const Vec2& p) {
    if (f.slider && f.track.w > 0) f.slider->SetValue((p.x - f.track.x) / f.track.w);
  }

  std::map<int, Finger> fingers_;
  Vec2 look_{};
};

}  // namespace lh::desktop
