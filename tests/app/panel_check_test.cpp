// The panels' rule on the game's own scenes, every pair of panels opened one after the other on
// screens of three shapes; and the check names what breaks it.

#include "app/panel_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_setup.h"
#include "engine/engine.h"
#include "platform/ui.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

struct Shape {
  int w, h;
};
constexpr Shape kShapes[] = {{1920, 1080}, {1024, 768}, {720, 1280}};

// The game, headless on a fresh store, the opening seen already.
struct Game {
  TempDir dir;
  Runtime runtime{Config(dir / "store.sqlite"), InstallEngineServices};

  Game() {
    std::string why;
    EXPECT_TRUE(app::SetUpGame(runtime, app::DefaultContentDir(), why)) << why;
    runtime.Engine().preferences->SetInt("CutSceneStart", 1);
  }
  static RuntimeConfig Config(const std::filesystem::path& store) {
    RuntimeConfig c;
    c.storePath = store;
    return c;
  }
};

// The panels of the scene's canvas: its children drawn as a panel.
std::vector<SceneObject*> Panels(Scene& scene) {
  std::vector<SceneObject*> out;
  for (const auto& root : scene.Roots())
    for (const auto& child : root->Children())
      if (const Image* image = child->GetComponent<Image>();
          image && image->sprite == "panel" && child->GetComponent<UiRect>())
        out.push_back(child.get());
  return out;
}

std::string Broken(Scene& scene) {
  for (const Shape& s : kShapes)
    if (std::string broke = app::BrokenPanelRule(scene, s.w, s.h, false); !broke.empty())
      return std::to_string(s.w) + "x" + std::to_string(s.h) + ": " + broke;
  return {};
}

// Each scene's panels opened two at a time, in either order, over every on-screen control the
// scene has (the level's four action buttons all shown): the rule holds on every screen, and
// of two dialogues the one opened last takes the presses.
TEST(PanelRule, HoldsForEveryPairOfPanelsOfTheGamesScenes) {
  for (const char* sceneName : {"MainMenu", "GamePlay"}) {
    Game g;
    ASSERT_TRUE(g.runtime.StartScene(sceneName));
    g.runtime.Frame();
    Scene& scene = *g.runtime.ActiveScene();
    for (const char* control :
         {"pickUpHand_BTN", "dropHand_BTN", "performTask_BTN", "doorOpenClose_BTN"})
      if (SceneObject* o = scene.Find(std::string("Canvas/playerControls/") + control))
        o->SetActive(true);
    const std::vector<SceneObject*> panels = Panels(scene);
    ASSERT_GE(panels.size(), 4u) << sceneName;
    for (SceneObject* first : panels)
      for (SceneObject* second : panels) {
        if (first == second) continue;
        for (SceneObject* p : panels) p->SetActive(false);
        first->SetActive(true);
        second->SetActive(true);
        const std::string what =
            std::string(sceneName) + ": " + second->Name() + " over " + first->Name() + ": ";
        EXPECT_EQ(Broken(scene), "") << what;
        const Modal* top = second->GetComponent<Modal>();
        const Modal* under = first->GetComponent<Modal>();
        if (top && under) {
          EXPECT_GT(top->Order(), under->Order()) << what;
        }
      }
  }
}

// A canvas with a dialogue and, drawn after it, what may cover its answer.
TEST(PanelRule, NamesWhatBreaksIt) {
  struct Case {
    const char* cover;   // the sprite of what is drawn over the dialogue's answer, or none
    bool modal;          // the dialogue is marked as one
    const char* broken;  // a part of what the check says, or "" when the rule holds
  };
  const Case cases[] = {
      {nullptr, true, ""},
      {"panel", true, "shows, but a finger at its centre lands on \"Canvas/Cover\""},
      {"crosshair", true, ""},  // a crosshair takes no finger
      {nullptr, false, ""},
  };
  for (const Case& c : cases) {
    TestWorld world;
    world.Start("Ui", [&](Scene& s) {
      SceneObject& canvas = s.CreateObject("Canvas");
      canvas.AddComponent<UiRect>().size = {1920, 1080};
      SceneObject& dialogue = canvas.CreateChild("Dialogue");
      dialogue.AddComponent<UiRect>().size = {1100, 700};
      dialogue.AddComponent<Image>().sprite = "panel";
      if (c.modal) dialogue.AddComponent<Modal>();
      SceneObject& ok = dialogue.CreateChild("OK");
      ok.AddComponent<UiRect>().size = {360, 110};
      ok.AddComponent<Image>().sprite = "button";
      ok.AddComponent<Button>();
      if (c.cover) {
        SceneObject& cover = canvas.CreateChild("Cover");
        cover.AddComponent<UiRect>().size = {600, 400};
        cover.AddComponent<Image>().sprite = c.cover;
      }
    });
    const std::string broke = app::BrokenPanelRule(world.scene(), 1920, 1080, false);
    if (*c.broken)
      EXPECT_NE(broke.find(c.broken), std::string::npos) << broke;
    else
      EXPECT_EQ(broke, "") << (c.cover ? c.cover : "no cover");
  }
}

}  // namespace
}  // namespace lh::test
