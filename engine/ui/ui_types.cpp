// The UI widget types a scene file may name: rectangles, buttons, activations, labels, images.

#include "engine/ui/ui_types.h"

#include "platform/registry.h"
#include "platform/ui.h"

namespace lh {

// Lets a widget field of type Color, such as a label's or an image's, be described by its four
// parts.
void DescribeFields(StructFields<Color>& f) {
  f.Field("r", &Color::r).Field("g", &Color::g).Field("b", &Color::b).Field("a", &Color::a);
}

// The strings are what scene files name, so a C++ member can be renamed freely, but changing a
// string breaks the scenes that use it.
void RegisterUiTypes(Registry& registry) {
  registry.Add<UiRect>("UiRect")
      .Field("anchor", &UiRect::anchor)
      .Field("offset", &UiRect::offset)
      .Field("size", &UiRect::size);
  registry.Add<Button>("Button")
      .Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick);
  // A key added to the enum needs its own row here before a scene can name it.
  registry.Enum<KeyBinding::Key>({{"E", KeyBinding::Key::kE},
                                  {"Q", KeyBinding::Key::kQ},
                                  {"Enter", KeyBinding::Key::kEnter},
                                  {"Escape", KeyBinding::Key::kEscape}});
  registry.Add<KeyBinding>("KeyBinding")
      .Field("key", &KeyBinding::key)
      .Field("buttons", &KeyBinding::buttons);
  registry.Add<CaptionDials>("CaptionDials");
  registry.Add<Notice>("Notice");
  // Show and Hide are registered by name beside the field, so a scene can name them as handlers.
  registry.Add<Activation>("Activation")
      .Field("target", &Activation::target)
      .Handler("Show", &Activation::Show)
      .Handler("Hide", &Activation::Hide);
  // The stacking order is left out because OnEnable works it out at run time.
  registry.Add<Modal>("Modal").Field("keepLive", &Modal::keepLive);
  // `value` is bound to the member itself, not to SetValue, whose clamp and handler calls are no
  // part of this binding.
  registry.Add<Slider>("Slider")
      .Field("value", &Slider::value)
      .Field("interactable", &Slider::interactable)
      .Field("onValueChanged", &Slider::onValueChanged);
  registry.Add<Toggle>("Toggle")
      .Field("isOn", &Toggle::isOn)
      .Field("interactable", &Toggle::interactable)
      .Field("onValueChanged", &Toggle::onValueChanged)
      .Handler("Flip", &Toggle::Press);
  registry.Add<TextLabel>("TextLabel")
      .Field("text", &TextLabel::text)
      .Field("fontSize", &TextLabel::fontSize)
      .Field("color", &TextLabel::color)
      .Field("backing", &TextLabel::backing);
  registry.Add<Image>("Image").Field("sprite", &Image::sprite).Field("color", &Image::color);
}

}  // namespace lh
