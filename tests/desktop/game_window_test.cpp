// The game's own window (its menu, its settings panel, its house) played through the window's
// events on a virtual display, as a new player would: the mouse and a game controller set the
// settings up, the look follows the sensitivity set, and with the sound off the captions say what
// was heard and from where; the door-opened notice under the panels that open over it or after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/panel_check.h"
#include "app/viewpoint.h"
#include "characters/enemy_controller.h"
#include "engine/desktop/png_file.h"
#include "engine/desktop/ui_layout.h"
#include "level/game_manager.h"
#include "platform/audio.h"
#include "platform/ui.h"
#include "tests/desktop/game_hands.h"
#include "ui/preference_keys.h"

namespace lh::test {
namespace {

// Whether the switch `name` looks on in the window now: the middle of its right half lit warm
// (off, that half is the switch's dark face).
bool LooksOn(desktop::Window& w, const std::string& name) {
  const std::optional<desktop::ScreenRect> r = w.ButtonRect(name);
  if (!r) return false;
  const desktop::Picture p = w.Grab();
  const int x = static_cast<int>(r->x + r->w * 0.75f), y = static_cast<int>(r->Centre().y);
  const std::size_t at = (static_cast<std::size_t>(p.height - 1 - y) * p.width + x) * 4;
  return p.rgba[at] > 200 && p.rgba[at + 1] > 160 && p.rgba[at + 2] > 100;
}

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
  EXPECT_FALSE(LooksOn(w, "CaptionsToggle"));
  h.Click("CaptionsToggle");
  EXPECT_EQ(g.Pref(prefs::kCaptions), 1);
  EXPECT_TRUE(g.Sound().CaptionsOn());
  EXPECT_TRUE(LooksOn(w, "CaptionsToggle")) << "the switch shows it is on";
  EXPECT_FALSE(LooksOn(w, "InvertLookToggle"));

