#pragma once
// The monkey's hands on the panels, as a player's: it presses only what a finger could press on
// the screen as it is laid out, and now and then opens a panel over the one that shows (the pause
// over the notice that a door opened, a panel that play brings up at any moment).

#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "platform/ui.h"

namespace lh::app {

// Takes out of `buttons` those a finger could not press now.
void KeepPressable(Runtime& runtime, std::vector<Button*>& buttons);

// A button that opens a panel over the dialogue on top, when one shows and such a button can be
// pressed; null otherwise.
Button* PanelOverPanel(Runtime& runtime);

// The level's panels that play brings up at any moment, whatever shows (the notice that a door
// opened, the ghost mode's ad prompt, the video offer after a catch, the tip), those not up now,
// when a dialogue shows; none otherwise.
std::vector<SceneObject*> PanelsPlayBrings(Runtime& runtime);

}  // namespace lh::app
