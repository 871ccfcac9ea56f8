#pragma once
// Records a run as it plays: the replay's head at once, then each step's inputs when the step's
// frame begins, handed whole to its sinks (a file, the flight recorder's memory).

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/input_tap.h"
#include "engine/core/runtime.h"
#include "engine/replay/replay_file.h"

namespace lh {

// Where a recording's bytes go: the head first, then whole steps, then perhaps the end.
class TapeSink {
 public:
  virtual ~TapeSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// A replay file written as the run goes: every whole step reaches the file (flushed) before the
// next frame runs.
class ReplayFileSink final : public TapeSink {
 public:
  ~ReplayFileSink() override;
  // False, with the reason, when the file cannot be made.
  bool Open(const std::filesystem::path& file, std::string& error);
  void Write(std::string_view bytes) override;
  // False once a write has failed (the disk is full, say); the run plays on.
  bool Good() const { return good_; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  bool good_ = true;
};

class TapeRecorder final : public InputTap {
 public:
  // Starts hearing `runtime`'s player inputs; the sinks get `header` at once.
  TapeRecorder(Runtime& runtime, const nlohmann::json& header, std::vector<TapeSink*> sinks);
  ~TapeRecorder() override;
  TapeRecorder(const TapeRecorder&) = delete;
  TapeRecorder& operator=(const TapeRecorder&) = delete;

  // Steps recorded (frames run) so far.
  std::int64_t Steps() const { return steps_; }
  // Ends the recording with how the run ended; inputs taken after the last frame had no effect
  // and are left out. Hears nothing after.
  void Finish(const nlohmann::json& end);

  void StepBegins() override;
  void Took(const PlayerInput& input) override;

 private:
  void Stop();

  Runtime& runtime_;
  std::vector<TapeSink*> sinks_;
  TapeEncoder encoder_;
  std::int64_t steps_ = 0;
  bool listening_ = true;
};

}  // namespace lh
