#pragma once
// Pressing the game's buttons from outside a frame's components: scripted runs and tests.

#include <string_view>

#include "engine/core/scene.h"

namespace lh {

// Presses the button on the object at `path` ("Canvas/PauseDialogue/Resume"). Returns whether its
// handlers ran; a missing object, an object without a button or a refused press is logged.
bool PressButton(Scene& scene, std::string_view path, Log& log);

}  // namespace lh
