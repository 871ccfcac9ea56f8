/*
 * Plays a parsed replay into a runtime one step at a time. Step gives the inputs of the next
 * recorded step in order through Give, then runs the frame that took them. Give sends an input
 * either to a component of the object its path names in the active scene, or to the InputSystem
 * for touches, screen size and cursor. The runtime and the replay are held by reference and must
 * outlive the player.
 */
#include "engine/replay/tape_player.h"

#include "engine/input/input_system.h"
#include "engine/replay/object_path.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace lh {

bool TapePlayer::Step(std::string& error) {
  if (Done()) {
    error = "the replay has no more steps";
    return false;
  }
  const ReplayStep& step = replay_.steps[next_];
  // A failure leaves next_ where it was, with the inputs before the failing one already given, so
  // another call would give those twice. A failed run is not to be continued.
  for (std::uint32_t i = 0; i < step.count; ++i)
    if (!Give(replay_.inputs[step.first + i], error)) {
      error = "step " + std::to_string(next_ + 1) + " (real time " +
              std::to_string(runtime_.GetClock().RealTime()) + " s): " + error;
      return false;
    }
  runtime_.Frame();
  ++next_;
  return true;
}

bool TapePlayer::Give(const TapeInput& in, std::string& error) {
  using K = PlayerInput::Kind;
  SceneObject* object = nullptr;
  if (InputHasObject(in.kind)) {
    // Looked up anew for each input, in the scene that is active now: an earlier step may have
    // changed the scene or its objects.
    const std::string& path = replay_.objects[in.object];
    const Scene* scene = runtime_.ActiveScene();
    object = scene ? FindObjectPath(*scene, path) : nullptr;
    if (!object) {
      error = "\"" + path + "\" is not there (the scene is \"" +
              (scene ? scene->Name() : std::string()) + "\")";
      return false;
    }
  }
  // Hands the pointer back and fills in the error when it is null. It reads in.object, so it
  // serves only kinds that name an object.
  const auto component = [&](auto* c, const char* what) {
    if (!c) error = "\"" + replay_.objects[in.object] + "\" has no " + what;
    return c;
  };
  InputSystem* input = InputSystem::Of(runtime_.Engine());
  switch (in.kind) {
    case K::kMove:
    case K::kLook:
    case K::kJump: {
      auto* c =
          component(object->GetComponent<RigidbodyFirstPersonController>(), "movement controller");
      if (!c) return false;
      if (in.kind == K::kMove) c->SetMoveInput(in.value);
      if (in.kind == K::kLook) c->AddLookInput(in.value);
      if (in.kind == K::kJump) c->Jump();
      return true;
    }
    case K::kPress: {
      Button* b = component(object->GetComponent<Button>(), "button");
      if (!b) return false;
      // The button's refusal counts as a difference from the recording, so the run stops here
      // rather than drifting on.
      if (!b->Press()) {
        error = "the button \"" + replay_.objects[in.object] +
                "\" cannot be pressed now, and was when it was recorded";
        return false;
      }
      return true;
    }
    case K::kSlide: {
      Slider* s = component(object->GetComponent<Slider>(), "slider");
      if (!s) return false;
      if (!s->SetValue(in.value.x)) {
        error = "the slider \"" + replay_.objects[in.object] +
                "\" cannot be moved now, and could when it was recorded";
        return false;
      }
      return true;
    }
    // The other kinds name no object and go on to the input system. Its null test waits until
    // here, so moves, presses and slides play without one.
    default:
      break;
  }
  if (!input) {
    error = "this runtime takes no touches";
    return false;
  }
  switch (in.kind) {
    case K::kTouchBegin:
      input->BeginTouch(in.a, in.value);
      break;
    case K::kTouchMove:
      input->MoveTouch(in.a, in.value);
      break;
    case K::kTouchEnd:
      input->EndTouch(in.a);
      break;
    case K::kTouchCancel:
      input->CancelTouch(in.a);
      break;
    case K::kScreen:
      input->SetScreenSize(in.a, in.b);
      break;
    case K::kCursor:
      // The cast relies on ParseReplay having let through only 0 to 2.
      input->SetCursorLockState(static_cast<CursorLock>(in.a));
      break;
    default:
      break;
  }
  return true;
}

}  // namespace lh
