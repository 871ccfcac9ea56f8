// The desktop front end's parts that need no display: where the UI lands on phone-shaped
// screens and which button a finger hits, how loud and where a sound is heard, the PNG files.

#include <gtest/gtest.h>

#include "engine/desktop/png_file.h"
#include "engine/desktop/touch_controls.h"
#include "engine/desktop/ui_layout.h"
#include "platform/animation.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

using desktop::UiLayout;

// A canvas with a full-screen panel holding a button at the bottom right and a centred dialogue
// that may cover it.
struct Canvas {
  TestWorld world;
  Button* corner = nullptr;
  Button* ok = nullptr;
  SceneObject* dialogue = nullptr;
  Canvas() {
    world.Start("Ui", [this](Scene& s) { Build(s); });
  }
  void Build(Scene& s) {
    SceneObject& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<UiRect>().size = {1920, 1080};
    SceneObject& panel = canvas.CreateChild("Panel");
    panel.AddComponent<UiRect>().size = {1920, 1080};
    SceneObject& c = panel.CreateChild("Corner");
    auto& cr = c.AddComponent<UiRect>();
    cr.anchor = {1, 0};
    cr.offset = {-200, 200};
    cr.size = {200, 200};
    c.AddComponent<Image>().sprite = "button";
    corner = &c.AddComponent<Button>();
    SceneObject& stick = panel.CreateChild("Stick");
    auto& sr = stick.AddComponent<UiRect>();
    sr.anchor = {0, 0};
    sr.offset = {260, 260};
    sr.size = {360, 360};
    stick.AddComponent<Image>().sprite = "joystick";
    dialogue = &canvas.CreateChild("Dialogue");
    auto& dr = dialogue->AddComponent<UiRect>();
    dr.size = {1100, 700};
    dialogue->AddComponent<Image>().sprite = "panel";
    SceneObject& o = dialogue->CreateChild("OK");
    auto& orr = o.AddComponent<UiRect>();
    orr.offset = {0, -200};
    orr.size = {360, 110};
    o.AddComponent<Image>().sprite = "button";
    ok = &o.AddComponent<Button>();
  }
};

TEST(DesktopUi, LaysOutLandscapeAndPortraitScreens) {
  Canvas c;
  struct Case {
    int w, h;
    float scale;
    desktop::ScreenRect corner, panel;
  };
  const Case cases[] = {
      {1920, 1080, 1, {1620, 100, 200, 200}, {0, 0, 1920, 1080}},
      {1280,
       720,
       2.0f / 3,
       {1280 - 200 * 2.0f / 3 * 1.5f, 200 * 2.0f / 3 * 0.5f, 400.0f / 3, 400.0f / 3},
       {0, 0, 1280, 720}},
      // A portrait phone: the widest centred panel (1540) fits across, the canvas is tall,
      // full-screen panels stretch.
      {720,
       1280,
       720.0f / 1540,
       {720 - 300 * 720.0f / 1540, 100 * 720.0f / 1540, 200 * 720.0f / 1540, 200 * 720.0f / 1540},
       {0, 0, 720, 1280}},
  };
  for (const Case& k : cases) {
    UiLayout ui;
    ui.Build(c.world.scene(), k.w, k.h);
    EXPECT_FLOAT_EQ(ui.Scale(), k.scale) << k.w << "x" << k.h;
    const auto* corner = ui.Find("Corner");
    const auto* panel = ui.Find("Panel");
    ASSERT_TRUE(corner && panel);
    EXPECT_NEAR(corner->rect.x, k.corner.x, 0.01) << k.w << "x" << k.h;
    EXPECT_NEAR(corner->rect.y, k.corner.y, 0.01) << k.w << "x" << k.h;
    EXPECT_NEAR(corner->rect.w, k.corner.w, 0.01) << k.w << "x" << k.h;
    EXPECT_NEAR(panel->rect.w, k.panel.w, 0.01) << k.w << "x" << k.h;
    EXPECT_NEAR(panel->rect.h, k.panel.h, 0.01) << k.w << "x" << k.h;
  }
}