  // The pad: the d-pad's focus walks down the column (the short switch under the long slider
  // included), left and right move a slider's knob a step at a time, A flips a switch.
  h.Tap(PadButton::kDown);
  EXPECT_EQ(w.PadFocus(), "LookSensitivitySlider");
  h.Tap(PadButton::kDown);
  EXPECT_EQ(w.PadFocus(), "InvertLookToggle");
  h.Tap(PadButton::kA);
  EXPECT_EQ(g.Pref(prefs::kInvertLook), 1);
  EXPECT_TRUE(LooksOn(w, "InvertLookToggle"));
  h.Tap(PadButton::kA);
  EXPECT_EQ(g.Pref(prefs::kInvertLook), 0);
  EXPECT_FALSE(LooksOn(w, "InvertLookToggle"));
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

// The opening starts in the dark: with captions on, what is heard then shows nothing over the
// black (neither its lines nor their dials).
TEST(GameWindow, TheOpeningsDarkShowsNoCaptionDials) {
  Game g;
  g.runtime.Engine().preferences->SetInt(prefs::kCaptions, 1);
  const int rc = InWindow(g, [&](desktop::Window& w) {
    Hands h{w, g.runtime};
    h.StartFirstLevel("EnemyModeButton");
    h.Key(Key::kEnter, "ObjectiveOKButton");
    const SceneObject* dark = app::FindByName(*g.runtime.ActiveScene(), "BlackSheet");
    ASSERT_NE(dark, nullptr);
    int frames = 0;
    for (; frames < 900 && !(dark->ActiveInHierarchy() && !g.Sound().Captions().empty()); ++frames)
      w.Step(false);
    ASSERT_LT(frames, 900) << "nothing heard in the opening's dark";
    const desktop::Picture p = w.Grab();
    int lit = 0;
    for (std::size_t i = 0; i < p.rgba.size(); i += 4)
      if (p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2] > 30) ++lit;
    EXPECT_EQ(lit, 0) << "pixels lit over the dark";
  });
  EXPECT_EQ(rc, 0);
}

// Whether the window draws the object at `path` now.
bool Drawn(Game& g, desktop::Window& w, const std::string& path) {
  desktop::UiLayout ui;
  ui.Build(*g.runtime.ActiveScene(), w.Width(), w.Height());
  return std::any_of(ui.Items().begin(), ui.Items().end(),
                     [&](const desktop::UiItem& i) { return i.object->Path() == path; });
}

// In ghost mode a player who reads the objective for a while still sees the ghost mode's note
// after its OK, for six seconds.
TEST(GameWindow, TheGhostModesNoteShowsForSixSecondsFromTheObjectivesOk) {
  Game g;
  g.runtime.Engine().preferences->SetInt(prefs::kCutSceneStart, 1);
  const int rc = InWindow(g, [&](desktop::Window& w) {
    Hands h{w, g.runtime};
    h.StartFirstLevel("GhostModeButton");
    ASSERT_TRUE(h.WaitFor("ObjectiveOKButton"));
    const std::string note = "Canvas/adAlertPanelDescription";
    const auto until = [&](double seconds) {
      const double end = g.runtime.GetClock().RealTime() + seconds;
      while (g.runtime.GetClock().RealTime() < end) w.Step(false);
    };
    until(8);
    EXPECT_FALSE(Drawn(g, w, note)) << "the note shows through the objective";
    h.Key(Key::kEnter, "ObjectiveOKButton");
    EXPECT_TRUE(Drawn(g, w, note)) << "the note went unseen under the objective";
    until(5.5);
    EXPECT_TRUE(Drawn(g, w, note));
    until(1);
    EXPECT_FALSE(Drawn(g, w, note)) << "the note stays past its six seconds";
  });
  EXPECT_EQ(rc, 0);
}

// The tip and the opening's title, over the view a while after the objective's OK, wait unseen
// under the pause (the tip's line showed through it, behind its Settings button) and come back
// when it closes.
TEST(GameWindow, ThePauseHidesTheTipAndTheOpeningsTitleUntilItCloses) {
  Game g;
  const int rc = InWindow(g, [&](desktop::Window& w) {
    Hands h{w, g.runtime};
    h.StartFirstLevel("EnemyModeButton");
    h.Key(Key::kEnter, "ObjectiveOKButton");
    const std::vector<std::string> notices = {"Canvas/tipsPanel/tipText",
                                              "StartingCutScene/CutSceneCamera/Title/Name"};
    const auto all = [&](bool drawn) {
      return std::all_of(notices.begin(), notices.end(),
                         [&](const std::string& n) { return Drawn(g, w, n) == drawn; });
    };
    for (int i = 0; i < 900 && !all(true); ++i) w.Step(false);
    ASSERT_TRUE(all(true)) << "the tip and the title never showed together";
    h.Key(Key::kEscape, "PauseButton");
    ASSERT_TRUE(h.WaitFor("ResumeButton"));
    for (const std::string& n : notices) EXPECT_FALSE(Drawn(g, w, n)) << n << " under the pause";
    h.Click("ResumeButton");
    EXPECT_TRUE(all(true)) << "the tip and the title do not come back";
  });
  EXPECT_EQ(rc, 0);
}

// ---- The notice that a door opened, under the panels that open over it or after it. ----

// The window and its hands in the house, the opening seen already: the level chosen with the
// mouse, the objective answered with Enter. Every step checks the panels' rule.
struct House {
  Game& g;
  desktop::Window& w;
  Hands h{w, g.runtime};

