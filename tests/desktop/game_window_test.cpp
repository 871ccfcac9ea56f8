// The game's own window (its menu, its settings panel, its house) played through the window's
// events on a virtual display, as a new player would: the mouse and a game controller set the
// settings up, the look follows the sensitivity set, and with the sound off the captions say what
// was heard and from where.

#include <gtest/gtest.h>

#include <string>

#include "app/viewpoint.h"
#include "platform/audio.h"
#include "platform/ui.h"
#include "tests/desktop/game_hands.h"
#include "ui/preference_keys.h"

namespace lh::test {
namespace {

// A new player's first minutes, in the window `w` of the game `g`.
void PlayFirstMinutes(Game& g, desktop::Window& w) {
  Hands h{w, g.runtime};
  std::string why;
  ASSERT_TRUE(w.PlugVirtualPad(why)) << "no virtual pad: " << why;
  // The menu's Settings, by the mouse: the panel shows the defaults of a fresh store.
  h.Click("SettingsButton");
  EXPECT_TRUE(h.WaitFor("SettingsBackButton", 30));
  EXPECT_EQ(g.Pref(prefs::kLookSensitivity), -1);

  // A finger (or the mouse) drags the sensitivity to its lowest; a click turns captions on.
  const std::optional<desktop::ScreenRect> look = w.SliderRect("LookSensitivitySlider");
  ASSERT_TRUE(look) << "no look sensitivity slider on screen";
  h.SlideTo(*look, 0);
  EXPECT_EQ(g.Pref(prefs::kLookSensitivity), 25);
  h.Click("CaptionsToggle");
  EXPECT_EQ(g.Pref(prefs::kCaptions), 1);
  EXPECT_TRUE(g.Sound().CaptionsOn());

  // The pad: the d-pad's focus walks down the column (the short switch under the long slider
  // included), left and right move a slider's knob a step at a time, A flips a switch.
  h.Tap(PadButton::kDown);
  EXPECT_EQ(w.PadFocus(), "LookSensitivitySlider");
  h.Tap(PadButton::kDown);
  EXPECT_EQ(w.PadFocus(), "InvertLookToggle");
  h.Tap(PadButton::kA);
  EXPECT_EQ(g.Pref(prefs::kInvertLook), 1);
  h.Tap(PadButton::kA);
  EXPECT_EQ(g.Pref(prefs::kInvertLook), 0);
  h.Tap(PadButton::kDown);
  h.Tap(PadButton::kDown);
  EXPECT_EQ(w.PadFocus(), "EffectsVolumeSlider");
  for (int i = 0; i < 3; ++i) h.Tap(PadButton::kLeft);
  EXPECT_EQ(g.Pref(prefs::kEffectsVolume), 65);
  EXPECT_NEAR(g.Sound().MixVolume(AudioMix::kEffects), 0.65f, 1e-3f);
  EXPECT_EQ(w.PadFocus(), "EffectsVolumeSlider");  // the knob moved, not the focus
  for (int i = 0; i < 30; ++i) h.Tap(PadButton::kLeft);
  EXPECT_EQ(g.Pref(prefs::kEffectsVolume), 0);
  h.Tap(PadButton::kUp);
  for (int i = 0; i < 5; ++i) h.Tap(PadButton::kRight);
  EXPECT_EQ(g.Pref(prefs::kMusicVolume), 100);
  h.Tap(PadButton::kStart);  // Back
  EXPECT_TRUE(h.WaitFor("PlayButton", 30));

  // Into the house, by the mouse and Enter.
  IntoTheHouse(g, h, "EnemyModeButton");

  // The look follows the sensitivity: the same drag turns sixteen times as far at 400 % as at
  // 25 %, the setting changed from the pause panel.
  const float slow = h.Turn(40);
  h.Click("PauseButton");
  h.Click("SettingsButton");
  const std::optional<desktop::ScreenRect> again = w.SliderRect("LookSensitivitySlider");
  ASSERT_TRUE(again);
  h.SlideTo(*again, 1);
  EXPECT_EQ(g.Pref(prefs::kLookSensitivity), 400);
  h.Click("SettingsBackButton");
  h.Click("ResumeButton");
  const float fast = h.Turn(40);
  EXPECT_GT(std::fabs(slow), 0.05f);
  EXPECT_NEAR(fast / slow, 16, 0.5f);

  // Muted, the book taken by E shows its caption on the screen, and where it was.
  g.Run("teleport SecretBook");
  w.Step(false);
  ASSERT_EQ(w.KeyFor("pickUpHand_BTN"), Key::kE);
  h.Key(Key::kE, "pickUpHand_BTN");
  w.Step(false);
  ASSERT_FALSE(g.Sound().Captions().empty());
  EXPECT_EQ(g.Sound().Captions().back().Line(), "Something is moved (near)");
  Scene& scene = *g.runtime.ActiveScene();
  const SceneObject* shown = app::FindByName(scene, "captions");
  ASSERT_TRUE(shown && shown->ActiveInHierarchy());
  EXPECT_NE(shown->GetComponent<TextLabel>()->text.find("Something is moved (near)"),
            std::string::npos);
}

TEST(GameWindow, ANewPlayerSetsTheGameUpWithMouseAndPadAndPlaysMutedWithCaptions) {
  Game g;
  const int rc = InWindow(g, [&](desktop::Window& w) { PlayFirstMinutes(g, w); });
  EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace lh::test
