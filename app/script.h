#pragma once
// Scripts for headless runs: one command a line, `#` starts a comment.

#include <optional>
#include <string>
#include <vector>

namespace lh::app {

// The longest a run or a wait may be asked to last (some thirty years of game clock), and the
// most frames one command may run: numbers beyond these are mistakes, not plans.
inline constexpr double kMaxRunSeconds = 1e9;
inline constexpr double kMaxFrames = 1e12;

struct ScriptCommand {
  enum class Kind {
    kWait,
    kFrames,
    kPress,
    kTeleport,
    kLook,
    kWalk,
    kExpectLog,
    kExpectNoLog,
    kExpectActive,
    kExpectPref,
    kExpectText,
    kQuit,
    kWhere,
    kExpectNear,
    kSlide,
    kToggle,
    kExpectCaption,
  };
  Kind kind;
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