  House(Game& game, desktop::Window& window, bool ghost) : g(game), w(window) {
    g.runtime.Engine().preferences->SetInt(prefs::kCutSceneStart, 1);
    std::string why;
    EXPECT_TRUE(w.PlugVirtualPad(why)) << "no virtual pad: " << why;
    IntoTheHouse(g, h, ghost ? "GhostModeButton" : "EnemyModeButton");
  }
  Scene& Level() { return *g.runtime.ActiveScene(); }
  bool Shows(const std::string& name) {
    const SceneObject* o = app::FindByName(Level(), name);
    return o && o->ActiveInHierarchy();
  }
  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) {
      w.Step(false);
      const std::string broke = app::BrokenPanelRule(g.runtime);
      ASSERT_TRUE(broke.empty()) << broke;
    }
  }
  // Plays on for `seconds` of the game's clock.
  void Seconds(double seconds) {
    const double end = g.runtime.GetClock().Time() + seconds;
    while (g.runtime.GetClock().Time() < end && !::testing::Test::HasFatalFailure()) Steps(1);
  }
  // Takes the item and uses it where it goes, by E: a door opens and its notice shows, over
  // the controls that no longer show or answer.
  void Task(const std::string& item, const std::string& target) {
    g.Run("teleport " + item);
    Steps(2);
    h.Key(Key::kE, "pickUpHand_BTN");
    g.Run("teleport " + target);
    Steps(2);
    h.Key(Key::kE, "performTask_BTN");
    Steps(2);
  }
  void DoorTask(const std::string& item, const std::string& target) {
    Task(item, target);
    ASSERT_TRUE(w.ButtonRect("TaskCompleteContinueButton")) << "no door-opened notice";
    for (const char* control :
         {"pickUpHand_BTN", "dropHand_BTN", "performTask_BTN", "doorOpenClose_BTN"}) {
      EXPECT_FALSE(w.ButtonRect(control)) << control << " answers under the notice";
      EXPECT_FALSE(w.KeyFor(control)) << control << " answers a key under the notice";
    }
    EXPECT_EQ(w.KeyFor("TaskCompleteContinueButton"), Key::kEnter);
  }
  // Each button of the dialogue on top can be pressed where it shows, and nothing else can.
  void OnlyThese(const std::vector<std::string>& buttons) {
    for (const std::string& b : buttons) EXPECT_TRUE(w.ButtonRect(b)) << b << " cannot be pressed";
    for (const char* other : {"TaskCompleteContinueButton", "ResumeButton", "NextButton",
                              "WatchVideoButton", "GhostModeAdButton", "PauseButton"}) {
      if (std::find(buttons.begin(), buttons.end(), other) == buttons.end()) {
        EXPECT_FALSE(w.ButtonRect(other)) << other << " can be pressed";
      }
    }
  }
  void Tap(const std::string& name) {
    ASSERT_TRUE(h.WaitFor(name)) << name << " never came on screen";
    const Vec2 at = w.ButtonRect(name)->Centre();
    w.PushFinger(FingerAction::kDown, 5, at);
    w.PushFinger(FingerAction::kUp, 5, at);
    Steps(1);
  }
  bool EnemyAwake() { return Shows("Enemy"); }
};

// Plays `play` on a House in a window of the game's own.
template <class Play>
void InTheHouse(bool ghost, Play play) {
  Game g;
  const int rc = InWindow(g, [&](desktop::Window& w) {
    House house(g, w, ghost);
    if (!::testing::Test::HasFatalFailure()) play(house);
  });
  EXPECT_EQ(rc, 0);
}

TEST(GameWindow, ThePauseOpensOverTheDoorNoticeWhichIsOnTopAgainWhenItCloses) {
  InTheHouse(false, [](House& k) {
    k.DoorTask("SecretBook", "BookPlace");
    k.OnlyThese({"TaskCompleteContinueButton", "PauseButton"});
    k.h.Click("PauseButton");  // the mouse
    k.OnlyThese({"ResumeButton", "HomeButton", "RestartButton", "SettingsButton"});
    EXPECT_FALSE(k.w.KeyFor("TaskCompleteContinueButton")) << "Enter reaches under the pause";
    k.Tap("SettingsButton");  // a finger
    k.OnlyThese({"SettingsBackButton"});
    EXPECT_TRUE(k.w.SliderRect("MusicVolumeSlider"));
    k.h.Tap(PadButton::kStart);  // the pad goes back to the pause
    k.Steps(1);
    k.OnlyThese({"ResumeButton", "HomeButton", "RestartButton", "SettingsButton"});
    k.h.Key(Key::kEscape, "ResumeButton");  // Esc resumes
    k.OnlyThese({"TaskCompleteContinueButton", "PauseButton"});
    EXPECT_FALSE(k.EnemyAwake());
    k.h.Tap(PadButton::kA);  // the pad answers the notice
    k.Steps(1);
    EXPECT_FALSE(k.Shows("taskCompleteAdAlertPanel"));
    k.Seconds(5.2);
    EXPECT_TRUE(k.EnemyAwake()) << "Continue brings the enemy back";
  });
}

