#pragma once
// User-interface widgets. Panels are plain scene objects (shown and hidden with SetActive);
// buttons, labels and images are components on them. Positions are in a reference screen of
// 1920 × 1080, from the anchor point of the parent rectangle.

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

class TextLabel final : public Component {
 public:
  std::string text;
  float fontSize = 36;
  Color color{};
};

class Image final : public Component {
 public:
  std::string sprite;  // name of the picture
  Color color{};
};

}  // namespace lh

namespace lh {

// Shows or hides a scene object (its own when no target is set): what a panel's close or
// continue button binds to.
class Activation final : public Component {
 public:
  Ref<SceneObject> target;
  void Show();
  void Hide();
};

}  // namespace lh
