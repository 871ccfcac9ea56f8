// The window's input with a real SDL window (run on a virtual display): events pushed into SDL's
// queue reach the game as a person's would, and a full-screen ad takes every one of them while it
// shows, letting go of the fingers that were down when it opened.

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/ads/ad_networks.h"
#include "engine/desktop/desktop.h"
#include "engine/input/input_system.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

using desktop::FingerAction;
using desktop::Key;

// A canvas with one dialogue answer in the middle (Enter presses it), counting its presses.
struct Dialogue {
  TestWorld world{[] {
    RuntimeConfig c;
    c.headless = false;
    c.screenWidth = 640;
    c.screenHeight = 360;
    return c;
  }()};
  int presses = 0;
  Dialogue() {
    world.Start("Ui", [this](Scene& s) {
      SceneObject& canvas = s.CreateObject("Canvas");
      canvas.AddComponent<UiRect>().size = {1920, 1080};
      SceneObject& ok = canvas.CreateChild("ObjectiveOKButton");
      ok.AddComponent<UiRect>().size = {400, 200};
      ok.AddComponent<Image>().sprite = "button";
      ok.AddComponent<Button>().onClick.push_back([this] { ++presses; });
    });
  }
};

TEST(DesktopWindow, AnAdTakesEveryTouchClickAndKeyWhileItShows) {
  Dialogue d;
  desktop::WindowOptions options;
  options.width = 640;
  options.height = 360;
  options.sound = false;
  const int rc = desktop::WithWindow(d.world.runtime, options, stderr, [&](desktop::Window& w) {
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
    const Vec2 stick{static_cast<float>(w.Width()) * 0.2f, static_cast<float>(w.Height()) * 0.3f};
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

}  // namespace
}  // namespace lh::test
