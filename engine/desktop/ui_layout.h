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
#include "engine/desktop/ui_parts.h"
#include "platform/ui.h"

namespace lh::desktop {

struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;  // pixels, origin bottom left
  bool Contains(const Vec2& p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  Vec2 Centre() const { return {x + w / 2, y + h / 2}; }
};

// One widget to draw, in drawing order (parents before children, siblings in order, the
// dialogues among siblings in the order they opened).
struct UiItem {
  const SceneObject* object = nullptr;
  ScreenRect rect;
  const Image* image = nullptr;      // enabled image, or null
  const TextLabel* label = nullptr;  // enabled label, or null
  Button* button = nullptr;          // enabled button, or null
  Slider* slider = nullptr;          // enabled slider, or null
  const Toggle* toggle = nullptr;    // enabled switch, or null: its face shows whether it is on
  float fade = 1;                    // a fader's share of the image's opacity, 0..1
  const Modal* dialogue = nullptr;   // the dialogue it is on, or null
  bool modal = false;                // on a dialogue
  bool notice = false;               // marked a notice: not shown while a dialogue is up
  // It draws its own face: a button or slider that draws none cannot be pressed.
  bool Drawn() const { return image && image->color.a * fade > 0.004f; }
};

class UiLayout {
 public:
  // Lays out every UiRect object active in the hierarchy of `scene` that shows: while a dialogue
  // is up, only the newest one (the others wait under it, not drawn) and, of what lies outside
  // the dialogues, what takes no press (labels, pictures) but the notices, or what the dialogue
  // keeps live; with `padPlay`, no touch joystick.
  void Build(const Scene& scene, int screenWidth, int screenHeight);
  // A game controller plays: the touch controls are not shown until a finger comes again.
  void SetPadPlay(bool padPlay) { padPlay_ = padPlay; }
  bool PadPlay() const { return padPlay_; }
  float Scale() const { return scale_; }
  const std::vector<UiItem>& Items() const { return items_; }
  // The topmost interactable button under `p`, or null. Widgets drawn later are on top, a
  // full-screen panel or dialogue drawn over a button hides it from the finger (a fader that has
  // faded out does not), and a button that draws nothing is not there.
  Button* ButtonAt(const Vec2& p) const;
  // The topmost item under `p` that takes a finger: a button or slider that draws itself, or a
  // picture that blocks what lies under it; null when the finger lands on none.
  const UiItem* TopAt(const Vec2& p) const;
  // The topmost item under `p` if it is a slider a finger can drag (as ButtonAt), or null.
  const UiItem* SliderAt(const Vec2& p) const;
  // A dialogue shows, which one is on top, and whether `p` lies on it.
  bool DialogueUp() const { return top_ != nullptr; }
  const Modal* TopDialogue() const { return top_; }
  bool OnDialogue(const Vec2& p) const;
  // The touch joystick shows: a finger beside the buttons walks or looks only then.
  bool SticksShown() const;
  // The player walks and looks now: the screen has its joystick (shown, or hidden only because a
  // pad plays) and no dialogue holds it. Keys and a pad's sticks steer only then, as a finger
  // does: not under a dialogue, nor through a cut scene that takes the controls away.
  bool Walks() const { return walks_; }
  // The item of the object with this name, or null.
  const UiItem* Find(std::string_view name) const;
  // The buttons a finger could press and the sliders it could drag now, in drawing order: what
  // the pad's focus walks among.
  std::vector<const UiItem*> Pressable() const;
  // The button `key` presses now: the first of the buttons the scene binds to it (KeyBinding)
  // that a finger could press.
  const UiItem* KeyButton(KeyBinding::Key key) const;
  // Whether the dialogue on top keeps this control outside it live.
  bool KeptLive(const SceneObject& o) const;

 private:
  // Whether the walk goes into this child: it shows, and it or what is under it has a widget.
  bool Walked(const SceneObject& child) const;
  void Visit(const SceneObject& o, const ScreenRect& parent, bool underRect, const Modal* dialogue,
             int parentItem);
  bool Shown(const UiItem& item, bool parentShown) const;
  bool ShownBesideThePad(const UiItem& item, bool parentShown) const;
  std::vector<UiItem> items_;
  std::vector<int> parents_;                 // each item's parent item while building (-1: none)
  std::vector<const KeyBinding*> bindings_;  // the scene's live key bindings, in its order
  float scale_ = 1;
  const Modal* top_ = nullptr;
  bool padPlay_ = false;
  bool walks_ = false;
  UiParts* parts_ = nullptr;  // the scene's, while a layout is built
};

}  // namespace lh::desktop
