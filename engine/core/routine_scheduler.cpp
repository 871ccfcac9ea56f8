/*
 * Runs coroutines on behalf of components, each in a slot that is used again after the routine
 * ends. Start resumes a new routine at once; whenever it waits, Suspend and AddWait queue the wait
 * in incoming_, and a later Tick resumes the routine when the wait is due. A slot number goes with
 * a generation, so an id or a wait left from an earlier use of the slot no longer matches. A
 * routine stopped while it runs is only marked, and Resume releases it once control comes back.
 */
#include "engine/core/routine_scheduler.h"

#include <string>

#include "platform/scene_object.h"

namespace lh {

std::uint64_t HashRoutineName(std::string_view name) {
  if (name.empty()) return 0;
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (const char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h | 1;  // never 0, which means "no name"
}

RoutineScheduler::RoutineScheduler(const Clock& clock, Log& log) : clock_(clock), log_(log) {
  slots_.reserve(256);
  waits_.reserve(256);
  incoming_.reserve(256);
  freeSlots_.reserve(256);  // no more free slots than slots
}

// Destroys the remaining frames directly instead of through Release, so no owner is touched here.
RoutineScheduler::~RoutineScheduler() {
  for (std::uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].used && slots_[i].handle) slots_[i].handle.destroy();
}

// Takes over the coroutine frame, and destroys it if the owner cannot run routines. The routine
// may already have finished when this returns, in which case IsRunning is false for the id.
RoutineId RoutineScheduler::Start(Component& owner, TimedRoutine routine, std::string_view name) {
  TimedRoutine::Handle h = routine.Release();
  if (!h) return {};
  if (!owner.Object().ActiveInHierarchy() || owner.destroyPending_) {
    log_.Write("Routine \"" + std::string(name) + "\" not started: \"" + owner.Object().Path() +
               "\" is inactive");
    h.destroy();
    return {};
  }
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.handle = h;
  s.owner = &owner;
  s.nameHash = HashRoutineName(name);
  s.used = true;
  s.resuming = false;
  s.stopRequested = false;
  s.prevOwned = 0;
  // The new routine becomes the head of its owner's doubly linked list. Links hold the slot number
  // plus one, so slot 4 is stored as 5 and 0 can end the list.
  s.nextOwned = owner.routineHead_;
  if (owner.routineHead_) slots_[owner.routineHead_ - 1].prevOwned = index + 1;
  owner.routineHead_ = index + 1;
  // The promise must know its scheduler and slot before the first resume, since the routine may
  // wait or throw straight away.
  h.promise().scheduler = this;
  h.promise().slot = index;
  ++running_;
  // Taken before Resume: a routine that finishes at once has its generation raised, and one that
  // starts others can make slots_ grow and leave s dangling.
  const RoutineId id{index, s.generation};
  Resume(index);
  return id;
}

void RoutineScheduler::Resume(std::uint32_t index) {
  // While this is set, Release only marks the slot, because a running coroutine's frame must not
  // be destroyed.
  slots_[index].resuming = true;
  const TimedRoutine::Handle h = slots_[index].handle;
  h.resume();
  // The vector may have grown while the routine ran: look the slot up again.
  Slot& s = slots_[index];
  s.resuming = false;
  if (h.done() || s.stopRequested) Release(index);
}

void RoutineScheduler::Release(std::uint32_t index) {
  Slot& s = slots_[index];
  if (!s.used) return;
  if (s.resuming) {  // stopped from inside itself: finish when it next suspends
    s.stopRequested = true;
    return;
  }
  const TimedRoutine::Handle h = s.handle;
  Component* owner = s.owner;
  // No previous link means this routine heads the list, so the owner's head moves on instead.
  if (s.prevOwned)
    slots_[s.prevOwned - 1].nextOwned = s.nextOwned;
  else if (owner)
    owner->routineHead_ = s.nextOwned;
  if (s.nextOwned) slots_[s.nextOwned - 1].prevOwned = s.prevOwned;
  s.handle = {};
  s.owner = nullptr;
  s.used = false;
  s.nameHash = 0;
  s.prevOwned = s.nextOwned = 0;
  // Makes every id and queued wait for this use of the slot stale. Generation 0 stands for "no
  // routine" in IsRunning, so a counter that wraps goes on from 1.
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  freeSlots_.push_back(index);
  --running_;
  // Destroyed last, because destructors of the routine's locals may call the scheduler, which by
  // now has finished its bookkeeping for the slot.
  if (h) h.destroy();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  if (id.generation == 0 || id.slot >= slots_.size()) return false;
  const Slot& s = slots_[id.slot];
  // A routine that has been asked to stop counts as ended, even while it runs on to its next
  // suspension.
  return s.used && s.generation == id.generation && !s.stopRequested;
}

bool RoutineScheduler::IsRunning(const Component& owner, std::string_view name) const {
  const std::uint64_t hash = HashRoutineName(name);
  if (hash == 0) return false;
  for (std::uint32_t i = owner.routineHead_; i; i = slots_[i - 1].nextOwned) {
    const Slot& s = slots_[i - 1];
    if (s.nameHash == hash && !s.stopRequested) return true;
  }
  return false;
}

void RoutineScheduler::Stop(RoutineId id) {
  if (IsRunning(id)) Release(id.slot);
}

void RoutineScheduler::StopAll(Component& owner) {
  std::uint32_t i = owner.routineHead_;
  while (i) {
    // Read first, because Release clears the links of the slot it frees.
    const std::uint32_t next = slots_[i - 1].nextOwned;
    Release(i - 1);
    i = next;
  }
}

void RoutineScheduler::StopNamed(Component& owner, std::string_view name) {
  const std::uint64_t hash = HashRoutineName(name);
  if (hash == 0) return;
  std::uint32_t i = owner.routineHead_;
  while (i) {
    const std::uint32_t next = slots_[i - 1].nextOwned;
    if (slots_[i - 1].nameHash == hash) Release(i - 1);
    i = next;
  }
}

void RoutineScheduler::AddWait(TimedRoutine::promise_type& p, detail::WaitKind kind, double seconds,
                               const std::shared_ptr<SceneLoadState>* load) {
  // Records the generation, so that Tick can drop the wait if the routine is stopped, and the
  // current frame, so that IsDue holds it until a later one.
  Wait w{p.slot, slots_[p.slot].generation, kind, 0, clock_.FrameCount(), nullptr, nullptr};
  switch (kind) {
    case detail::WaitKind::kScaled:
      w.due = clock_.Time() + seconds;
      break;
    case detail::WaitKind::kReal:
      w.due = clock_.RealTime() + seconds;
      break;
    case detail::WaitKind::kFrame:
      break;
    case detail::WaitKind::kSceneLoad:
      if (load && *load) {
        // The shared pointer keeps the load state alive while IsDue reads it through the plain
        // one. Without a state the wait ends on the next frame.
        w.keepLoad = *load;
        w.load = load->get();
      }
      break;
  }
  incoming_.push_back(std::move(w));
}

bool RoutineScheduler::IsDue(const Wait& w) const {
  const std::int64_t frame = clock_.FrameCount();
  if (frame <= w.frame) return false;  // every wait lasts at least until the next frame
  switch (w.kind) {
    case detail::WaitKind::kScaled:
      // 0.1f is slightly more than 0.1, so without the tolerance a wait of 0.1 seconds at 60
      // frames a second could take seven frames instead of six.
      return clock_.Time() >= w.due - 1e-6;  // waits are given as floats
    case detail::WaitKind::kReal:
      return clock_.RealTime() >= w.due - 1e-6;
    case detail::WaitKind::kFrame:
      return true;
    case detail::WaitKind::kSceneLoad:
      return !w.load || (w.load->done && frame > w.load->doneFrame);
  }
  return true;
}

void RoutineScheduler::Tick() {
  for (auto& w : incoming_) waits_.push_back(std::move(w));
  incoming_.clear();
  // Waits that are not due slide down over finished ones, which keeps their order: of A, B and C
  // with B due, C moves to index 1 and the list is cut to two.
  std::size_t keep = 0;
  const std::size_t n = waits_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Wait& w = waits_[i];
    const Slot& s = slots_[w.slot];
    if (!s.used || s.generation != w.generation) continue;  // stopped while waiting
    if (IsDue(w)) {
      const std::uint32_t slot = w.slot;
      // Lets go of the load state before the routine runs on; the entry itself is dropped
      // afterwards.
      w.keepLoad.reset();
      Resume(slot);  // new waits go to incoming_, so waits_ stays put
      continue;
    }
    if (keep != i) waits_[keep] = std::move(w);
    ++keep;
  }
  waits_.resize(keep);
}

void RoutineScheduler::ReportException(std::uint32_t slot) {
  const Slot& s = slots_[slot];
  log_.Write("A routine of \"" + (s.owner ? s.owner->Object().Path() : std::string("?")) +
             "\" ended with an exception");
}

namespace detail {
void Suspend(TimedRoutine::promise_type& p, WaitKind kind, double seconds,
             const std::shared_ptr<SceneLoadState>* load) {
  p.scheduler->AddWait(p, kind, seconds, load);
}
}  // namespace detail

// The exception stops here, after a log line: the routine ends, and the frame loop and other
// routines go on.
void TimedRoutine::promise_type::unhandled_exception() noexcept {
  if (scheduler) scheduler->ReportException(slot);
}

TimedRoutine& TimedRoutine::operator=(TimedRoutine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    // Emptied so that only one object destroys the frame.
    o.handle_ = {};
  }
  return *this;
}

TimedRoutine::~TimedRoutine() {
  if (handle_) handle_.destroy();
}

}  // namespace lh
