#pragma once
// Touches, the cursor and the screen.
//
// Headless runs (and tests) inject fingers between frames: BeginTouch, MoveTouch, EndTouch and
// CancelTouch take effect at the next frame, which reads them for the whole of that frame. A
// touch is kBegan in its first frame, then kMoved in a frame in which it moved (deltaPosition is
// the movement since the previous frame) or kStationary otherwise, kEnded (or kCanceled) in the
// frame after it was lifted, and gone the frame after that. A finger put down and lifted before
// one frame reads kBegan in one frame and kEnded in the next. A finger that comes down again
// while its previous touch is still being lifted begins, with its moves, in the frame after that
// touch has gone.

#include <utility>
#include <vector>

#include "engine/core/input_tap.h"
#include "engine/core/runtime.h"
#include "platform/input.h"

namespace lh {

class InputSystem final : public System, public Input {
 public:
  // `services`: where the tap that hears the player's inputs is (none: nobody listens).
  InputSystem(const Clock& clock, Log& log, int screenWidth, int screenHeight,
              Services* services = nullptr);

  // The runtime's input system; null when the installed input service is not one.
  static InputSystem* Of(const Services& services);

  // Injection: fingers in screen pixels, origin bottom left.
  void BeginTouch(int fingerId, const Vec2& position);
  void MoveTouch(int fingerId, const Vec2& position);
  void EndTouch(int fingerId);
  void CancelTouch(int fingerId);
  // A window that changed size. Sizes below 1 pixel are taken as 1.
  void SetScreenSize(int width, int height);

  // Input
  int TouchCount() const override;
  Touch GetTouch(int index) const override;
  CursorLock CursorLockState() const override { return cursorLock_; }
  void SetCursorLockState(CursorLock lock) override;
  bool CursorVisible() const override { return cursorVisible_; }
  void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }
  int ScreenWidth() const override { return width_; }
  int ScreenHeight() const override { return height_; }
  void Rumble(float strength, float seconds) override { rumble_ = {strength, seconds, true}; }

  // The rumble asked for since the last call, for a front end with controllers to play.
  struct RumbleRequest {
    float strength = 0, seconds = 0;
    bool asked = false;
  };
  RumbleRequest TakeRumble() { return std::exchange(rumble_, {}); }

  void FrameStep() override { Sync(); }

 private:
  enum class Op { kBegin, kMove, kEnd, kCancel };
  struct Pending {
    Op op;
    int finger;
    Vec2 position;
  };
  struct Finger {
    Touch touch;
    Vec2 frameStart{};    // where it was when the frame began
    bool lifted = false;  // lifted in the frame it began: ends next frame
    bool canceled = false;
  };
  // Brings the touches to the current frame (once per frame, at the first look).
  void Sync() const;
  void Apply(const Pending& p) const;
  Finger* Find(int fingerId) const;
  // The finger is being lifted this frame (it reads ended, or began and ends next frame).
  bool Lifting(int fingerId) const;

  void Tell(PlayerInput::Kind kind, int finger, const Vec2& position = {}, int b = 0);

  const Clock& clock_;
  Log& log_;
  Services* services_;
  int width_ = 1;
  int height_ = 1;
  CursorLock cursorLock_ = CursorLock::kNone;
  bool cursorVisible_ = true;
  RumbleRequest rumble_;
  // The touch state is brought up to date at the first look of a frame, which may be a const read.
  mutable std::vector<Pending> pending_;
  mutable std::vector<Finger> fingers_;
  mutable std::int64_t syncedFrame_ = 0;
};

// Adds the touches, the cursor and the screen to the frame and the services.
void InstallInput(Runtime& runtime);

class Registry;
// The camera and the movement controller, by name with their fields (input_types.cpp).
void RegisterInputTypes(Registry& registry);

}  // namespace lh
