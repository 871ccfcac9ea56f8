#pragma once
// Plays a replay's steps into a runtime: each step's inputs given as the player gave them, then
// its frame.

#include <string>

#include "engine/core/runtime.h"
#include "engine/replay/replay_file.h"

namespace lh {

class TapePlayer {
 public:
  TapePlayer(Runtime& runtime, const Replay& replay) : runtime_(runtime), replay_(replay) {}

  std::size_t Next() const { return next_; }  // steps played so far
  bool Done() const { return next_ >= replay_.steps.size(); }
  // Gives the next step's inputs and runs its frame. False, with why, when the run has gone
  // another way than the recorded one: a button that cannot be pressed now, an object that is
  // not there (the frame is then not run).
  bool Step(std::string& error);

 private:
  bool Give(const TapeInput& input, std::string& error);

  Runtime& runtime_;
  const Replay& replay_;
  std::size_t next_ = 0;
};

}  // namespace lh