TEST(DesktopUi, FingersHitTheTopmostButtonAndDialoguesCoverWhatIsUnder) {
  Canvas c;
  UiLayout ui;
  const Vec2 okAt{960, 540 - 200}, cornerAt{1720, 200}, onDialogue{960, 700}, outside{100, 900};
  ui.Build(c.world.scene(), 1920, 1080);
  EXPECT_EQ(ui.ButtonAt(okAt), c.ok);
  EXPECT_EQ(ui.ButtonAt(cornerAt), c.corner);
  EXPECT_EQ(ui.ButtonAt(onDialogue), nullptr) << "the dialogue's face is no button";
  EXPECT_EQ(ui.ButtonAt(outside), nullptr);
  // Grown over the corner, the dialogue takes the finger; a button that cannot be pressed takes
  // it too, and presses nothing.
  c.dialogue->GetComponent<UiRect>()->size = {1900, 1000};
  ui.Build(c.world.scene(), 1920, 1080);
  EXPECT_EQ(ui.ButtonAt(cornerAt), nullptr);
  c.ok->interactable = false;
  EXPECT_EQ(ui.ButtonAt(okAt), nullptr);
  // Hidden, the dialogue is not laid out at all.
  c.dialogue->SetActive(false);
  ui.Build(c.world.scene(), 1920, 1080);
  EXPECT_EQ(ui.Find("OK"), nullptr);
  EXPECT_EQ(ui.ButtonAt(cornerAt), c.corner);
}

// The layout keeps what it reads of each widget's components, and reads it again when one comes
// or goes.
TEST(DesktopUi, AWidgetAnswersAsItsComponentsChange) {
  Canvas c;
  UiLayout ui;
  const Vec2 cornerAt{1720, 200}, dialogueAt{960, 700};
  ui.Build(c.world.scene(), 1920, 1080);
  ASSERT_EQ(ui.ButtonAt(cornerAt), c.corner);
  ASSERT_EQ(ui.ButtonAt(dialogueAt), nullptr);
  Button& face = c.dialogue->AddComponent<Button>();
  ui.Build(c.world.scene(), 1920, 1080);
  EXPECT_EQ(ui.ButtonAt(dialogueAt), &face);
  c.corner->Object().RemoveComponent(*c.corner);
  c.world.Frames(1);
  ui.Build(c.world.scene(), 1920, 1080);
  EXPECT_EQ(ui.ButtonAt(cornerAt), nullptr);
}

// A layout made afresh for one look at the screen (as the checks after every frame make it)
// walks only where widgets are, and finds them wherever the tree takes them: under objects with
// no widget of their own, after the house holding them was hidden and shown, given to an object
// that had none.
TEST(DesktopUi, AFreshLayoutFindsTheWidgetsWhereverTheTreeTakesThem) {
  Canvas c;
  Scene& scene = c.world.scene();
  SceneObject& house = scene.CreateObject("House");
  SceneObject& shelf = house.CreateChild("Shelf");
  SceneObject& corner = c.corner->Object();
  SceneObject* panel = corner.Parent();
  const auto shown = [&](std::string_view name) {
    UiLayout ui;
    ui.Build(scene, 1920, 1080);
    return ui.Find(name) != nullptr;
  };
  ASSERT_TRUE(shown("Corner"));
  corner.SetParent(&shelf);
  EXPECT_TRUE(shown("Corner")) << "moved into the house";
  house.SetActive(false);
  EXPECT_FALSE(shown("Corner")) << "the house hidden";
  house.SetActive(true);
  EXPECT_TRUE(shown("Corner")) << "the house shown again";
  corner.SetParent(panel);
  EXPECT_TRUE(shown("Corner")) << "moved back";
  EXPECT_FALSE(shown("Shelf"));
  shelf.AddComponent<UiRect>();
  EXPECT_TRUE(shown("Shelf")) << "a widget given to the shelf";
}

