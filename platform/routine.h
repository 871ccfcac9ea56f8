#pragma once
// TimedRoutine: a routine started on a component that waits in scaled seconds, real seconds, one
// frame or for an asynchronous scene load. It belongs to the component it was started on and ends
// when that component's object is deactivated or destroyed, or when the component stops all its
// routines. Frames come from a pool, so restarting routines in steady play allocates nothing.
//
//   TimedRoutine Blink() {
//     co_await WaitForSeconds{1.5f};
//     panel->SetActive(true);
//   }
//   StartRoutine(Blink(), "Blink");

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace lh {

class RoutineScheduler;
class Component;
struct SceneLoadState;

class TimedRoutine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    std::uint32_t slot = 0;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    TimedRoutine get_return_object() {
      return TimedRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  TimedRoutine() = default;
  TimedRoutine(TimedRoutine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  TimedRoutine& operator=(TimedRoutine&& o) noexcept;
  TimedRoutine(const TimedRoutine&) = delete;
  TimedRoutine& operator=(const TimedRoutine&) = delete;
  ~TimedRoutine();

  // Hands the coroutine over to whoever runs it (the scheduler).
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit TimedRoutine(Handle h) : handle_(h) {}
  Handle handle_{};
};

// Identifies one started routine; stays valid (and reports not running) after it ends.
struct RoutineId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0: no routine
  bool operator==(const RoutineId&) const = default;
};

namespace detail {
enum class WaitKind : std::uint8_t { kScaled, kReal, kFrame, kSceneLoad };
void Suspend(TimedRoutine::promise_type& p, WaitKind kind, double seconds,
             const std::shared_ptr<SceneLoadState>* load);
}  // namespace detail

// Waits `seconds` of game time: held while the time scale is 0.
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedRoutine::Handle h) const {
    detail::Suspend(h.promise(), detail::WaitKind::kScaled, seconds, nullptr);
  }
  void await_resume() const noexcept {}
};

// Waits `seconds` of real time: runs on while the game is paused.
struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedRoutine::Handle h) const {
    detail::Suspend(h.promise(), detail::WaitKind::kReal, seconds, nullptr);
  }
  void await_resume() const noexcept {}
};

// Waits until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedRoutine::Handle h) const {
    detail::Suspend(h.promise(), detail::WaitKind::kFrame, 0, nullptr);
  }
  void await_resume() const noexcept {}
};

}  // namespace lh
