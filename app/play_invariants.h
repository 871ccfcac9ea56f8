#pragma once
// Rules that hold all through a played run, checked as the monkey and the autoplayer play:
//   (b) every item the player has handled and not yet used lies where the player can walk to and
//       take it, with the doors as they are (or is in the player's hand);
//   (c) the player's body is never inside a solid (a wall, a door leaf, furniture);
//   (d) the game's sound is never left paused while no ad covers the screen.
// A broken rule is a line that says what broke; the run stops on it with the frame.

#include <string>

#include "engine/core/runtime.h"

namespace lh {
class PlayerHandler;
}

namespace lh::app {

// Whether the player can walk, with the doors as they are, to a place on the floor from which
// their view reaches `item`.
bool WithinReach(Runtime& runtime, const PlayerHandler& player, SceneObject& item);

// What solid the player's body is inside now (a wall, a door leaf, furniture), or empty.
std::string SolidInBody(Runtime& runtime, const PlayerHandler& player);

class PlayInvariants {
 public:
  explicit PlayInvariants(Runtime& runtime) : runtime_(runtime) {}
  // After each frame: what broke, or empty while every rule holds.
  std::string Check();

 private:
  std::string ItemsWithinReach(const PlayerHandler& player);
  std::string BodyClearOfSolids(const PlayerHandler& player);
  std::string SoundNotLeftPaused();

  Runtime& runtime_;
  int itemsSince_ = 0;
  int pausedFrames_ = 0;
  int insideFrames_ = 0;
};

}  // namespace lh::app