// Two dialogues over the same spot and the controls beside them: the pause dialogue, and a
// notice that keeps the pause button live. The pause dialogue comes first among the canvas's
// children, so that the drawing order alone would put the notice over it.
struct Stack {
  TestWorld world;
  SceneObject* pause = nullptr;
  SceneObject* notice = nullptr;
  Stack() {
    world.Start("Ui", [this](Scene& s) {
      SceneObject& canvas = s.CreateObject("Canvas");
      canvas.AddComponent<UiRect>().size = {1920, 1080};
      Widget(canvas, "Use", {1720, 200}, "button");
      SceneObject& pauseButton = Widget(canvas, "PauseButton", {1830, 1000}, "button");
      Widget(canvas, "Stick", {260, 260}, "joystick");
      // A tip over the view, a line in a panel, that takes no press.
      SceneObject& tip = Widget(canvas, "Tip", {960, 540}, "panel");
      tip.AddComponent<Notice>();
      SceneObject& line = tip.CreateChild("TipLine");
      line.AddComponent<UiRect>().size = {800, 80};
      line.AddComponent<TextLabel>().text = "Hide in a wardrobe.";
      pause = &Dialogue(canvas, "PauseDialogue", "Resume");
      notice = &Dialogue(canvas, "Notice", "Continue");
      notice->GetComponent<Modal>()->keepLive.push_back(Ref<SceneObject>(&pauseButton));
    });
  }
  static SceneObject& Widget(SceneObject& parent, const char* name, Vec2 at, const char* sprite) {
    SceneObject& o = parent.CreateChild(name);
    auto& r = o.AddComponent<UiRect>();
    r.anchor = {0, 0};
    r.offset = at;
    r.size = {160, 160};
    o.AddComponent<Image>().sprite = sprite;
    if (std::string_view(sprite) == "button") o.AddComponent<Button>();
    return o;
  }
  static SceneObject& Dialogue(SceneObject& canvas, const char* name, const char* answer) {
    SceneObject& d = canvas.CreateChild(name);
    d.AddComponent<UiRect>().size = {1100, 700};
    d.AddComponent<Image>().sprite = "panel";
    d.AddComponent<Modal>();
    SceneObject& b = d.CreateChild(answer);
    auto& r = b.AddComponent<UiRect>();
    r.offset = {0, -200};
    r.size = {360, 110};
    b.AddComponent<Image>().sprite = "button";
    b.AddComponent<Button>();
    d.SetActive(false);
    return d;
  }
};

TEST(DesktopUi, DialoguesStackInTheOrderTheyOpenedAndOnlyTheTopOneShowsAndAnswers) {
  Stack k;
  UiLayout ui;
  const Vec2 answer{960, 340}, use{1720, 200}, pause{1830, 1000};
  struct Step {
    const char* what;
    SceneObject* dialogue;
    bool open;
    const char* top;  // the button a finger on the dialogues' answer presses
    bool useShown, pauseShown, stickShown;
  };
  const Step steps[] = {
      {"nothing open", nullptr, false, "none", true, true, true},
      {"the notice opens", k.notice, true, "Continue", false, true, false},
      {"the pause opens over it", k.pause, true, "Resume", false, false, false},
      {"the pause closes", k.pause, false, "Continue", false, true, false},
      {"the notice closes", k.notice, false, "none", true, true, true},
      {"the pause opens", k.pause, true, "Resume", false, false, false},
      {"the notice opens over it", k.notice, true, "Continue", false, true, false},
      {"the notice closes", k.notice, false, "Resume", false, false, false},
  };
  for (const Step& s : steps) {
    if (s.dialogue) s.dialogue->SetActive(s.open);
    ui.Build(k.world.scene(), 1920, 1080);
    Button* at = ui.ButtonAt(answer);
    EXPECT_EQ(at ? at->Object().Name() : "none", s.top) << s.what;
    EXPECT_EQ(ui.ButtonAt(use) != nullptr, s.useShown) << s.what;
    EXPECT_EQ(ui.Find("Use") != nullptr, s.useShown) << s.what;
    EXPECT_EQ(ui.ButtonAt(pause) != nullptr, s.pauseShown) << s.what;
    EXPECT_EQ(ui.Find("Stick") != nullptr, s.stickShown) << s.what;
    EXPECT_EQ(ui.SticksShown(), s.stickShown) << s.what;
    // The dialogue under the top one waits, not drawn; what shows is what a finger can reach.
    const int dialogues = (ui.Find("PauseDialogue") ? 1 : 0) + (ui.Find("Notice") ? 1 : 0);
    EXPECT_EQ(dialogues, s.top == std::string("none") ? 0 : 1) << s.what;
    // The tip waits under any dialogue, with its line.
    EXPECT_EQ(ui.Find("TipLine") != nullptr, s.top == std::string("none")) << s.what;
    std::vector<std::string> pressable;
    for (const desktop::UiItem* i : ui.Pressable()) pressable.push_back(i->object->Name());
    std::vector<std::string> shown;
    for (const desktop::UiItem& i : ui.Items())
      if (i.button) shown.push_back(i.object->Name());
    EXPECT_EQ(pressable, shown) << s.what;
  }
}

