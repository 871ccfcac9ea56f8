/*
 * Queues injected touches and folds them into the finger list once per frame, at the first
 * FrameStep, TouchCount or GetTouch that sees a new frame number. The list changes nowhere else,
 * so reads within one frame agree with each other. Sync first ages the fingers it has, then passes
 * the queued operations to Apply in order, holding some back for a finger still being lifted.
 * Cursor and screen changes skip the queue and count at once. Touches, cursor locks and sizes are
 * told to the tap as they are asked for, before any of this.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <string>

namespace lh {

namespace {

bool IsDown(TouchPhase phase) {
  return phase != TouchPhase::kEnded && phase != TouchPhase::kCanceled;
}

}  // namespace

InputSystem::InputSystem(const Clock& clock, Log& log, int screenWidth, int screenHeight,
                         Services* services)
    : clock_(clock), log_(log), services_(services) {
  SetScreenSize(screenWidth, screenHeight);
}

// The finger and b slots carry whatever the kind needs: a cursor lock goes in finger, a screen
// size as width in finger and height in b.
void InputSystem::Tell(PlayerInput::Kind kind, int finger, const Vec2& position, int b) {
  if (services_) TellTap(*services_, {kind, nullptr, position, finger, b});
}

void InputSystem::SetCursorLockState(CursorLock lock) {
  // Compared before the assignment below, so that setting the lock it already has tells the tap
  // nothing.
  if (lock != cursorLock_) Tell(PlayerInput::Kind::kCursor, static_cast<int>(lock));
  cursorLock_ = lock;
}

InputSystem* InputSystem::Of(const Services& services) {
  return dynamic_cast<InputSystem*>(services.input);
}

void InputSystem::SetScreenSize(int width, int height) {
  if (width != width_ || height != height_) Tell(PlayerInput::Kind::kScreen, width, {}, height);
  if (width < 1 || height < 1)
    log_.Write("Screen size " + std::to_string(width) + "x" + std::to_string(height) +
               " is not usable; sizes below 1 pixel are taken as 1");
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

void InputSystem::BeginTouch(int fingerId, const Vec2& position) {
  Tell(PlayerInput::Kind::kTouchBegin, fingerId, position);
  pending_.push_back({Op::kBegin, fingerId, position});
}

void InputSystem::MoveTouch(int fingerId, const Vec2& position) {
  Tell(PlayerInput::Kind::kTouchMove, fingerId, position);
  pending_.push_back({Op::kMove, fingerId, position});
}

void InputSystem::EndTouch(int fingerId) {
  Tell(PlayerInput::Kind::kTouchEnd, fingerId);
  pending_.push_back({Op::kEnd, fingerId, {}});
}

void InputSystem::CancelTouch(int fingerId) {
  Tell(PlayerInput::Kind::kTouchCancel, fingerId);
  pending_.push_back({Op::kCancel, fingerId, {}});
}

InputSystem::Finger* InputSystem::Find(int fingerId) const {
  for (Finger& f : fingers_)
    if (f.touch.fingerId == fingerId) return &f;
  return nullptr;
}

void InputSystem::Sync() const {
  const std::int64_t frame = clock_.FrameCount();
  // The counter starts at 0, so touches injected during frame 0 stay queued until frame 1.
  if (frame <= syncedFrame_) return;
  syncedFrame_ = frame;
  // Last frame's ended touches go; the others stand still until a move says otherwise.
  std::erase_if(fingers_, [](const Finger& f) { return !IsDown(f.touch.phase); });
  // A finger lifted in the frame it began turns kEnded or kCanceled here, one frame late. Clearing
  // lifted leaves the phase alone to mark it, and the erase above removes it next frame.
  for (Finger& f : fingers_) {
    f.touch.deltaPosition = {};
    f.frameStart = f.touch.position;
    f.touch.phase = !f.lifted    ? TouchPhase::kStationary
                    : f.canceled ? TouchPhase::kCanceled
                                 : TouchPhase::kEnded;
    f.lifted = false;
  }
  // A finger that begins again in the frame in which it was lifted (a quick second swipe with
  // the same finger id) waits, with everything after it for that finger, until the lifted touch
  // has been seen ended and gone: nothing of it is dropped.
  std::vector<Pending> later;
  // Say finger 3 begins, ends, begins and moves before frame 10. Frame 10 shows kBegan and keeps
  // the second begin and its move; frame 11 shows kEnded and still keeps them; in frame 12 the old
  // touch is gone and both are applied.
  for (const Pending& p : pending_) {
    const bool waiting = std::any_of(later.begin(), later.end(),
                                     [&](const Pending& l) { return l.finger == p.finger; });
    if (waiting || (p.op == Op::kBegin && Lifting(p.finger)))
      later.push_back(p);
    else
      Apply(p);
  }
  pending_ = std::move(later);
}

bool InputSystem::Lifting(int fingerId) const {
  const Finger* f = Find(fingerId);
  return f && (!IsDown(f->touch.phase) || f->lifted);
}

void InputSystem::Apply(const Pending& p) const {
  Finger* f = Find(p.finger);
  const bool down = f && IsDown(f->touch.phase) && !f->lifted;
  const std::string finger = "Touch input: finger " + std::to_string(p.finger);
  switch (p.op) {
    case Op::kBegin:
      // Sync holds back a begin while the finger is lifting, so a finger found here is truly down.
      if (f) {
        log_.Write(finger + " is already down; the new touch is ignored");
        return;
      }
      fingers_.push_back({{p.finger, p.position, {}, TouchPhase::kBegan}, p.position});
      return;
    case Op::kMove:
      if (!down) break;
      f->touch.position = p.position;
      // The delta is measured from where the frame began, not from the last move: from (100, 100),
      // moves to (110, 100) and (130, 100) give (30, 0). In its first frame a touch takes the new
      // position but stays kBegan with no delta.
      if (f->touch.phase != TouchPhase::kBegan) {
        f->touch.deltaPosition = p.position - f->frameStart;
        f->touch.phase =
            f->touch.deltaPosition == Vec2{} ? TouchPhase::kStationary : TouchPhase::kMoved;
      }
      return;
    case Op::kEnd:
    case Op::kCancel:
      if (!down) break;
      if (f->touch.phase == TouchPhase::kBegan) {
        f->lifted = true;  // it is seen down for one frame first
        f->canceled = p.op == Op::kCancel;
      } else {
        f->touch.phase = p.op == Op::kCancel ? TouchPhase::kCanceled : TouchPhase::kEnded;
      }
      return;
  }
  log_.Write(finger + " is not down; " + (p.op == Op::kMove ? "the move" : "the lift") +
             " is ignored");
}

int InputSystem::TouchCount() const {
  Sync();
  return static_cast<int>(fingers_.size());
}

Touch InputSystem::GetTouch(int index) const {
  // Syncing before the range check matters, because the number of touches may change with the
  // frame.
  Sync();
  if (index < 0 || index >= static_cast<int>(fingers_.size())) {
    log_.Write("Touch input: there is no touch " + std::to_string(index) + " (" +
               std::to_string(fingers_.size()) + " down)");
    return {};
  }
  return fingers_[static_cast<std::size_t>(index)].touch;
}

float Camera::Aspect() const {
  // Without an input service, or with a height that would divide by zero, the camera falls back to
  // 16:9.
  const Input* input = Engine().input;
  if (!input || input->ScreenHeight() < 1) return 16.0f / 9.0f;
  return static_cast<float>(input->ScreenWidth()) / static_cast<float>(input->ScreenHeight());
}

void InstallInput(Runtime& runtime) {
  const RuntimeConfig& config = runtime.Config();
  auto& input =
      runtime.AddSystem<InputSystem>(runtime.GetClock(), runtime.GetLog(), config.screenWidth,
                                     config.screenHeight, &runtime.MutableServices());
  runtime.MutableServices().input = &input;
}

}  // namespace lh
