// The window's input with a real SDL window (run on a virtual display): events pushed into SDL's
// queue reach the game as a person's would, and a full-screen ad takes every one of them while it
// shows, letting go of the fingers that were down when it opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "engine/ads/ad_networks.h"
#include "engine/desktop/desktop.h"
#include "engine/input/input_system.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

using desktop::FingerAction;
using desktop::Key;

// A 640 × 360 window's runtime.
RuntimeConfig SmallWindow() {
  RuntimeConfig c;
  c.headless = false;
  c.screenWidth = 640;
  c.screenHeight = 360;
  return c;
}

// The window for it, without sound.
desktop::WindowOptions SmallWindowOptions() {
  desktop::WindowOptions options;
  options.width = 640;
  options.height = 360;
  options.sound = false;
  return options;
}

// The buttons `key` presses, the first that can be pressed winning, as a scene binds them.
void Bind(SceneObject& on, KeyBinding::Key key, const std::vector<SceneObject*>& buttons) {
  auto& binding = on.AddComponent<KeyBinding>();
  binding.key = key;
  for (SceneObject* b : buttons) binding.buttons.emplace_back(*b);
}

// The touch joystick's picture at the bottom left: a finger beside the buttons walks or looks
// only while it shows.
Image& AddJoystick(SceneObject& canvas) {
  SceneObject& stick = canvas.CreateChild("MoveControl");
  auto& r = stick.AddComponent<UiRect>();
  r.anchor = {0, 0};
  r.offset = {260, 260};
  r.size = {360, 360};
  Image& picture = stick.AddComponent<Image>();
  picture.sprite = "joystick";
  return picture;
}

// A canvas with one dialogue answer in the middle (Enter presses it), counting its presses.
struct Dialogue {
  TestWorld world{SmallWindow()};
  int presses = 0;
  Dialogue() {
    world.Start("Ui", [this](Scene& s) {
      SceneObject& canvas = s.CreateObject("Canvas");
      canvas.AddComponent<UiRect>().size = {1920, 1080};
      AddJoystick(canvas);
      SceneObject& ok = canvas.CreateChild("ObjectiveOKButton");
      ok.AddComponent<UiRect>().size = {400, 200};
      ok.AddComponent<Image>().sprite = "button";
      ok.AddComponent<Button>().onClick.push_back([this] { ++presses; });
      Bind(canvas, KeyBinding::Key::kEnter, {&ok});
    });
  }
};

TEST(DesktopWindow, AnAdTakesEveryTouchClickAndKeyWhileItShows) {
  Dialogue d;
  const int rc =
      desktop::WithWindow(d.world.runtime, SmallWindowOptions(), stderr, [&](desktop::Window& w) {
        InputSystem* input = InputSystem::Of(d.world.engine());
        SimulatedAdNetworks* ads = SimulatedAdNetworks::Of(d.world.engine());
        if (!input || !ads) {
          ADD_FAILURE() << "no input system or ad networks";
          return 1;
        }
        const auto rect = w.ButtonRect("ObjectiveOKButton");
        if (!rect) {
          ADD_FAILURE() << "the answer is not on screen";
          return 1;
        }
        const Vec2 button = rect->Centre();
        const Vec2 stick{static_cast<float>(w.Width()) * 0.2f,
                         static_cast<float>(w.Height()) * 0.3f};
        // Without an ad: a click, a tap and Enter each press it; a thumb holds the joystick.
        w.PushMouseButton(true, button);
        w.PushMouseButton(false, button);
        w.Step(false);
        w.PushFinger(FingerAction::kDown, 7, button);
        w.PushFinger(FingerAction::kUp, 7, button);
        w.Step(false);
        w.PushKey(Key::kEnter, true);
        w.PushKey(Key::kEnter, false);
        w.Step(false);
        EXPECT_EQ(d.presses, 3);
        w.PushFinger(FingerAction::kDown, 8, stick);
        w.Step(false);
        EXPECT_TRUE(w.JoystickHeld());
        EXPECT_EQ(input->TouchCount(), 1);

        // The ad opens: the thumb is let go, the game's touch cancelled, and nothing gets through.
        ads->OpenPanel("AdMob", "interstitial", 1.0);
        w.Step(false);
        EXPECT_FALSE(w.JoystickHeld()) << "the thumb held when the ad opened";
        w.PushFinger(FingerAction::kMotion, 8, stick + Vec2{50, 0});
        w.PushMouseButton(true, button);
        w.PushMouseButton(false, button);
        w.PushFinger(FingerAction::kDown, 9, button);
        w.PushFinger(FingerAction::kUp, 9, button);
        w.PushKey(Key::kEnter, true);
        w.PushKey(Key::kEnter, false);
        w.PushFinger(FingerAction::kDown, 10, stick);  // lands on the ad, lifted after it closed
        w.Step(false);
        w.Step(false);
        EXPECT_EQ(d.presses, 3) << "a press got through the ad";
        EXPECT_FALSE(w.JoystickHeld());
        EXPECT_EQ(input->TouchCount(), 0) << "the game still sees a finger under the ad";

        // Closed, the ad gives the input back; the finger that landed on it stays its own.
        while (ads->Panel().open) w.Step(false);
        w.PushFinger(FingerAction::kMotion, 10, stick + Vec2{50, 0});
        w.PushFinger(FingerAction::kUp, 8, stick);
        w.Step(false);
        EXPECT_FALSE(w.JoystickHeld());
        EXPECT_EQ(input->TouchCount(), 0);
        w.PushFinger(FingerAction::kUp, 10, stick);
        w.PushKey(Key::kEnter, true);
        w.PushKey(Key::kEnter, false);
        w.PushFinger(FingerAction::kDown, 11, stick);
        w.Step(false);
        EXPECT_EQ(d.presses, 4);
        EXPECT_TRUE(w.JoystickHeld());
        return 0;
      });
  EXPECT_EQ(rc, 0);
}