TEST(DesktopUi, AButtonThatDrawsNothingAndAStickUnderAPadNeitherShowNorAnswer) {
  Stack k;
  UiLayout ui;
  desktop::TouchControls t;
  const Vec2 use{1720, 200}, stick{300, 300};
  // The picture of Use switched off (as the opening hides its controls): no press, and the
  // finger goes on to what lies under it.
  SceneObject* useButton = k.world.scene().Find("Canvas/Use");
  useButton->GetComponent<Image>()->SetEnabled(false);
  ui.Build(k.world.scene(), 1920, 1080);
  EXPECT_EQ(ui.ButtonAt(use), nullptr);
  EXPECT_TRUE(ui.Pressable().size() == 1 && ui.Pressable()[0]->object->Name() == "PauseButton");
  // A pad plays: no joystick, and a finger on the left walks nowhere until the window lets the
  // touch controls back.
  ui.SetPadPlay(true);
  ui.Build(k.world.scene(), 1920, 1080);
  EXPECT_EQ(ui.Find("Stick"), nullptr);
  t.Down(1, stick, ui, 1920);
  t.Move(1, stick + Vec2{80, 0});
  EXPECT_EQ(t.Move(100), Vec2{});
  t.Up(1, ui);
  ui.SetPadPlay(false);
  ui.Build(k.world.scene(), 1920, 1080);
  t.Down(1, stick, ui, 1920);
  t.Move(1, stick + Vec2{80, 0});
  EXPECT_GT(t.Move(100).x, 0.5f);
}

// The level's black sheet stays over the whole screen and fades with its animation: faded out it
// is drawn see-through and must let fingers through to the buttons under it, dark it covers them.
TEST(DesktopUi, AFaderCoversTheButtonsOnlyWhileItIsDark) {
  TestWorld world;
  Button* button = nullptr;
  AnimationController* fade = nullptr;
  world.Start("Ui", [&](Scene& s) {
    SceneObject& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<UiRect>().size = {1920, 1080};
    SceneObject& b = canvas.CreateChild("Button");
    b.AddComponent<UiRect>().size = {200, 200};
    b.AddComponent<Image>().sprite = "button";
    button = &b.AddComponent<Button>();
    SceneObject& sheet = canvas.CreateChild("Sheet");
    sheet.AddComponent<UiRect>().size = {1920, 1080};
    sheet.AddComponent<Image>().sprite = "black";
    fade = &sheet.AddComponent<AnimationController>();
    fade->parameters = {{"dark", AnimationParameter::Kind::kBool, false}};
    fade->states = {{"Clear", 1, true, {}, {}}, {"Dark", 1, true, {}, {}}};
    fade->transitions = {{"Clear", "Dark", {{"dark", true}}, 0.5f, false, 1}};
  });
  world.Frames(2);
  UiLayout ui;
  const Vec2 centre{960, 540};
  ui.Build(world.scene(), 1920, 1080);
  EXPECT_EQ(ui.ButtonAt(centre), button) << "faded out";
  fade->SetBool("dark", true);
  world.Seconds(1);
  ASSERT_EQ(fade->CurrentState(), "Dark");
  ui.Build(world.scene(), 1920, 1080);
  EXPECT_EQ(ui.ButtonAt(centre), nullptr) << "dark";
}

