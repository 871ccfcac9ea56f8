#pragma once
// Runs the game's TimedRoutines: who owns each, what each waits for, and resuming them in the
// order they began waiting. Slots and wait lists keep their capacity, so steady play allocates
// nothing here.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/routine.h"
#include "platform/services.h"

namespace lh {

class Component;
class Log;

class RoutineScheduler {
 public:
  RoutineScheduler(const Clock& clock, Log& log);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineId Start(Component& owner, TimedRoutine routine, std::string_view name);
  bool IsRunning(RoutineId id) const;
  bool IsRunning(const Component& owner, std::string_view name) const;
  void Stop(RoutineId id);
  void StopAll(Component& owner);
  void StopNamed(Component& owner, std::string_view name);

  // Resumes every routine whose wait is due this frame.
  void Tick();

  void AddWait(TimedRoutine::promise_type& p, detail::WaitKind kind, double seconds,
               const std::shared_ptr<SceneLoadState>* load);
  void ReportException(std::uint32_t slot);

  std::size_t RunningCount() const { return running_; }
  std::size_t WaitingCount() const { return waits_.size() + incoming_.size(); }

 private:
  struct Slot {
    TimedRoutine::Handle handle{};
    Component* owner = nullptr;
    std::uint64_t nameHash = 0;
    std::uint32_t generation = 1;
    std::uint32_t prevOwned = 0;  // slot + 1; 0 ends the list
    std::uint32_t nextOwned = 0;
    bool used = false;
    bool resuming = false;
    bool stopRequested = false;
  };
  struct Wait {
    std::uint32_t slot;
    std::uint32_t generation;
    detail::WaitKind kind;
    double due;
    std::int64_t frame;
    SceneLoadState* load;
    std::shared_ptr<SceneLoadState> keepLoad;
  };

  void Resume(std::uint32_t slot);
  void Release(std::uint32_t slot);
  bool IsDue(const Wait& w) const;

  const Clock& clock_;
  Log& log_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<Wait> waits_;
  std::vector<Wait> incoming_;
  std::size_t running_ = 0;
};

std::uint64_t HashRoutineName(std::string_view name);

}  // namespace lh