// A player under a pause dialogue with a slider on it, and an action button beside it.
struct Paused {
  TestWorld world{SmallWindow()};
  int actions = 0;
  SceneObject* player = nullptr;
  SceneObject* dialogue = nullptr;
  Slider* slider = nullptr;
  Image* joystick = nullptr;
  Paused() {
    world.Start("Ui", [this](Scene& s) {
      player = &s.CreateObject("Player");
      player->AddComponent<RigidbodyFirstPersonController>().camera = &player->CreateChild("Eye");
      SceneObject& canvas = s.CreateObject("Canvas");
      canvas.AddComponent<UiRect>().size = {1920, 1080};
      joystick = &AddJoystick(canvas);
      SceneObject& use = canvas.CreateChild("performTask_BTN");
      auto& useRect = use.AddComponent<UiRect>();
      useRect.anchor = {1, 0};
      useRect.offset = {-150, 150};
      useRect.size = {180, 180};
      use.AddComponent<Image>().sprite = "button";
      use.AddComponent<Button>().onClick.push_back([this] { ++actions; });
      dialogue = &canvas.CreateChild("pauseDialogue");
      dialogue->AddComponent<UiRect>().size = {800, 600};
      dialogue->AddComponent<Image>().sprite = "panel";
      dialogue->AddComponent<Modal>();
      SceneObject& resume = dialogue->CreateChild("ResumeButton");
      auto& resumeRect = resume.AddComponent<UiRect>();
      resumeRect.offset = {0, 150};
      resumeRect.size = {300, 100};
      resume.AddComponent<Image>().sprite = "button";
      resume.AddComponent<Button>().onClick.push_back([this] { dialogue->SetActive(false); });
      SceneObject& track = dialogue->CreateChild("MusicVolumeSlider");
      auto& trackRect = track.AddComponent<UiRect>();
      trackRect.offset = {0, -150};
      trackRect.size = {600, 60};
      track.AddComponent<Image>().sprite = "button";
      slider = &track.AddComponent<Slider>();
      Bind(canvas, KeyBinding::Key::kE, {&use});
      Bind(canvas, KeyBinding::Key::kEscape, {&resume});
    });
  }
  float Yaw() const { return player->Forward().x; }
};

