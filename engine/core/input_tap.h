#pragma once
// What a player does to the game from outside its frames (a finger, a key, a pad, the autoplayer's
// hands, a replay), as the engine's services take it: the walk and the look given to the movement
// controller, a button pressed, a slider set, touches, the screen's size, the cursor's lock. A tap
// installed in the runtime (Runtime::SetInputTap) hears each of them in the order they come. What
// the game does to itself in its frames, in a scene's start, or in the handlers a press runs, is
// not a player's input and is not heard: the runtime and the widgets pause the tap for those.

#include <cstdint>

#include "platform/math.h"
#include "platform/services.h"

namespace lh {

class SceneObject;

struct PlayerInput {
  enum class Kind : std::uint8_t {
    kMove = 1,     // the controller's walk input becomes `value`
    kLook,         // a turn of `value` added to the controller's look input
    kJump,         // the controller asked to jump
    kPress,        // the button on `object` pressed (its handlers ran)
    kSlide,        // the slider on `object` set to value.x (its handlers ran)
    kTouchBegin,   // finger `a` put down at `value`
    kTouchMove,    // finger `a` moved to `value`
    kTouchEnd,     // finger `a` lifted
    kTouchCancel,  // finger `a` taken away
    kScreen,       // the screen became `a` × `b` pixels
    kCursor,       // the cursor's lock became `a` (a CursorLock)
  };
  Kind kind = Kind::kMove;
  const SceneObject* object = nullptr;  // the controller's, button's or slider's object
  Vec2 value{};
  int a = 0, b = 0;
};

class InputTap {
 public:
  virtual ~InputTap() = default;
  // A frame is about to run: what was taken since the last one belongs to it.
  virtual void StepBegins() = 0;
  virtual void Took(const PlayerInput& input) = 0;
};

// Hears nothing while it lives: the game's own work (a frame, a scene's start, a press's
// handlers).
class InputTapPause {
 public:
  explicit InputTapPause(Services& services) : services_(services), saved_(services.inputTap) {
    services_.inputTap = nullptr;
  }
  ~InputTapPause() { services_.inputTap = saved_; }
  InputTapPause(const InputTapPause&) = delete;
  InputTapPause& operator=(const InputTapPause&) = delete;

 private:
  Services& services_;
  InputTap* saved_;
};

// Tells the tap of the services, if one listens now.
inline void TellTap(Services& services, const PlayerInput& input) {
  if (services.inputTap) services.inputTap->Took(input);
}

}  // namespace lh
