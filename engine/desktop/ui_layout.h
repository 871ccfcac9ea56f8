#pragma once
// Where the scene's UI widgets land on a real screen, and which button a finger is on.
//
// Widget positions are in a reference screen of 1920 × 1080. The whole reference screen fits a
// landscape screen (scale = the smaller of width / 1920 and height / 1080), and a portrait one
// fits the widest centred panel across and the reference turned upright (width / 1540, height /
// 1920); the root canvas takes the real screen's shape, so that a portrait phone gets a tall
// canvas. A rectangle as large as the reference screen stretches over its parent: full-screen
// panels, the fader and the blood cover any shape of screen.

#include <vector>

#include "engine/core/scene.h"
#include "platform/ui.h"

namespace lh::desktop {

struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;  // pixels, origin bottom left
  bool Contains(const Vec2& p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  Vec2 Centre() const { return {x + w / 2, y + h / 2}; }
};

// One widget to draw, in drawing order (parents before children, siblings in order).
struct UiItem {
  const SceneObject* object = nullptr;
  ScreenRect rect;
  const Image* image = nullptr;      // enabled image, or null
  const TextLabel* label = nullptr;  // enabled label, or null
  Button* button = nullptr;          // enabled button, or null
  Slider* slider = nullptr;          // enabled slider, or null
  float fade = 1;                    // a fader's share of the image's opacity, 0..1
  bool modal = false;                // on a dialogue (a Modal object or inside one)
};

class UiLayout {
 public:
  // Lays out every UiRect object active in the hierarchy of `scene`.
  void Build(const Scene& scene, int screenWidth, int screenHeight);
  float Scale() const { return scale_; }
  const std::vector<UiItem>& Items() const { return items_; }
  // The topmost interactable button under `p`, or null. Widgets drawn later are on top, and a
  // full-screen panel or dialogue drawn over a button hides it from the finger (a fader that has
  // faded out does not). While a dialogue shows, only the buttons on dialogues count.
  Button* ButtonAt(const Vec2& p) const;
  // The topmost item under `p` if it is a slider a finger can drag (as ButtonAt), or null.
  const UiItem* SliderAt(const Vec2& p) const;
  // A dialogue shows, and whether `p` lies on one.
  bool DialogueUp() const { return dialogueUp_; }
  bool OnDialogue(const Vec2& p) const;
  // The item of the object with this name, or null.
  const UiItem* Find(std::string_view name) const;

 private:
  void Visit(const SceneObject& o, const ScreenRect& parent, bool underRect, bool modal);
  std::vector<UiItem> items_;
  float scale_ = 1;
  bool dialogueUp_ = false;
};

}  // namespace lh::desktop
