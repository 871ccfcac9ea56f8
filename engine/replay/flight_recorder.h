#pragma once
// The flight recorder: a window's session kept in memory as a replay (its head and every whole
// step, bounded), written to a file on demand (F9) or when the program dies of a fault (a crash
// signal, an abort: a failed check, an exception nobody caught). A replay plays from the run's
// start, so the recorder keeps the session from its start: at a few bytes a step that is many
// hours within its bound; once full it keeps no more steps and says so once.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/replay/tape_recorder.h"

namespace lh {

class FlightRecorder final : public TapeSink {
 public:
  static constexpr std::size_t kBytes = std::size_t{16} << 20;

  // `note`: where to say that it is full or what it wrote on a fault (stderr).
  explicit FlightRecorder(std::FILE* note, std::size_t capacity = kBytes);
  ~FlightRecorder() override;
  FlightRecorder(const FlightRecorder&) = delete;
  FlightRecorder& operator=(const FlightRecorder&) = delete;

  void Write(std::string_view bytes) override;
  std::size_t Size() const { return kept_.load(std::memory_order_acquire); }
  bool Full() const { return full_; }

  // Writes what it holds to `file`: a replay that plays to the last whole step.
  bool Save(const std::filesystem::path& file, std::string& error) const;

  // From now on a fault writes what it holds to `file` and says so on `note`, then ends the
  // program as the fault would have. One flight recorder listens for faults at a time.
  void WriteOnFault(const std::filesystem::path& file);

 private:
  std::size_t capacity_;
  std::unique_ptr<char[]> bytes_;
  std::atomic<std::size_t> kept_{0};
  bool full_ = false;
  std::FILE* note_;
  bool onFault_ = false;
};

}  // namespace lh
