// Buttons (pressed only when shown, enabled and interactable; handlers in order), touches over
// frames, the cursor, and the screen the camera draws to.

#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine/ui/ui_actions.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

// Drives input from the outside and reads it back as a component would: presses go through Button
// or PressButton, and touches go through InputSystem and come back through Input. Touch calls made
// between frames show up only once a frame has run, so a test must step the world before it looks
// for them. Each case or touch test builds a new TestWorld, so handlers and log lines do not carry
// over. Where the log is compared, it is compared whole, so one extra message fails the test.
TEST(Button, PressRunsItsHandlersOnlyWhenShownEnabledAndInteractable) {
  struct Case {
    const char* what;
    bool panelActive, buttonActive, enabled, interactable;
    const char* refusal;  // logged by PressButton; null when the press goes through
  };
  const Case cases[] = {
      {"usable", true, true, true, true, nullptr},
      {"hidden panel", false, true, true, true, "its object is inactive"},
      {"hidden button", true, false, true, true, "its object is inactive"},
      {"disabled", true, true, false, true, "the button is disabled"},
      {"not interactable", true, true, true, false, "the button is not interactable"},
  };
  for (const Case& c : cases) {
    TestWorld w;
    std::vector<std::string> ran;
    Button* button = nullptr;
    w.Start("GamePlay", [&](Scene& s) {
      auto& panel = s.CreateObject("Canvas").CreateChild("PauseDialogue");
      auto& resume = panel.CreateChild("Resume");
      button = &resume.AddComponent<Button>();
      button->onClick = {[&] { ran.push_back("time scale"); }, [&] { ran.push_back("hide"); }};
      // Hiding only the parent must refuse the press just as hiding the button does, so the
      // activity check has to take the parents into account.
      panel.SetActive(c.panelActive);
      resume.SetActive(c.buttonActive);
      button->SetEnabled(c.enabled);
      button->interactable = c.interactable;
    });
    // The expected result comes from the refusal text, so a new case needs only its flags and its
    // message.
    const bool usable = c.refusal == nullptr;
    EXPECT_EQ(button->Press(), usable) << c.what;
    EXPECT_EQ(PressButton(w.scene(), "Canvas/PauseDialogue/Resume", w.log()), usable) << c.what;
    // The button is pressed twice, directly and then by path, so a usable one runs its two
    // handlers twice, in the order they were added.
    const std::vector<std::string> expected =
        usable ? std::vector<std::string>{"time scale", "hide", "time scale", "hide"}
               : std::vector<std::string>{};
    EXPECT_EQ(ran, expected) << c.what;
    // Two refused presses leave one line: Press only returns false, while PressButton also logs
    // the path and the reason.
    const std::vector<std::string> lines =
        usable ? std::vector<std::string>{}
               : std::vector<std::string>{
                     std::string("Button \"Canvas/PauseDialogue/Resume\" was not pressed: ") +
                     c.refusal};
    EXPECT_EQ(w.log().Lines(), lines) << c.what;
  }
}

TEST(Button, PressButtonReportsMissingObjectsAndButtons) {
  TestWorld w;
  // The label exists but carries no Button, which separates a path that finds nothing from an
  // object that cannot be pressed.
  w.Start("GamePlay", [](Scene& s) { s.CreateObject("Canvas").CreateChild("Label"); });
  EXPECT_FALSE(PressButton(w.scene(), "Canvas/Pause", w.log()));
  EXPECT_FALSE(PressButton(w.scene(), "Canvas/Label", w.log()));
  EXPECT_EQ(w.log().Lines(),
            (std::vector<std::string>{
                "Button \"Canvas/Pause\" was not pressed: no such object in "
                "scene \"GamePlay\"",
                "Button \"Canvas/Label\" was not pressed: the object has no button",
            }));
}

