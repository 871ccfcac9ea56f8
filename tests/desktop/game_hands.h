#pragma once
// The game in a window on a virtual display for tests that play it as a person does: the game's
// runtime with a fresh store of its own, and hands on the window (waiting for a button, clicks,
// drags, taps of the pad, keys, a turn of the view) that go through the window's own events.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/game_setup.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "app/viewpoint.h"
#include "characters/player_handler.h"
#include "characters/starting_cut_scene.h"
#include "engine/ads/ad_networks.h"
#include "engine/desktop/desktop.h"
#include "engine/engine.h"
#include "platform/audio.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "tests/support/temp_dir.h"

namespace lh::test {

using desktop::FingerAction;
using desktop::Key;
using desktop::PadButton;

constexpr int kWidth = 640, kHeight = 360;

// The game in a runtime of the window's size (the test's, or one given), with a fresh store of
// its own.
struct Game {
  int width, height;
  TempDir dir;  // outlives the runtime, which keeps its store open
  Runtime runtime{Config(dir / "store.sqlite", width, height), InstallEngineServices};

  explicit Game(int w = kWidth, int h = kHeight) : width(w), height(h) {
    std::string why;
    EXPECT_TRUE(app::SetUpGame(runtime, app::DefaultContentDir(), why)) << why;
    EXPECT_TRUE(runtime.StartScene("Splash"));
  }

  static RuntimeConfig Config(const std::filesystem::path& store, int w, int h) {
    RuntimeConfig c;
    c.headless = false;
    c.screenWidth = w;
    c.screenHeight = h;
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
  // From the main menu into the first level of a mode ("EnemyModeButton", "GhostModeButton").
  void StartFirstLevel(const std::string& modeButton) {
    Click("PlayButton");
    Click(modeButton);
    Click("LevelButton0");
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

// The opening cut scene is over (or was never played): its camera is off and the controls are
// drawn again.
inline bool OpeningOver(Game& g) {
  Scene* scene = g.runtime.ActiveScene();
  if (!scene) return false;
  for (const Component* c : scene->CreatedComponents())
    if (dynamic_cast<const StartingCutScene*>(c) && c->IsActiveAndEnabled()) return false;
  const SceneObject* pause = app::FindByName(*scene, "PauseButton");
  const Image* image = pause ? pause->GetComponent<Image>() : nullptr;
  return image && image->Enabled();
}

// From the menu into the house in `mode` ("EnemyModeButton" or "GhostModeButton"), by the mouse
// and Enter, waiting out the opening as a person does (its camera shows first, with the controls
// not drawn).
inline void IntoTheHouse(Game& g, Hands& h, const std::string& mode) {
  h.Click("PlayButton");
  h.Click(mode);
  h.Click("LevelButton0");
  h.Key(Key::kEnter, "ObjectiveOKButton");
  for (int i = 0; i < 1800 && !OpeningOver(g); ++i) h.w.Step(false);
  ASSERT_TRUE(OpeningOver(g) && h.WaitFor("PauseButton")) << "the opening never ended";
}

// Opens a window of the game's size over `g` (no sound) and plays `play` in it.
template <class Play>
int InWindow(Game& g, Play play) {
  desktop::WindowOptions options;
  options.width = g.width;
  options.height = g.height;
  options.sound = false;
  return desktop::WithWindow(g.runtime, options, stderr, [&](desktop::Window& w) {
    play(w);
    return 0;
  });
}

}  // namespace lh::test