TEST(DesktopWindow, ADialogueHoldsTheViewAndTheButtonsBesideIt) {
  Paused d;
  const int rc =
      desktop::WithWindow(d.world.runtime, SmallWindowOptions(), stderr, [&](desktop::Window& w) {
        const Vec2 onDialogue{250, 200}, lookArea{560, 300}, use{590, 50};
        // E, a click and a tap all miss the action button while the dialogue is up.
        EXPECT_FALSE(w.KeyFor("performTask_BTN"));
        EXPECT_FALSE(w.ButtonRect("performTask_BTN"));
        w.PushKey(Key::kE, true);
        w.PushKey(Key::kE, false);
        w.PushMouseButton(true, use);
        w.PushMouseButton(false, use);
        w.Step(false);
        EXPECT_EQ(d.actions, 0);

        // Dragging, on the dialogue or beside it, turns nothing; a drag begun on the dialogue stays
        // with it after Esc has closed it.
        w.PushFinger(FingerAction::kDown, 1, lookArea);
        w.PushFinger(FingerAction::kMotion, 1, lookArea + Vec2{60, 0});
        w.PushFinger(FingerAction::kUp, 1, lookArea + Vec2{60, 0});
        w.PushFinger(FingerAction::kDown, 2, onDialogue);
        w.PushFinger(FingerAction::kMotion, 2, onDialogue + Vec2{40, 0});
        w.Step(false);
        w.Step(false);
        EXPECT_FLOAT_EQ(d.Yaw(), 0);
        EXPECT_EQ(w.KeyFor("ResumeButton"), Key::kEscape);
        w.PushKey(Key::kEscape, true);
        w.PushKey(Key::kEscape, false);
        w.Step(false);
        EXPECT_FALSE(d.dialogue->ActiveSelf());
        w.PushFinger(FingerAction::kMotion, 2, onDialogue + Vec2{140, 0});
        w.PushFinger(FingerAction::kUp, 2, onDialogue + Vec2{140, 0});
        w.Step(false);
        w.Step(false);
        EXPECT_FLOAT_EQ(d.Yaw(), 0);

        // Closed, the view turns and E reaches the button again.
        w.PushFinger(FingerAction::kDown, 3, lookArea);
        w.PushFinger(FingerAction::kMotion, 3, lookArea + Vec2{60, 0});
        w.PushFinger(FingerAction::kUp, 3, lookArea + Vec2{60, 0});
        w.PushKey(Key::kE, true);
        w.PushKey(Key::kE, false);
        w.Step(false);
        w.Step(false);
        EXPECT_GT(d.Yaw(), 0.1f);
        EXPECT_EQ(d.actions, 1);

        // A finger sets the dialogue's slider where it lands and as it drags, past the end too.
        d.dialogue->SetActive(true);
        w.Step(false);
        w.PushFinger(FingerAction::kDown, 4, {270, 130});
        w.Step(false);
        EXPECT_NEAR(d.slider->value, 0.25f, 0.02f);
        w.PushFinger(FingerAction::kMotion, 4, {600, 130});
        w.PushFinger(FingerAction::kUp, 4, {600, 130});
        w.Step(false);
        EXPECT_FLOAT_EQ(d.slider->value, 1);
        return 0;
      });
  EXPECT_EQ(rc, 0);
}

// Opens the small window over `world` with a virtual pad plugged in, and hands it to `play`.
template <class Play>
int WithPad(TestWorld& world, Play play) {
  return desktop::WithWindow(world.runtime, SmallWindowOptions(), stderr, [&](desktop::Window& w) {
    std::string why;
    if (!w.PlugVirtualPad(why)) {
      ADD_FAILURE() << "no virtual pad: " << why;
      return 1;
    }
    return play(w);
  });
}

