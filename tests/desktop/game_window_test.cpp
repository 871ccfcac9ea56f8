// The game's own window (its menu, its settings panel, its house) played through the window's
// events on a virtual display, as a new player would: the mouse and a game controller set the
// settings up, the look follows the sensitivity set, and with the sound off the captions say what
// was heard and from where.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/game_setup.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "app/viewpoint.h"
#include "characters/player_handler.h"
#include "engine/ads/ad_networks.h"
#include "engine/desktop/desktop.h"
#include "engine/engine.h"
#include "platform/audio.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "tests/support/temp_dir.h"
#include "ui/preference_keys.h"

namespace lh::test {
namespace {

using desktop::FingerAction;
using desktop::Key;
using desktop::PadButton;

constexpr int kWidth = 640, kHeight = 360;

// The game in a runtime of the window's size, with a fresh store of its own.
struct Game {
  TempDir dir;  // outlives the runtime, which keeps its store open
  Runtime runtime{Config(dir / "store.sqlite"), InstallEngineServices};

  Game() {
    std::string why;
    EXPECT_TRUE(app::SetUpGame(runtime, app::DefaultContentDir(), why)) << why;
    EXPECT_TRUE(runtime.StartScene("Splash"));
  }

  static RuntimeConfig Config(const std::filesystem::path& store) {
    RuntimeConfig c;
    c.headless = false;
    c.screenWidth = kWidth;
    c.screenHeight = kHeight;
    c.storePath = store;
    return c;
  }
  int Pref(std::string_view key) { return runtime.Engine().preferences->GetInt(key, -1); }
  Audio& Sound() { return *runtime.Engine().audio; }
  // Runs a line of the runner's script (where the player stands is the test's to set).
  void Run(const std::string& line) {
    std::string why;
    const std::optional<app::Script> script = app::ParseScript(line + "\n", "test", why);
    ASSERT_TRUE(script) << why;
    app::ScriptRunner runner(runtime, stderr);
    EXPECT_TRUE(runner.Run(*script)) << line;
  }
};

// Hands on the window: steps until a button shows, clicks and drags with the mouse, taps the pad.
struct Hands {
  desktop::Window& w;
  Runtime& runtime;

  // Until the button is on screen and no full-screen ad covers it (a person waits for an ad to
  // close before reaching for a button).
  bool WaitFor(const std::string& name, int frames = 900) {
    const SimulatedAdNetworks* ads = SimulatedAdNetworks::Of(runtime.Engine());
    for (int i = 0; i < frames; ++i) {
      if (w.ButtonRect(name) && !(ads && ads->Panel().open)) return true;
      w.Step(false);
    }
    return false;
  }
  void Click(const std::string& name) {
    ASSERT_TRUE(WaitFor(name)) << name << " never came on screen";
    const Vec2 at = w.ButtonRect(name)->Centre();
    w.PushMouseButton(true, at);
    w.PushMouseButton(false, at);
    w.Step(false);
  }
  // A finger that lands on the middle of a slider's track and drags to `share` of it (past the
  // end for 0 and 1, as a person makes sure of an end).
  void SlideTo(const desktop::ScreenRect& track, float share) {
    const float past = share <= 0 ? -20.0f : share >= 1 ? 20.0f : 0.0f;
    const Vec2 to{track.x + share * track.w + past, track.Centre().y};
    w.PushFinger(FingerAction::kDown, 7, track.Centre());
    w.PushFinger(FingerAction::kMotion, 7, to);
    w.PushFinger(FingerAction::kUp, 7, to);
    w.Step(false);
  }
  void Tap(PadButton b) {
    w.SetPadButton(b, true);
    w.Step(false);
    w.SetPadButton(b, false);
    w.Step(false);
  }
  void Key(desktop::Key k, const std::string& name) {
    ASSERT_TRUE(WaitFor(name)) << name << " never came on screen";
    w.PushKey(k, true);
    w.PushKey(k, false);
    w.Step(false);
  }
  // A drag of `pixels` to the right in the look area; gives the turn it made, in degrees.
  float Turn(float pixels) {
    PlayerHandler* player = app::ThePlayer();
    if (!player) return NAN;
    const float before = app::YawOf(player->Object().Forward());
    const Vec2 from{kWidth * 0.7f, kHeight * 0.5f};
    w.PushFinger(FingerAction::kDown, 8, from);
    w.PushFinger(FingerAction::kMotion, 8, from + Vec2{pixels, 0});
    w.PushFinger(FingerAction::kUp, 8, from + Vec2{pixels, 0});
    w.Step(false);
    w.Step(false);
    return app::WrapDegrees(app::YawOf(player->Object().Forward()) - before);
  }
};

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
  h.Click("PlayButton");
  h.Click("EnemyModeButton");
  h.Click("LevelButton0");
  h.Key(Key::kEnter, "ObjectiveOKButton");
  // The opening's camera shows first, with the controls not drawn: a person waits for them.
  const auto drawn = [&] {
    const SceneObject* pause = app::FindByName(*g.runtime.ActiveScene(), "PauseButton");
    const Image* image = pause ? pause->GetComponent<Image>() : nullptr;
    return image && image->Enabled();
  };
  for (int i = 0; i < 1800 && !drawn(); ++i) w.Step(false);
  ASSERT_TRUE(drawn() && h.WaitFor("PauseButton")) << "the opening never ended";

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
  desktop::WindowOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.sound = false;
  const int rc = desktop::WithWindow(g.runtime, options, stderr, [&](desktop::Window& w) {
    PlayFirstMinutes(g, w);
    return 0;
  });
  EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace lh::test
