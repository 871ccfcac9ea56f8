// Every screen the game shows, in every shape of screen it is played on (16:9, 4:3 and 19.5:9
// landscape, 9:16 and 9:19.5 portrait phones), laid out in a real window on a virtual display:
// every button and slider a finger can press lies inside the window, no two of them overlap or
// touch, none touches the edge of the dialogue it is on,
// every line of text lies inside the window and inside the box it is on, and a finger dragging a
// slider to the window's edge takes it to its end. Each screen is saved as a picture
// (LOCKHOUSE_SHAPES_OUT, by default the current folder).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/desktop/png_file.h"
#include "engine/desktop/ui_layout.h"
#include "tests/desktop/game_hands.h"

namespace lh::test {
namespace {

using desktop::ScreenRect;
using desktop::UiItem;
using desktop::UiLayout;

struct Shape {
  const char* name;
  int width, height;
};
constexpr Shape kShapes[] = {{"16x9", 1280, 720},
                             {"4x3", 1024, 768},
                             {"19.5x9", 1560, 720},
                             {"9x16", 720, 1280},
                             {"9x19.5", 720, 1560}};

std::filesystem::path OutFolder() {
  const char* out = std::getenv("LOCKHOUSE_SHAPES_OUT");
  return out && *out ? std::filesystem::path(out) : std::filesystem::current_path();
}

bool Inside(const ScreenRect& r, const ScreenRect& box, float slack = 1) {
  return r.x >= box.x - slack && r.y >= box.y - slack && r.x + r.w <= box.x + box.w + slack &&
         r.y + r.h <= box.y + box.h + slack;
}

// The least room between two things a finger can press, and between one and the edge of the
// dialogue it is on, in the reference screen's units (a finger's edge, so that a press meant for
// one never lands on its neighbour and nothing looks glued to its frame).
constexpr float kGap = 12;

// Whether `a` and `b` come closer than `gap` pixels to each other in both directions.
bool Crowd(const ScreenRect& a, const ScreenRect& b, float gap) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > -gap && h > -gap;
}

// What a finger can press on this screen: each button topmost at its centre, and each slider's
// track with its knob's reach past both ends.
struct Pressable {
  std::string name;
  ScreenRect rect;
  bool slider = false;
  const UiItem* panel = nullptr;  // the dialogue it is on, if that is smaller than the screen
};

const UiItem* PanelOf(const UiLayout& ui, const UiItem& item) {
  if (!item.dialogue) return nullptr;
  for (const UiItem& panel : ui.Items())
    if (panel.object == &item.dialogue->Object())
      return &panel != &item && panel.image && panel.image->sprite == "panel" ? &panel : nullptr;
  return nullptr;
}

std::vector<Pressable> Pressables(const UiLayout& ui) {
  std::vector<Pressable> out;
  for (const UiItem& item : ui.Items()) {
    if (item.button && ui.ButtonAt(item.rect.Centre()) == item.button)
      out.push_back({item.object->Name(), item.rect, false, PanelOf(ui, item)});
    if (item.slider && ui.SliderAt(item.rect.Centre()) == &item) {
      const float knob = item.rect.h * 0.65f;
      out.push_back({item.object->Name(),
                     {item.rect.x - knob, item.rect.y - knob * 0.3f, item.rect.w + 2 * knob,
                      item.rect.h + knob * 0.6f},
                     true,
                     PanelOf(ui, item)});
    }
  }
  return out;
}

// The box a label's text is on: the button or widget it is the caption of (its centre on it), or
// else the nearest panel or dialogue above it; null when it is on the bare screen.
const UiItem* BoxOf(const UiLayout& ui, const UiItem& label) {
  for (const SceneObject* o = label.object->Parent(); o; o = o->Parent())
    for (const UiItem& item : ui.Items())
      if (item.object == o && item.image &&
          (item.image->sprite == "panel" || item.rect.Contains(label.rect.Centre())))
        return &item;
  return nullptr;
}

// Where a label's text is drawn: its lines centred in its rectangle, shrunk to fit its width.
ScreenRect TextExtent(const desktop::Window& w, const UiLayout& ui, const UiItem& label) {
  const float px = label.label->fontSize * ui.Scale();
  float widest = 0;
  int lines = 0;
  std::size_t start = 0;
  const std::string& text = label.label->text;
  for (std::size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == '\n') {
      widest = std::max(widest, w.TextWidth(text.substr(start, i - start), px));
      ++lines;
      start = i + 1;
    }
  const float shrink = widest > label.rect.w * 0.96f ? label.rect.w * 0.96f / widest : 1;
  const float width = widest * shrink, height = px * 1.2f * static_cast<float>(lines) * shrink;
  const Vec2 c = label.rect.Centre();
  return {c.x - width / 2, c.y - height / 2, width, height};
}

// The notices and the captions' band keep out of each other's way, and the captions out of the
// view's: above its middle, over nothing else on the screen (a notice, a line of text, a
// control), and not shown at all under a dialogue.
void NoticesCoverNothing(const UiLayout& ui, const ScreenRect& window) {
  // Nor do the notices cover one another.
  for (const UiItem& a : ui.Items()) {
    for (const UiItem& b : ui.Items()) {
      if (&a < &b && a.notice && b.notice && a.image && b.image && a.rect.w < window.w - 1 &&
          b.rect.w < window.w - 1) {
        EXPECT_FALSE(Crowd(a.rect, b.rect, 0)) << a.object->Name() << " over " << b.object->Name();
      }
    }
  }
  const UiItem* captions = ui.Find("captions");
  if (!captions) return;
  EXPECT_FALSE(ui.DialogueUp()) << "captions under " << ui.TopDialogue()->Object().Name();
  EXPECT_GE(captions->rect.y, window.h * 0.6f) << "captions low in the view";
  for (const UiItem& item : ui.Items()) {
    const bool full = item.rect.w >= window.w - 1 && item.rect.h >= window.h - 1;
    const bool shows =
        (item.image && item.image->color.a > 0.004f) || (item.label && !item.label->text.empty());
    if (&item == captions || full || !shows) continue;
    EXPECT_FALSE(Crowd(captions->rect, item.rect, 0)) << "captions over " << item.object->Name();
  }
}

// Checks the screen shown now, and saves its picture as `shape`-`screen`.png.
void CheckScreen(Game& g, desktop::Window& w, const Shape& shape, const std::string& screen) {
  SCOPED_TRACE(std::string(shape.name) + " " + screen);
  UiLayout ui;
  ui.Build(*g.runtime.ActiveScene(), w.Width(), w.Height());
  const ScreenRect window{0, 0, static_cast<float>(w.Width()), static_cast<float>(w.Height())};
  const std::vector<Pressable> pressables = Pressables(ui);
  EXPECT_FALSE(pressables.empty()) << "nothing to press";
  const float gap = kGap * ui.Scale();
  for (std::size_t i = 0; i < pressables.size(); ++i) {
    const Pressable& p = pressables[i];
    EXPECT_TRUE(Inside(p.rect, window)) << p.name << " runs off the window";
    if (p.panel) {
      const ScreenRect& f = p.panel->rect;
      EXPECT_TRUE(Inside(p.rect, {f.x + gap, f.y + gap, f.w - 2 * gap, f.h - 2 * gap}, 0))
          << p.name << " touches the edge of " << p.panel->object->Name();
    }
    for (std::size_t j = i + 1; j < pressables.size(); ++j)
      EXPECT_FALSE(Crowd(p.rect, pressables[j].rect, gap))
          << p.name << " overlaps or touches " << pressables[j].name;
  }
  for (const UiItem& item : ui.Items()) {
    if (!item.label || item.label->text.empty()) continue;
    const ScreenRect text = TextExtent(w, ui, item);
    EXPECT_TRUE(Inside(text, window)) << item.object->Name() << "'s text runs off the window";
    if (const UiItem* box = BoxOf(ui, item)) {
      EXPECT_TRUE(Inside(text, box->rect, 2))
          << item.object->Name() << "'s text runs out of " << box->object->Name();
    }
  }
  NoticesCoverNothing(ui, window);
  std::string why;
  const std::filesystem::path file =
      OutFolder() / (std::string(shape.name) + "-" + screen + ".png");
  EXPECT_TRUE(desktop::WritePng(file, w.Grab(), why)) << why;
}

// Drags each slider of the screen to the window's edge beyond each of its ends (as far as a
// finger on the screen can go): it reaches 0 and 1.
void SlidersReachTheirEnds(Game& g, desktop::Window& w, const Shape& shape) {
  UiLayout ui;
  ui.Build(*g.runtime.ActiveScene(), w.Width(), w.Height());
  for (const UiItem& item : ui.Items()) {
    if (!item.slider || ui.SliderAt(item.rect.Centre()) != &item) continue;
    const std::string name = item.object->Name();
    for (const float end : {0.0f, 1.0f}) {
      const float x =
          end == 0 ? std::max(0.0f, item.rect.x - 40)
                   : std::min(static_cast<float>(w.Width() - 1), item.rect.x + item.rect.w + 40);
      const Vec2 from = item.rect.Centre(), to{x, from.y};
      w.PushFinger(FingerAction::kDown, 5, from);
      w.PushFinger(FingerAction::kMotion, 5, to);
      w.PushFinger(FingerAction::kUp, 5, to);
      w.Step(false);
      EXPECT_EQ(item.slider->value, end) << shape.name << ": " << name << " dragged to the edge";
    }
  }
}

// A click on a button, what shows after it, and the name of the screen it opens to check (none:
// it only goes back); a settings screen has its sliders dragged to their ends too.
struct Move {
  const char* click;
  const char* shows;
  const char* screen;
};

void PlayMoves(Game& g, desktop::Window& w, const Shape& shape, std::initializer_list<Move> moves) {
  Hands h{w, g.runtime};
  for (const Move& m : moves) {
    h.Click(m.click);
    ASSERT_TRUE(h.WaitFor(m.shows)) << m.shows << " after " << m.click;
    if (!m.screen) continue;
    CheckScreen(g, w, shape, m.screen);
    if (std::string_view(m.screen).ends_with("settings")) SlidersReachTheirEnds(g, w, shape);
  }
}

void PlayEveryScreen(Game& g, desktop::Window& w, const Shape& shape) {
  Hands h{w, g.runtime};
  ASSERT_TRUE(h.WaitFor("PlayButton"));
  CheckScreen(g, w, shape, "menu");
  PlayMoves(g, w, shape,
            {{"SettingsButton", "SettingsBackButton", "settings"},
             {"SettingsBackButton", "PlayButton", nullptr},
             {"PlayButton", "EnemyModeButton", "modes"},
             {"EnemyModeButton", "LevelButton0", "levels"},
             {"LevelButton0", "ObjectiveOKButton", "objective"}});
  if (::testing::Test::HasFatalFailure()) return;
  h.Key(Key::kEnter, "ObjectiveOKButton");
  for (int i = 0; i < 1800 && !OpeningOver(g); ++i) w.Step(false);
  ASSERT_TRUE(OpeningOver(g)) << "the opening never ended";
  // The controls with every action button up: a book in view to take, then one carried and a
  // door ahead.
  g.Run("teleport SecretBook");
  w.Step(false);
  w.Step(false);
  CheckScreen(g, w, shape, "controls");
  {
    // The joystick's mark at rest keeps to the corner, off the low part of the view where a lock
    // or an item shows when looked at.
    UiLayout ui;
    ui.Build(*g.runtime.ActiveScene(), w.Width(), w.Height());
    const UiItem* mark = ui.Find("MoveControl");
    ASSERT_NE(mark, nullptr) << "no joystick at rest";
    EXPECT_LE(mark->rect.x + mark->rect.w, 0.16f * static_cast<float>(w.Width())) << shape.name;
    EXPECT_LE(mark->rect.y + mark->rect.h, 0.25f * static_cast<float>(w.Height())) << shape.name;
  }
  // The notices (the tip, the ghost mode's note, up together after the objective's OK in ghost
  // mode) and the Hidden sign over the controls, with the captions' band (laid out
  // and drawn before a frame runs: out of a hiding place the player's frame puts the sign out).
  for (const bool on : {true, false}) {
    for (const char* shown : {"tipsPanel", "adAlertPanelDescription", "hiddenSign"}) {
      SceneObject* o = app::FindByName(*g.runtime.ActiveScene(), shown);
      ASSERT_NE(o, nullptr) << shown;
      o->SetActive(on);
    }
    if (on) CheckScreen(g, w, shape, "tip");
  }
  w.Step(false);
  // The tip goes by itself after a few seconds; then the pause.
  const SceneObject* tip = app::FindByName(*g.runtime.ActiveScene(), "tipsPanel");
  for (int i = 0; i < 900 && tip && tip->ActiveInHierarchy(); ++i) w.Step(false);
  PlayMoves(g, w, shape,
            {{"PauseButton", "ResumeButton", "pause"},  // after the interstitial the pause shows
             {"SettingsButton", "SettingsBackButton", "pause-settings"},
             {"SettingsBackButton", "ResumeButton", nullptr}});
  if (::testing::Test::HasFatalFailure()) return;
  h.Click("ResumeButton");
  // The dialogues the level's end and a catch bring, each shown alone.
  Scene& scene = *g.runtime.ActiveScene();
  for (const char* dialogue : {"watchVideoPanel", "wonDialogue", "failDialogue"}) {
    SceneObject* d = app::FindByName(scene, dialogue);
    ASSERT_NE(d, nullptr) << dialogue;
    d->SetActive(true);
    w.Step(false);
    CheckScreen(g, w, shape, dialogue);
    d->SetActive(false);
    w.Step(false);
  }
}

TEST(ScreenShapes, EveryScreenFitsEveryShape) {
  std::filesystem::create_directories(OutFolder());
  for (const Shape& shape : kShapes) {
    Game g(shape.width, shape.height);
    const int rc = InWindow(g, [&](desktop::Window& w) { PlayEveryScreen(g, w, shape); });
    EXPECT_EQ(rc, 0) << shape.name;
  }
}

}  // namespace
}  // namespace lh::test