struct TouchWorld {
  TouchWorld() {
    w.Start("Touch", [](Scene&) {});
  }
  InputSystem& input() { return *InputSystem::Of(w.engine()); }
  // The touches as a component sees them in the next frame.
  std::vector<Touch> NextFrame() {
    // The frame has to run before the read, because it turns the waiting calls into phases and
    // deltas.
    w.Frames(1);
    std::vector<Touch> out;
    const Input& in = *w.engine().input;
    for (int i = 0; i < in.TouchCount(); ++i) out.push_back(in.GetTouch(i));
    return out;
  }
  TestWorld w;
};

TEST(Touch, PhasesAdvanceFrameByFrame) {
  TouchWorld tw;
  tw.input().BeginTouch(0, {100, 200});
  EXPECT_EQ(tw.w.engine().input->TouchCount(), 0);  // not before the next frame

  auto t = tw.NextFrame();
  // The size is asserted, not just expected, because the lines below index into the vector.
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::kBegan);
  EXPECT_EQ(t[0].position, Vec2(100, 200));
  EXPECT_EQ(t[0].deltaPosition, Vec2(0, 0));

  tw.input().MoveTouch(0, {110, 190});
  tw.input().MoveTouch(0, {130, 180});  // two moves between frames: one delta
  tw.input().BeginTouch(7, {900, 500});
  t = tw.NextFrame();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].phase, TouchPhase::kMoved);
  EXPECT_EQ(t[0].position, Vec2(130, 180));
  // The delta runs from the position of the last frame, not of the last call: 130 - 100 = 30 and
  // 180 - 200 = -20.
  EXPECT_EQ(t[0].deltaPosition, Vec2(30, -20));
  // The index is not the finger id: finger 7 sits at index 1 because finger 0 was already down.
  EXPECT_EQ(t[1].fingerId, 7);
  EXPECT_EQ(t[1].phase, TouchPhase::kBegan);

  tw.input().MoveTouch(7, {900, 500});  // no movement
  t = tw.NextFrame();
  // Finger 0 got no call and finger 7 got a move to where it already was; both count as
  // stationary.
  EXPECT_EQ(t[0].phase, TouchPhase::kStationary);
  EXPECT_EQ(t[0].deltaPosition, Vec2(0, 0));
  EXPECT_EQ(t[1].phase, TouchPhase::kStationary);

  tw.input().MoveTouch(0, {140, 180});
  tw.input().EndTouch(0);
  tw.input().CancelTouch(7);
  t = tw.NextFrame();
  ASSERT_EQ(t.size(), 2u);
  // The end takes the phase from the move made in the same frame, but the delta keeps that move:
  // 140 - 130 = 10.
  EXPECT_EQ(t[0].phase, TouchPhase::kEnded);
  EXPECT_EQ(t[0].deltaPosition, Vec2(10, 0));
  EXPECT_EQ(t[1].phase, TouchPhase::kCanceled);

  // Ended and cancelled touches are reported for one frame and are then gone.
  EXPECT_TRUE(tw.NextFrame().empty());
  EXPECT_TRUE(tw.w.log().Lines().empty());
}

TEST(Touch, QuickTapsAndBadFingersAreHandled) {
  TouchWorld tw;
  tw.input().BeginTouch(3, {5, 5});
  tw.input().EndTouch(3);  // down and up before a frame: still seen down once
  auto t = tw.NextFrame();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::kBegan);
  t = tw.NextFrame();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::kEnded);
  EXPECT_TRUE(tw.NextFrame().empty());

  tw.input().MoveTouch(9, {1, 1});
  tw.input().BeginTouch(4, {1, 1});
  // A finger counts as down from the call, not from the next frame, so this second touch is
  // refused and the position stays (1, 1).
  tw.input().BeginTouch(4, {2, 2});
  t = tw.NextFrame();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].position, Vec2(1, 1));
  // The argument is an index, not a finger id. A blank touch has id 0, just like a real finger 0,
  // so only the log line tells them apart.
  EXPECT_EQ(tw.w.engine().input->GetTouch(5).fingerId, 0);  // out of range: a blank touch
  EXPECT_EQ(tw.w.log().Lines(), (std::vector<std::string>{
                                    "Touch input: finger 9 is not down; the move is ignored",
                                    "Touch input: finger 4 is already down; the new touch is "
                                    "ignored",
                                    "Touch input: there is no touch 5 (1 down)",
                                }));
}

