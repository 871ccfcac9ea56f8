#pragma once
// User-interface widgets. Panels are plain scene objects (shown and hidden with SetActive);
// buttons, labels and images are components on them. Positions are in a reference screen of
// 1920 × 1080, from the anchor point of the parent rectangle.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene_object.h"

namespace lh {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

// Where a widget sits on screen: `anchor` is a point of the parent's rectangle (0,0 bottom left,
// 1,1 top right); `offset` moves the widget's centre from it; `size` in reference pixels.
class UiRect final : public Component {
 public:
  Vec2 anchor{0.5f, 0.5f};
  Vec2 offset{};
  Vec2 size{100, 100};
};

class Button final : public Component {
 public:
  bool interactable = true;
  std::vector<std::function<void()>> onClick;  // bound handlers, run in order

  // Runs the handlers when the button's object is active in the hierarchy and the button is
  // enabled and interactable; returns whether it did.
  bool Press();
};

// Which on-screen buttons a key presses: the first of `buttons`, in their order, that a finger
// could press at the moment (shown, interactable and topmost at its centre), while the binding's
// object is active. A game controller presses the same buttons: A those of E (in play) and of
// Enter, B those of Q, Start those of Escape.
class KeyBinding final : public Component {
 public:
  enum class Key { kE, kQ, kEnter, kEscape };
  Key key = Key::kE;
  std::vector<Ref<SceneObject>> buttons;
};

// Marks the label that shows the captions of the sounds, one a line: the window draws a small
// dial just left of each line, its bright dot pointing where the sound came from (up ahead,
// down behind).
class CaptionDials final : public Component {};

// Marks something shown over the view for a while that takes no press (a tip, a title): while a
// dialogue is up it waits under it, not drawn, with all it holds, and shows again when the last
// dialogue closes.
class Notice final : public Component {};

// A value from 0 to 1 that a finger sets by dragging along the widget (its left end is 0).
class Slider final : public Component {
 public:
  float value = 0;
  bool interactable = true;
  std::vector<std::function<void()>> onValueChanged;  // bound handlers, run in order

  // Sets the value, clamped to 0..1, and runs the handlers, when the slider's object is active
  // in the hierarchy and the slider is enabled and interactable; returns whether it did.
  bool SetValue(float v);
};

// A switch that turns on and off with each press of the button beside it (bound to Flip).
class Toggle final : public Component {
 public:
  bool isOn = false;
  bool interactable = true;
  std::vector<std::function<void()>> onValueChanged;

  // Turns the switch over and runs the handlers, under the same conditions as a slider's value.
  bool Flip();
  void Press() { Flip(); }  // the "Flip" handler a button binds
};

class TextLabel final : public Component {
 public:
  std::string text;
  float fontSize = 36;
  Color color{};
  // A band of this colour behind each line, so that text over the view reads over anything
  // bright behind it; none while clear.
  Color backing{0, 0, 0, 0};
};

class Image final : public Component {
 public:
  std::string sprite;  // name of the picture
  Color color{};
};

}  // namespace lh

namespace lh {

// Marks a dialogue: a panel that takes presses. Dialogues stack in the order they opened, and
// the newest one shown is on top: it alone is drawn and takes presses (a finger, the mouse, a
// key, the pad's focus), while the ones under it wait, undrawn, until it closes. While one shows,
// the on-screen controls that are not on it neither show nor answer (except those it names in
// `keepLive`), look input goes unused, and a finger that lands on it stays with it, even after
// it closes.
class Modal final : public Component {
 public:
  // Controls outside the dialogue that stay live while it is on top (the pause button over a
  // notice that lets play go on).
  std::vector<Ref<SceneObject>> keepLive;
  // Where it stands in the stack: one more than the highest of the dialogues open when it
  // opened (0 while closed).
  std::int64_t Order() const { return order_; }

 protected:
  void OnEnable() override;
  void OnDisable() override { order_ = 0; }

 private:
  std::int64_t order_ = 0;
};

// Shows or hides a scene object (its own when no target is set): what a panel's close or
// continue button binds to.
class Activation final : public Component {
 public:
  Ref<SceneObject> target;
  void Show();
  void Hide();
};

}  // namespace lh
