#pragma once
// The monkey: plays the game at random from whatever scene is running (presses buttons on screen
// and now and then hidden ones, walks, looks, jumps and touches the screen) and checks after every
// frame that the game's state still makes sense. The first broken rule ends the run.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "engine/core/runtime.h"

namespace lh::app {

struct MonkeyReport {
  bool ok = true;
  std::string broken;  // which rule, where and at what frame, when one broke
  std::int64_t frames = 0;
  std::int64_t presses = 0;
  std::int64_t hiddenPresses = 0;
  std::int64_t touches = 0;
  std::int64_t scenesStarted = 0;
  std::int64_t tasksSeen = 0;  // the highest task count reached in any level
  std::int64_t pickUps = 0;    // frames on which the player came to carry something
  std::int64_t oddDrops = 0;   // items let go of facing a wall, on the stairs, in a doorway
  std::map<std::string, std::int64_t> framesIn;  // frames played in each scene
  std::map<std::string, std::int64_t> pressed;   // presses that took, by button name
};

// Runs `frames` frames of random play on `runtime` (seeded by `seed`), checking the rules after
// each one.
MonkeyReport RunMonkey(Runtime& runtime, std::int64_t frames, std::uint64_t seed);

// The runner's --monkey: runs it, prints the outcome, and returns the exit status (1: a rule
// broke).
int MonkeyMain(Runtime& runtime, std::int64_t frames, std::uint64_t seed, std::FILE* out,
               std::FILE* err);

}  // namespace lh::app
