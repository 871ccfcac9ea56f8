#pragma once
// Runs a script against a running game: presses buttons, moves the player, checks what happened.
// What each command does is its code in the runner's table (app/script_commands.cpp); these are
// the runner's ways that the commands share.

#include <cstdio>
#include <string>

#include "app/script.h"
#include "engine/core/runtime.h"

namespace lh::app {

class ScriptRunner {
 public:
  ScriptRunner(Runtime& runtime, std::FILE* err) : runtime_(runtime), err_(err) {}
  // Runs every command; false (after printing file, line and why) when one fails.
  bool Run(const Script& script);

  Runtime& GetRuntime() const { return runtime_; }
  bool Teleport(const std::string& name, std::string& why);
  bool Look(const std::string& name, std::string& why);
  bool Walk(const std::string& name, std::string& why);
  SceneObject* Player(std::string& why) const;
  SceneObject* FindObject(const std::string& name) const;
  // The first log line of the script's run that contains `text` and is still kept, or null.
  const std::string* LogLineWith(const std::string& text) const;
  // What to add to a failed expect-log when the log no longer keeps all the script's lines.
  std::string LogLinesGone() const;
  void FramesFor(double realSeconds);

 private:
  Runtime& runtime_;
  std::FILE* err_;
  std::size_t logStart_ = 0;
};

}  // namespace lh::app
