#include "engine/ui/ui_actions.h"

#include <string>

#include "platform/ui.h"

namespace lh {

bool Button::Press() {
  if (!Object().ActiveInHierarchy() || !Enabled() || !interactable) return false;
  // A copy: a handler may rebind the button while its handlers run.
  const std::vector<std::function<void()>> handlers = onClick;
  for (const auto& handler : handlers)
    if (handler) handler();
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
  const char* why = !object->ActiveInHierarchy() ? "its object is inactive"
                    : !button->Enabled()         ? "the button is disabled"
                                                 : "the button is not interactable";
  log.Write(where + " was not pressed: " + why);
  return false;
}

}  // namespace lh

namespace lh {

void Activation::Show() {
  SceneObject* o = target ? target.get() : &Object();
  o->SetActive(true);
}

void Activation::Hide() {
  SceneObject* o = target ? target.get() : &Object();
  o->SetActive(false);
}

}  // namespace lh
