#pragma once
// Hands on the panels as a player's: the headless players (the monkey, the autoplayer's
// controller hands) press only what a finger could press on the screen as it is laid out, and the
// monkey now and then opens a panel over the one that shows (the pause over the notice that a door
// opened, the settings over the pause).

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

}  // namespace lh::app
