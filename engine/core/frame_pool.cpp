// Coroutine frames for TimedRoutines come from per-size free lists, so a routine that restarts
// itself every few frames reuses the frame its predecessor left. Blocks are kept for the life of
// the thread. Sanitizer builds use the heap directly so that misuse of a frame is caught.

#include <cstddef>
#include <new>

#include "platform/routine.h"

namespace lh {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled

struct FreeBlock {
  FreeBlock* next;
};

class FramePool {
 public:
  ~FramePool() {
    for (auto*& head : heads_)
      while (head) {
        FreeBlock* next = head->next;
        ::operator delete(head);
        head = next;
      }
  }
  void* Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (!kPooled || c >= kClasses) return ::operator new(size);
    if (FreeBlock* b = heads_[c]) {
      heads_[c] = b->next;
      return b;
    }
    return ::operator new((c + 1) * kGranule);
  }
  void Free(void* p, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (!kPooled || c >= kClasses) {
      ::operator delete(p);
      return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = heads_[c];
    heads_[c] = b;
  }

 private:
  static std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }
  FreeBlock* heads_[kClasses] = {};
};

FramePool& Pool() {
  thread_local FramePool pool;
  return pool;
}

}  // namespace

void* TimedRoutine::promise_type::operator new(std::size_t size) {
  return Pool().Allocate(size);
}

void TimedRoutine::promise_type::operator delete(void* p, std::size_t size) noexcept {
  Pool().Free(p, size);
}

}  // namespace lh