TEST(DesktopTouch, ButtonsPressOnLiftTheLeftWalksTheRightLooks) {
  Canvas c;
  UiLayout ui;
  ui.Build(c.world.scene(), 1920, 1080);
  desktop::TouchControls t;
  const Vec2 ok{960, 340}, cornerAt{1720, 200};
  // Lifted over the button it landed on: a press; dragged off it first: none.
  t.Down(1, ok, ui, 1920);
  EXPECT_EQ(t.Up(1, ui), c.ok);
  t.Down(1, ok, ui, 1920);
  t.Move(1, {100, 900});
  EXPECT_EQ(t.Up(1, ui), nullptr);
  // Landed on one button and lifted over another: none.
  t.Down(2, ok, ui, 1920);
  t.Move(2, cornerAt);
  EXPECT_EQ(t.Up(2, ui), nullptr);
  // The left half is the joystick, centred where the finger landed, and clamped to its rim.
  struct Case {
    Vec2 to;
    Vec2 move;
  };
  const Case sticks[] = {{{300, 400}, {0, 0}},
                         {{350, 400}, {0.5f, 0}},
                         {{300, 300}, {0, -1}},
                         {{700, 400}, {1, 0}},
                         {{380, 460}, {0.8f, 0.6f}}};
  for (const Case& k : sticks) {
    t.Down(3, {300, 400}, ui, 1920);
    t.Move(3, k.to);
    const Vec2 m = t.Move(100);
    EXPECT_NEAR(m.x, k.move.x, 1e-4) << k.to.x << "," << k.to.y;
    EXPECT_NEAR(m.y, k.move.y, 1e-4) << k.to.x << "," << k.to.y;
    EXPECT_EQ(t.Up(3, ui), nullptr) << "the joystick presses nothing";
    EXPECT_EQ(t.Move(100), Vec2{}) << "lifted, the joystick lets go";
  }
  // The joystick's ring is drawn where the finger landed, or moved left of there so that it
  // never covers the middle of the view; on a wide screen and on a narrow portrait one.
  const struct {
    float landed, ring;
    int width;
    float drawn;
  } rings[] = {{300, 165, 1920, 300},
               {900, 165, 1920, 712.5f},
               {340, 62, 720, 267},
               {100, 62, 720, 100},
               {300, 200, 400, 200}};
  for (const auto& r : rings) {
    const Vec2 at = desktop::TouchControls::RingCentre({r.landed, 500}, r.ring, r.width);
    EXPECT_FLOAT_EQ(at.x, r.drawn) << r.landed << " on " << r.width;
    EXPECT_EQ(at.y, 500);
    if (r.ring * 3 < r.width / 2) {
      EXPECT_LE(at.x + r.ring, r.width / 2 - r.ring / 2);
    }
  }
  // The right half turns the view by the drag, used up when taken; the joystick stays still.
  t.Down(4, {1400, 600}, ui, 1920);
  t.Move(4, {1420, 590});
  t.Move(4, {1450, 600});
  EXPECT_EQ(t.TakeLook(), (Vec2{50, 0}));
  EXPECT_EQ(t.TakeLook(), Vec2{});
  EXPECT_EQ(t.Move(100), Vec2{});
  t.Clear();
  EXPECT_EQ(t.Up(4, ui), nullptr);
}

TEST(DesktopPng, RoundTripsAndRefusesWhatIsNoPicture) {
  TempDir dir;
  desktop::Picture p;
  p.width = 3;
  p.height = 2;
  p.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
            1,   2, 3, 255, 4, 5,   6, 255, 7, 8, 9,   255};
  std::string why;
  ASSERT_TRUE(desktop::WritePng(dir / "a.png", p, why)) << why;
  desktop::Picture back;
  ASSERT_TRUE(desktop::ReadPng(dir / "a.png", back, why)) << why;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, p.rgba);
  EXPECT_FALSE(desktop::ReadPng(dir / "missing.png", back, why));
  EXPECT_NE(why.find("missing.png"), std::string::npos) << why;
  desktop::Picture empty;
  EXPECT_FALSE(desktop::WritePng(dir / "b.png", empty, why));
  EXPECT_NE(why.find("no pixels"), std::string::npos) << why;
}

}  // namespace
}  // namespace lh::test
