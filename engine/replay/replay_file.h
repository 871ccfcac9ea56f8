#pragma once
// A replay: a run's start and, for every frame of it, the player's inputs that frame took, in the
// order they came (engine/core/input_tap.h), so that the run plays again exactly.
//
// The file: "LHREPLAY", the format (2 bytes, little endian), the header's length (4 bytes) and
// the header (a JSON object: the versions, the content's key, the options and the store the run
// began with). Then records, each a tag byte and its fields:
//   0x00                     the end of a step (one frame); a frame without inputs is this byte
//   0x01 LEN BYTES           an object's path ("Scene:Root/Child#1"; #k: the kth of that name
//                            among its siblings), numbered from 0 in the order they come
//   0x10 + kind FIELDS       an input: objects by number, floats as their 4 bytes, fingers and
//                            sizes as variable-length integers (LEB128, fingers zigzagged)
//   0x7F LEN JSON            the end of the run: how it ended, to check a replay against
// The writer writes each step whole as it ends, so a run that is killed leaves a file that reads
// to its last whole step.

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input_tap.h"

namespace lh {

inline constexpr std::uint16_t kReplayFormat = 1;
// A replay is a few megabytes for hours of play; a file far beyond is not one.
inline constexpr std::size_t kMaxReplayBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxReplayHeaderBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxObjectPathBytes = 4096;

// One input of a step, its object by number (Replay::objects).
struct TapeInput {
  PlayerInput::Kind kind = PlayerInput::Kind::kMove;
  std::uint32_t object = 0;
  Vec2 value{};
  int a = 0, b = 0;
};

struct ReplayStep {
  std::uint32_t first = 0, count = 0;  // its inputs: Replay::inputs[first, first + count)
};

struct Replay {
  nlohmann::json header;
  std::vector<std::string> objects;
  std::vector<TapeInput> inputs;
  std::vector<ReplayStep> steps;
  std::optional<nlohmann::json> end;  // how the run ended; none when the recording was cut off
  bool cut = false;                   // the file ends inside a step (the recorder was stopped)
};

// Whether the kind of input names an object (the controller, a button, a slider).
bool InputHasObject(PlayerInput::Kind kind);

// The bytes a replay begins with.
std::string EncodeReplayHead(const nlohmann::json& header);

// Turns inputs into the bytes of steps. Each object's path is written once, when it first comes.
class TapeEncoder {
 public:
  void Add(const PlayerInput& input, std::string_view objectPath);
  // This step's bytes, ended; the next step begins empty.
  std::string TakeStep();
  // The end record.
  static std::string EncodeEnd(const nlohmann::json& end);

 private:
  std::string step_;
  std::map<std::string, std::uint32_t, std::less<>> numbers_;
};

// Reads a replay's bytes; false with the reason ("ORIGIN: byte N: why") when they are not one.
// A file cut inside a step (or inside the end record) reads to its last whole step, with `cut`.
bool ParseReplay(std::string_view bytes, const std::string& origin, Replay& out,
                 std::string& error);
bool ReadReplayFile(const std::filesystem::path& file, Replay& out, std::string& error);

}  // namespace lh