// Keys and a pad steer only where a thumb on the joystick could: not under a dialogue, nor while a
// cut scene has taken the controls away (the joystick's picture off); a pad in play, which hides
// the joystick from the eye, still walks with the keys too.
TEST(DesktopWindow, KeysAndAPadWalkAndLookOnlyWhereAThumbCould) {
  Paused d;
  const int rc = WithPad(d.world, [&](desktop::Window& w) {
    auto* walker = d.player->GetComponent<RigidbodyFirstPersonController>();
    // What W, the pad's left stick and its right stick do in three frames.
    const auto walkWith = [&](bool key) {
      if (key) w.PushKey(Key::kW, true);
      if (!key) w.SetPadStick(false, {0, 1});
      w.SetPadStick(true, {1, 0});
      float most = 0;
      for (int f = 0; f < 3; ++f) {
        w.Step(false);
        most = std::max(most, walker->MoveInput().y);
      }
      if (key) w.PushKey(Key::kW, false);
      w.SetPadStick(false, {});
      w.SetPadStick(true, {});
      w.Step(false);
      w.Step(false);
      return most;
    };
    struct Case {
      const char* screen;
      bool dialogue, joystick, steers;
    };
    const Case cases[] = {
        {"the pause dialogue up", true, true, false},
        {"a cut scene: the joystick off", false, false, false},
        {"play", false, true, true},
    };
    for (const Case& c : cases) {
      d.dialogue->SetActive(c.dialogue);
      d.joystick->SetEnabled(c.joystick);
      w.Step(false);
      const float yaw = d.Yaw();
      for (const bool key : {true, false}) {
        const float walked = walkWith(key);
        if (c.steers)
          EXPECT_NEAR(walked, 1, 1e-3f) << c.screen << (key ? ": W" : ": the left stick");
        else
          EXPECT_EQ(walked, 0) << c.screen << (key ? ": W" : ": the left stick");
      }
      EXPECT_EQ(d.Yaw() > yaw + 0.05f, c.steers) << c.screen << ": the right stick";
      EXPECT_EQ(walker->MoveInput(), Vec2(0, 0)) << c.screen << ": still walking after";
    }
    return 0;
  });
  EXPECT_EQ(rc, 0);
}