TEST(GameWindow, AWinWithTheDoorNoticeUpTakesItAwayUnansweredAndTheWonDialogueAnswers) {
  InTheHouse(false, [](House& k) {
    // All but two tasks done; the old key and the wire cut open the way out, and its notice shows.
    GameManager& game = *GameManager::instance();
    game.currentTaskNumber = game.totalTask - 2;
    k.Task("OldKey", "OldLock");
    k.Task("BoltCutter", "ElectricBox");
    EXPECT_FALSE(k.Shows("taskCompleteAdAlertPanel")) << "the notice outlives the win";
    EXPECT_FALSE(k.w.ButtonRect("TaskCompleteContinueButton"));
    k.Seconds(3.2);
    EXPECT_TRUE(k.Shows("EndingCutScene"));
    EXPECT_FALSE(k.Shows("taskCompleteAdAlertPanel")) << "the notice stays in the closing scene";
    k.Seconds(13);
    ASSERT_TRUE(k.Shows("wonDialogue"));
    k.OnlyThese({"NextButton", "HomeButton", "RestartButton"});
    EXPECT_FALSE(k.EnemyAwake()) << "the enemy woke behind the ending";
    k.h.Key(Key::kEnter, "NextButton");
    EXPECT_TRUE(k.Shows("loading"));
  });
}

TEST(GameWindow, TheGhostModesAdPromptOpensOverTheDoorNoticeWhichWaitsUnderIt) {
  InTheHouse(true, [](House& k) {
    k.DoorTask("SecretBook", "BookPlace");
    k.Seconds(61);  // the prompt comes a minute into the level
    ASSERT_TRUE(k.Shows("adPanel"));
    k.OnlyThese({"GhostModeAdButton"});
    k.Tap("GhostModeAdButton");
    // The ad shows and closes; the notice is on top again.
    ASSERT_TRUE(k.h.WaitFor("TaskCompleteContinueButton"));
    k.OnlyThese({"TaskCompleteContinueButton", "PauseButton"});
    k.h.Click("TaskCompleteContinueButton");
    EXPECT_FALSE(k.Shows("taskCompleteAdAlertPanel"));
    k.Seconds(5.2);
    EXPECT_FALSE(k.EnemyAwake()) << "ghost mode has no enemy";
  });
}

TEST(GameWindow, AContinueJustBeforeTheNextDoorOpensLeavesTheEnemyAwayUntilTheNextContinue) {
  InTheHouse(false, [](House& k) {
    k.DoorTask("SecretBook", "BookPlace");
    k.h.Key(Key::kEnter, "TaskCompleteContinueButton");
    k.DoorTask("KeyCode", "KeyPadPanel");  // well within the 5 s the first Continue waits
    k.Seconds(5.2);
    EXPECT_FALSE(k.EnemyAwake()) << "the first Continue woke it under the second notice";
    k.OnlyThese({"TaskCompleteContinueButton", "PauseButton"});
    k.h.Click("TaskCompleteContinueButton");
    k.Seconds(4.5);
    EXPECT_FALSE(k.EnemyAwake()) << "back before its 5 s";
    k.Seconds(0.7);
    EXPECT_TRUE(k.EnemyAwake()) << "the second Continue brings it back";
  });
}

TEST(GameWindow, ACatchWithTheDoorNoticeUpTakesItAwayUnansweredAndTheOfferAnswers) {
  InTheHouse(false, [](House& k) {
    k.DoorTask("SecretBook", "BookPlace");
    // Nothing in play wakes the enemy while the notice shows: woken here by hand, and set on the
    // player beside it (whether it would spot them there is its patrol's business).
    GameManager::instance()->enemy->SetActive(true);
    k.g.Run("teleport Enemy");
    EnemyController::instance()->GoToPlayerCustom(GameManager::instance()->playerHandler->Object(),
                                                  false);
    for (int i = 0; i < 40 && !k.g.runtime.GetLog().Contains("Attacking Player"); ++i)
      k.Seconds(0.25);
    ASSERT_TRUE(k.g.runtime.GetLog().Contains("Attacking Player"));
    EXPECT_FALSE(k.Shows("taskCompleteAdAlertPanel")) << "the notice outlives the catch";
    k.Seconds(6.2);
    ASSERT_TRUE(k.Shows("watchVideoPanel"));
    k.OnlyThese({"WatchVideoButton", "WatchVideoCancelButton"});
    k.Tap("WatchVideoCancelButton");
    ASSERT_TRUE(k.Shows("failDialogue"));
    k.OnlyThese({"HomeButton", "RestartButton"});
    k.h.Click("RestartButton");
    EXPECT_TRUE(k.Shows("loading"));
  });
}

TEST(GameWindow, ANewPlayerSetsTheGameUpWithMouseAndPadAndPlaysMutedWithCaptions) {
  Game g;
  const int rc = InWindow(g, [&](desktop::Window& w) { PlayFirstMinutes(g, w); });
  EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace lh::test
