/*
 * Runs the handlers bound to buttons, sliders and toggles, and switches objects on or off for
 * activations. Each widget first refuses input while it is inactive, disabled or not interactable,
 * then changes its state, then calls a copy of its handler list. PressButton reaches a button by
 * its scene path and turns a refusal into a log line.
 */
#include "engine/ui/ui_actions.h"

#include <algorithm>
#include <string>

#include "engine/core/input_tap.h"
#include "platform/ui.h"

namespace lh {

bool Button::Press() {
  if (!Object().ActiveInHierarchy() || !Enabled() || !interactable) return false;
  TellTap(Engine(), {PlayerInput::Kind::kPress, &Object()});
  // Starts after the tap is told and lasts until return, so it covers each handler but not the
  // press itself.
  const InputTapPause handlersAreTheGames(Engine());
  // A copy: a handler may rebind the button while its handlers run.
  const std::vector<std::function<void()>> handlers = onClick;
  for (const auto& handler : handlers)
    if (handler) handler();
  return true;
}

namespace {

bool Usable(const Component& c, bool interactable) {
  return c.Object().ActiveInHierarchy() && c.Enabled() && interactable;
}

void Run(const std::vector<std::function<void()>>& bound) {
  const std::vector<std::function<void()>> handlers = bound;  // a handler may rebind them
  for (const auto& handler : handlers)
    if (handler) handler();
}

}  // namespace

bool Slider::SetValue(float v) {
  if (!Usable(*this, interactable)) return false;
  // Tells the tap the raw position, before the clamp: for 1.4 the tap gets 1.4 while `value`
  // becomes 1. The handlers run last, so they read the new value.
  TellTap(Engine(), {PlayerInput::Kind::kSlide, &Object(), {v, 0}});
  const InputTapPause handlersAreTheGames(Engine());
  value = std::clamp(v, 0.0f, 1.0f);
  Run(onValueChanged);
  return true;
}

bool Toggle::Flip() {
  if (!Usable(*this, interactable)) return false;
  isOn = !isOn;
  Run(onValueChanged);
  return true;
}

bool PressButton(Scene& scene, std::string_view path, Log& log) {
  const std::string where = "Button \"" + std::string(path) + "\"";
  SceneObject* object = scene.Find(path);
  if (!object) {
    log.Write(where + " was not pressed: no such object in scene \"" + scene.Name() + "\"");
    return false;
  }
  Button* button = object->GetComponent<Button>();
  if (!button) {
    log.Write(where + " was not pressed: the object has no button");
    return false;
  }
  if (button->Press()) return true;
  // A refused press ran no handler, so the state is still what Press saw. The tests follow its
  // order, which leaves "not interactable" as the last possible reason.
  const char* why = !object->ActiveInHierarchy() ? "its object is inactive"
                    : !button->Enabled()         ? "the button is disabled"
                                                 : "the button is not interactable";
  log.Write(where + " was not pressed: " + why);
  return false;
}

}  // namespace lh

namespace lh {

// Puts this modal above the others: with orders 1 and 3 elsewhere it gets 4, and alone it gets 1.
// Its own old order is skipped, so enabling it again does not push the number up by itself.
void Modal::OnEnable() {
  std::int64_t top = 0;
  for (const Component* c : Object().OwnerScene().CreatedComponents())
    if (const auto* m = dynamic_cast<const Modal*>(c); m && m != this)
      top = std::max(top, m->order_);
  order_ = top + 1;
}

void Activation::Show() {
  SceneObject* o = target ? target.get() : &Object();
  o->SetActive(true);
}

void Activation::Hide() {
  SceneObject* o = target ? target.get() : &Object();
  o->SetActive(false);
}

}  // namespace lh