// A window that only watches (a replay plays the game) takes none of the player's keys, clicks or
// fingers and leaves the screen's size to the game; F9 asks for the session's replay in either.
TEST(DesktopWindow, AWatchingWindowTakesNoInputAndF9AsksForTheReplay) {
  for (const bool watch : {true, false}) {
    Paused d;
    d.dialogue->SetActive(false);
    InputSystem::Of(d.world.engine())->SetScreenSize(800, 600);
    int kept = 0;
    desktop::WindowOptions options = SmallWindowOptions();
    options.watch = watch;
    options.keepReplay = [&kept] { ++kept; };
    const int rc = desktop::WithWindow(d.world.runtime, options, stderr, [&](desktop::Window& w) {
      const Vec2 lookArea{560, 300};
      w.PushFinger(FingerAction::kDown, 1, lookArea);
      w.PushFinger(FingerAction::kMotion, 1, lookArea + Vec2{60, 0});
      w.PushFinger(FingerAction::kUp, 1, lookArea + Vec2{60, 0});
      w.PushKey(Key::kE, true);
      w.PushKey(Key::kE, false);
      w.PushKey(Key::kF9, true);
      w.PushKey(Key::kF9, false);
      if (watch) {
        w.Show();
        d.world.Frames(2);
        w.Show();
      } else {
        w.Step(false);
        w.Step(false);
      }
      return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(kept, 1) << "watch " << watch;
    EXPECT_EQ(d.actions, watch ? 0 : 1);
    EXPECT_EQ(d.Yaw() > 0.1f, !watch) << d.Yaw();
    EXPECT_EQ(InputSystem::Of(d.world.engine())->ScreenWidth(), watch ? 800 : 640);
  }
}

// A menu of three buttons in a column over a player, for the pad.
struct PadMenu {
  TestWorld world{SmallWindow()};
  std::vector<std::string> pressed;
  SceneObject* player = nullptr;
  PadMenu() {
    world.Start("Ui", [this](Scene& s) {
      player = &s.CreateObject("Player");
      player->AddComponent<RigidbodyFirstPersonController>().camera = &player->CreateChild("Eye");
      SceneObject& canvas = s.CreateObject("Canvas");
      canvas.AddComponent<UiRect>().size = {1920, 1080};
      AddJoystick(canvas);  // the player's screen: the pad walks where a thumb could
      for (int i = 0; i < 3; ++i) {
        const std::string name = "Item" + std::to_string(i);
        SceneObject& b = canvas.CreateChild(name);
        auto& r = b.AddComponent<UiRect>();
        r.anchor = {0.2f, 0.5f};
        r.offset = {0, 200.0f - 200.0f * static_cast<float>(i)};
        r.size = {300, 120};
        b.AddComponent<Image>().sprite = "button";
        b.AddComponent<Button>().onClick.push_back([this, name] { pressed.push_back(name); });
      }
    });
  }
};

TEST(DesktopWindow, AVirtualPadWalksLooksMovesTheFocusPressesAndRumbles) {
  PadMenu d;
  const int rc = WithPad(d.world, [&](desktop::Window& w) {
    const auto tap = [&](desktop::PadButton b) {
      w.SetPadButton(b, true);
      w.Step(false);
      w.SetPadButton(b, false);
      w.Step(false);
    };
    w.Step(false);  // the pad arrives
    // The d-pad shows the focus on the top button and moves it; A presses the focused one.
    EXPECT_FALSE(w.PadFocus());
    tap(desktop::PadButton::kDown);
    EXPECT_EQ(w.PadFocus(), "Item0");
    tap(desktop::PadButton::kDown);
    tap(desktop::PadButton::kDown);
    tap(desktop::PadButton::kDown);  // past the last: it stays
    EXPECT_EQ(w.PadFocus(), "Item2");
    tap(desktop::PadButton::kUp);
    tap(desktop::PadButton::kA);
    EXPECT_EQ(d.pressed, std::vector<std::string>{"Item1"});

    // A resting stick inside the dead zone does nothing; tilted, it walks and turns.
    auto* walker = d.player->GetComponent<RigidbodyFirstPersonController>();
    w.SetPadStick(false, {0.1f, 0.1f});
    w.SetPadStick(true, {0.12f, 0});
    w.Step(false);
    w.Step(false);
    EXPECT_EQ(walker->MoveInput(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(d.player->Forward().x, 0);
    w.SetPadStick(false, {0, 1});
    w.SetPadStick(true, {1, 0});
    w.Step(false);
    w.Step(false);
    EXPECT_NEAR(walker->MoveInput().y, 1, 1e-3f);
    EXPECT_GT(d.player->Forward().x, 0.1f);
    w.SetPadStick(false, {});
    w.SetPadStick(true, {});

    // The game's rumble reaches the pad.
    d.world.engine().input->Rumble(1, 0.3f);
    w.Step(false);
    w.Step(false);
    EXPECT_EQ(w.PadRumbles(), 1);

    // Pulled out with its stick tilted, it walks no more; plugged in again, it plays on.
    w.SetPadStick(false, {0, 1});
    w.Step(false);
    w.UnplugVirtualPad();
    w.Step(false);
    w.Step(false);
    EXPECT_EQ(walker->MoveInput(), Vec2(0, 0));
    std::string why;
    EXPECT_TRUE(w.PlugVirtualPad(why)) << why;
    w.SetPadStick(false, {0, 1});
    w.Step(false);
    w.Step(false);
    EXPECT_NEAR(walker->MoveInput().y, 1, 1e-3f);
    return 0;
  });
  EXPECT_EQ(rc, 0);
}

// The brightest of the pixels (0..255, the mean of red, green and blue) in a box of `half` pixels
// each way round `at` (rows from the top).
float Brightest(const desktop::Picture& p, Vec2 at, Vec2 half) {
  float most = 0;
  for (int y = static_cast<int>(at.y - half.y); y <= static_cast<int>(at.y + half.y); ++y)
    for (int x = static_cast<int>(at.x - half.x); x <= static_cast<int>(at.x + half.x); ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 4;
      most = std::max(most, (p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2]) / 3.0f);
    }
  return most;
}

// A camera before a glowing wall of `wall`'s colour, and a canvas of a white word `text` at `x`
// left of the middle, a picture of `sprite` over the whole screen (its Image into `sheet`) and the
// same word at `x` right of the middle, over it.
void WordsRoundASheet(TestWorld& world, const char* sprite, const char* text, float x,
                      const Color& wall, Image*& sheet) {
  world.Start("Sheet", [&, sprite, text, x, wall](Scene& s) {
    s.CreateObject("Eye").AddComponent<Camera>();
    SceneObject& back = s.CreateObject("Wall");
    back.SetPosition({0, 0, 3});
    auto& glow = back.AddComponent<MeshRenderer>();
    glow.size = {20, 20, 0.1f};
    glow.color = wall;
    glow.emissive = true;
    SceneObject& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<UiRect>().size = {1920, 1080};
    const auto Word = [&](const char* name, float at) {
      SceneObject& o = canvas.CreateChild(name);
      auto& r = o.AddComponent<UiRect>();
      r.offset = {at, 0};
      r.size = {600, 300};
      auto& l = o.AddComponent<TextLabel>();
      l.text = text;
      l.fontSize = 200;
      l.color = {1, 1, 1, 1};
    };
    Word("Under", -x);
    SceneObject& over = canvas.CreateChild("Sheet");
    over.AddComponent<UiRect>().size = {1920, 1080};
    sheet = &over.AddComponent<Image>();
    sheet->sprite = sprite;
    Word("Over", x);
  });
}

// The house at `house`, the word under the sheet and the word over it in a picture of the
// 640 × 360 window (the canvas is a third of it), each the brightest of its box.
std::array<float, 3> HouseAndWords(const desktop::Picture& p, Vec2 house, float x, Vec2 word) {
  return {Brightest(p, house, {2, 2}), Brightest(p, {320 - x / 3, 180}, word),
          Brightest(p, {320 + x / 3, 180}, word)};
}

// A sheet over the whole screen (the level's fader on its way to black) darkens the house and
// every word drawn before it as a sheet drawn over them would, and leaves what is drawn after it
// as it is; opaque, it leaves only what is drawn after it.
TEST(DesktopWindow, ASheetOverTheScreenDarkensOnlyWhatIsUnderIt) {
  TestWorld world{SmallWindow()};
  Image* sheet = nullptr;
  WordsRoundASheet(world, "black", "MMM", 500, {0.8f, 0.6f, 0.4f, 1}, sheet);
  const int rc =
      desktop::WithWindow(world.runtime, SmallWindowOptions(), stderr, [&](desktop::Window& w) {
        const auto Shot = [&](float alpha) {
          sheet->color = {0, 0, 0, alpha};
          w.Step(false);
          return HouseAndWords(w.Grab(), {320, 40}, 500, {90, 40});
        };
        const auto clear = Shot(0), veiled = Shot(0.5f), covered = Shot(1);
        EXPECT_GT(clear[0], 100);
        EXPECT_GT(clear[1], 200);
        EXPECT_GT(clear[2], 200);
        EXPECT_NEAR(veiled[0], clear[0] / 2, 3) << "the house under the sheet";
        EXPECT_NEAR(veiled[1], clear[1] / 2, 3) << "the word under the sheet";
        EXPECT_NEAR(veiled[2], clear[2], 3) << "the word over the sheet";
        EXPECT_LT(covered[0], 3) << "the house under the opaque sheet";
        EXPECT_LT(covered[1], 3) << "the word under the opaque sheet";
        EXPECT_NEAR(covered[2], clear[2], 3) << "the word over the opaque sheet";
        return 0;
      });
  EXPECT_EQ(rc, 0);
}

// The blood of a catch over the whole screen reddens the house and what is drawn before it (the
// controls at the screen's edge) as if it were drawn over them, and not what is drawn after it.
TEST(DesktopWindow, TheBloodOverTheScreenReddensOnlyWhatIsUnderIt) {
  TestWorld world{SmallWindow()};
  Image* blood = nullptr;
  WordsRoundASheet(world, "blood", "M", 800, {0.2f, 0.6f, 0.9f, 1}, blood);
  const int rc =
      desktop::WithWindow(world.runtime, SmallWindowOptions(), stderr, [&](desktop::Window& w) {
        // The house at the top edge, the two letters at the left and right edges.
        const auto Shot = [&](bool on) {
          blood->SetEnabled(on);
          w.Step(false);
          return HouseAndWords(w.Grab(), {320, 4}, 800, {40, 40});
        };
        const auto clear = Shot(false), bloody = Shot(true);
        EXPECT_GT(clear[1], 200);
        EXPECT_LT(bloody[0], clear[0] * 0.6f) << "the house under the blood";
        EXPECT_LT(bloody[1], clear[1] * 0.9f) << "the letter under the blood";
        EXPECT_NEAR(bloody[2], clear[2], 3) << "the letter over the blood";
        return 0;
      });
  EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace lh::test