TEST(Touch, AFingerDownAgainAsItLiftsIsKeptWithItsMoves) {
  // A quick second swipe: the finger lifts and lands again before the next frame, once after a
  // frame of moving and once as a tap that began in the same frame.
  for (const bool tap : {false, true}) {
    TouchWorld tw;
    tw.input().BeginTouch(0, {10, 10});
    if (!tap) {
      // This frame uses up the first began phase, which is why the swipe list below starts with
      // the end.
      tw.NextFrame();
      tw.input().MoveTouch(0, {20, 10});
    }
    tw.input().EndTouch(0);
    // The lift has not been reported yet, but this touch must wait behind it and not be refused as
    // already down.
    tw.input().BeginTouch(0, {300, 40});
    tw.input().MoveTouch(0, {320, 40});
    std::vector<TouchPhase> phases;
    std::vector<Vec2> positions;
    for (int frame = 0; frame < 4; ++frame)
      for (const Touch& t : tw.NextFrame()) {
        phases.push_back(t.phase);
        positions.push_back(t.position);
      }
    // Four frames give one touch each. The tap needs a frame of its own to be seen down before it
    // ends, which pushes the second touch back by one frame. The move from 300 to 320 gives no
    // moved phase, yet the last position must include it.
    const std::vector<TouchPhase> expected =
        tap ? std::vector<TouchPhase>{TouchPhase::kBegan, TouchPhase::kEnded, TouchPhase::kBegan,
                                      TouchPhase::kStationary}
            : std::vector<TouchPhase>{TouchPhase::kEnded, TouchPhase::kBegan,
                                      TouchPhase::kStationary, TouchPhase::kStationary};
    EXPECT_EQ(phases, expected) << (tap ? "tap" : "swipe");
    EXPECT_EQ(positions.back(), Vec2(320, 40)) << (tap ? "tap" : "swipe");
    EXPECT_TRUE(tw.w.log().Lines().empty()) << (tap ? "tap" : "swipe");
  }
}

TEST(Screen, CursorStateAndCameraWidthOverHeight) {
  struct Case {
    int width, height;
    float ratio;
  };
  // Wide, tall and square, about 1.78, 0.46 and 1. Whole-number division would give 1, 0 and 1, so
  // the first two cases would expose it.
  const Case cases[] = {{1920, 1080, 16.0f / 9.0f}, {1080, 2340, 1080.0f / 2340.0f}, {800, 800, 1}};
  for (const Case& c : cases) {
    RuntimeConfig config;
    config.screenWidth = c.width;
    config.screenHeight = c.height;
    TestWorld w(config);
    Camera* camera = nullptr;
    w.Start("GamePlay", [&](Scene& s) { camera = &s.CreateObject("Eye").AddComponent<Camera>(); });
    EXPECT_EQ(w.engine().input->ScreenWidth(), c.width);
    EXPECT_EQ(w.engine().input->ScreenHeight(), c.height);
    EXPECT_FLOAT_EQ(camera->Aspect(), c.ratio);
  }

  // A world with the default config and no scene started: the cursor state belongs to the engine's
  // input, and its defaults are read before anything changes them.
  TestWorld w;
  Input& input = *w.engine().input;
  EXPECT_EQ(input.CursorLockState(), CursorLock::kNone);
  EXPECT_TRUE(input.CursorVisible());
  input.SetCursorLockState(CursorLock::kLocked);
  input.SetCursorVisible(false);
  EXPECT_EQ(input.CursorLockState(), CursorLock::kLocked);
  EXPECT_FALSE(input.CursorVisible());
}

}  // namespace
}  // namespace lh::test
