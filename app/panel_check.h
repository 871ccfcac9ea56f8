#pragma once
// The rule every panel on screen keeps, checked as the game is played: each button shown on a
// dialogue, and each one shown outside the dialogues, is the topmost pressable thing at its
// centre for a finger; a key presses only a button on the dialogue on top (or one it keeps live)
// and reaches that dialogue when it names one of its buttons; the pad's focus walks exactly
// among what a finger could press.

#include <string>

#include "engine/core/runtime.h"

namespace lh::app {

// What breaks the rule in `scene` laid out on a screen of `width` × `height` pixels, with or
// without a game controller playing; empty when it holds.
std::string BrokenPanelRule(const Scene& scene, int width, int height, bool padPlay);

// The rule on the screen of the runtime's input (its size as the window set it).
std::string BrokenPanelRule(Runtime& runtime);

}  // namespace lh::app
