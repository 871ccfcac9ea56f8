#pragma once
// Scripts for headless runs: one command a line, `#` starts a comment. The commands are the
// runner's table (app/script_commands.cpp); docs/scripts.md shows the same table.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lh::app {

// The longest a run or a wait may be asked to last (some thirty years of game clock), and the
// most frames one command may run: numbers beyond these are mistakes, not plans.
inline constexpr double kMaxRunSeconds = 1e9;
inline constexpr double kMaxFrames = 1e12;

// What follows a command's name on its line, as the parser reads it into a ScriptCommand.
enum class ScriptArgs {
  kNothing,
  kSeconds,                  // number: 0 to kMaxRunSeconds
  kFrames,                   // number: a whole number from 0 to kMaxFrames
  kObject,                   // name: the rest of the line
  kText,                     // name: the rest of the line
  kObjectAndFlag,            // name, then flag: "true" or "false" last on the line
  kKeyAndWhole,              // name: one word, then number: a whole number of 32 bits
  kObjectAndText,            // name: one word, then text: the rest of the line
  kObjectTargetAndDistance,  // name, text: one word each, then number: metres (default 1)
  kObjectAndFraction,        // name, then number: from 0 to 1, last on the line
};

class ScriptRunner;
struct ScriptCommand;

// One command of the runner: its name, its arguments and what it does (both as docs/scripts.md
// writes them), how its arguments are read, and the runner's code for it.
struct RunnerCommand {
  std::string_view name;
  std::string_view arguments;
  std::string_view does;
  ScriptArgs args;
  // Carries the command out; false with why when it fails.
  bool (*run)(ScriptRunner& runner, const ScriptCommand& c, std::string& why);
};

// Every command, in the order docs/scripts.md lists them.
std::span<const RunnerCommand> RunnerCommands();

struct ScriptCommand {
  const RunnerCommand* command = nullptr;
  int line = 0;
  std::string name;   // object name, log text, preference key
  std::string text;   // expected label text, the object to be near
  double number = 0;  // seconds, frames, expected value, distance, a slider's place
  bool flag = false;  // expected active state
};

struct Script {
  std::string file;
  std::vector<ScriptCommand> commands;
};

// Parses a script; on a bad line returns nothing and sets `error` to "file:line: why".
std::optional<Script> ParseScript(const std::string& text, const std::string& file,
                                  std::string& error);

}  // namespace lh::app
