#pragma once
// Recording a run of the game and telling how it went: what a replay's header holds (the versions,
// the content's key, the options and the store the run began with), the run's summary line, and
// the end a replay is checked against (the summary, the game's log, the store).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/runtime.h"
#include "engine/replay/flight_recorder.h"
#include "engine/replay/tape_recorder.h"

namespace lh::app {

inline constexpr const char* kGameVersion = "0.1.0";

// A digest of the content folder a run plays: its scene files and settings, every file in it but
// what the build makes from them (the sounds, which only play, and the baked navigation meshes).
// Two folders with the same key play the same game.
std::string ContentKey(const std::filesystem::path& content);

// What a run began with: everything besides the player's inputs that decides how it goes.
struct RunStart {
  std::string game = kGameVersion;
  std::string content;  // ContentKey of the folder it played
  std::uint64_t seed = 1;
  double fps = 60;
  std::string scene = "Splash";
  int width = 1920, height = 1080;  // the screen the run began with
  std::string ads;                  // ad settings given with --ads (their text), else empty
  std::map<std::string, int> store;
  std::string player;  // who played ("the window", "autoplay, careless, touch", ...)
};

nlohmann::json HeaderOf(const RunStart& start);
// False, with the reason, when a replay's header is not one this game wrote.
bool ReadRunStart(const nlohmann::json& header, RunStart& start, std::string& error);

// The store's values now (none when the runtime's store is not the game's own).
std::map<std::string, int> StoreValues(Runtime& runtime);

// Watches every frame of a run for its summary: the tasks done, the catches, the revives, how it
// stands, and the game time; and keeps a digest of the game's log lines since it began (the
// autoplayer's own notes are not the game's and are left out).
class RunTally final : public System {
 public:
  explicit RunTally(Runtime& runtime);
  void FrameStep() override;
  // "Run: tasks 11 of 11, catches 2, revives 2, won, game time 199.0 s"
  std::string Line();
  // How the run ended: the line, the log's length and digest, the store.
  nlohmann::json End();

 private:
  void ReadLog();
  void Observe();

  Runtime& runtime_;
  std::size_t logSeen_;
  std::uint64_t lines_ = 0;
  std::uint64_t digest_ = 14695981039346656037ull;
  int tasks_ = 0, totalTasks_ = 0, catches_ = 0, revives_ = 0;
  bool caught_ = false;
  std::string state_ = "not over";
};

// A run being recorded: to a file (--record), to the flight recorder's memory (the window), or
// both. Begin it before the first scene starts.
class Recording {
 public:
  // The file, when given, is made at once; false with the reason when it cannot be.
  bool Begin(Runtime& runtime, const RunStart& start, const std::filesystem::path& file,
             FlightRecorder* flight, std::string& error);
  bool Active() const { return recorder_ != nullptr; }
  // Ends the file with how the run ended and says where it is on `note`.
  void Finish(std::FILE* note);
  RunTally* Tally() const { return tally_; }

 private:
  std::unique_ptr<ReplayFileSink> file_;
  std::unique_ptr<TapeRecorder> recorder_;
  RunTally* tally_ = nullptr;  // owned by the runtime
};

// Where the flight recorder writes: beside the store (or in the game's data folder when the run
// keeps no store), named for the time.
std::filesystem::path FlightRecorderFile(const std::filesystem::path& store, const char* why);

}  // namespace lh::app
