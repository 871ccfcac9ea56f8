#pragma once
// Touches, the cursor, the screen, the camera and the first-person movement controller.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/math.h"
#include "platform/scene_object.h"

namespace lh {

enum class TouchPhase { kBegan, kMoved, kStationary, kEnded, kCanceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{};       // screen pixels, origin bottom left
  Vec2 deltaPosition{};  // movement since the last frame
  TouchPhase phase = TouchPhase::kBegan;
};

enum class CursorLock { kNone, kLocked, kConfined };

class Input {
 public:
  virtual ~Input() = default;
  virtual int TouchCount() const = 0;
  virtual Touch GetTouch(int index) const = 0;  // 0 <= index < TouchCount()
  virtual CursorLock CursorLockState() const = 0;
  virtual void SetCursorLockState(CursorLock lock) = 0;
  virtual bool CursorVisible() const = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  // Shakes the player's game controller, if there is one that can, at `strength` (0..1) for
  // `seconds`. Without one it does nothing.
  virtual void Rumble(float strength, float seconds) {
    (void)strength;
    (void)seconds;
  }
};

class Camera final : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearPlane = 0.05f;
  float farPlane = 200;
  // Width over height of the screen the camera draws to.
  float Aspect() const;
};

// The rigid-body first-person controller: walks the capsule body of its object (a Rigidbody and a
// CapsuleCollider on the same object) from move input, turns it and its camera from look input,
// and jumps. The game rewrites forwardSpeed and jumpForce (crouching) and switches it off. The
// camera stays inside the capsule's head: when the capsule is made shorter (crouching) the camera
// sinks with its top, and rises back to its own height when the capsule stands again.
class RigidbodyFirstPersonController final : public Component {
 public:
  float forwardSpeed = 8;
  float backwardSpeed = 4;
  float strafeSpeed = 4;
  float jumpForce = 30;
  float lookSensitivity = 2;  // degrees per unit of look input
  bool invertLook = false;    // look input up pitches the view down
  Ref<SceneObject> camera;    // pitched by look input; the body itself yaws

  // Input for the next frames: move x = strafe, y = forward, each -1..1 (kept until changed);
  // look x = turn right, y = look up, in units of lookSensitivity degrees (used up each frame).
  void SetMoveInput(const Vec2& move);
  void AddLookInput(const Vec2& look);
  void Jump();
  Vec2 MoveInput() const { return move_; }
  bool Grounded() const { return grounded_; }

 protected:
  void Update() override;
  void OnDisable() override;  // lets go of the body: it stops walking

 private:
  Vec2 move_{};
  Vec2 look_{};
  float pitch_ = 0;
  std::optional<float> eyeHeight_;  // the camera's own height over the body, as first seen
  bool jumpRequested_ = false;
  bool grounded_ = false;
};

}  // namespace lh
