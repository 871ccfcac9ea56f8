// A level whose file broke after the game started: choosing it brings the player back to the
// level list with a notice that names the file and the field, instead of a loading panel that
// never ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/scene_file/scene_file.h"
#include "level/game_types.h"
#include "platform/registry.h"
#include "platform/ui.h"
#include "tests/support/named.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"
#include "ui/shared_content_handler.h"

namespace lh::test {
namespace {

TEST(LevelLoad, ABrokenLevelFileBringsThePlayerBackToTheLevelList) {
  TempDir dir;
  const std::filesystem::path content = dir / "content";
  std::filesystem::copy(LOCKHOUSE_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
  TestWorld w;
  RegisterGameTypes(*w.engine().registry);
  RegisterContentFolder(w.runtime, content);
  w.runtime.StartScene("MainMenu");
  w.Seconds(1);
  // The level file breaks while the menu shows: a field of the wrong kind.
  const std::filesystem::path level = content / "gameplay.json";
  std::string text;
  {
    std::ifstream in(level);
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  const std::string field = "\"fieldOfView\": 60";
  ASSERT_NE(text.find(field), std::string::npos);
  text.replace(text.find(field), field.size(), "\"fieldOfView\": \"wide\"");
  std::ofstream(level) << text;

  for (const char* name : {"PlayButton", "EnemyModeButton", "LevelButton0"}) {
    SceneObject* o = Named(w.scene(), name);
    ASSERT_NE(o, nullptr) << name;
    Button* b = o->GetComponent<Button>();
    ASSERT_TRUE(b && b->Press()) << name;
    w.Frames(2);
  }
  w.Seconds(2);
  EXPECT_EQ(w.scene().Name(), "MainMenu");
  auto* menu = SharedContentHandler::instance();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->loadingPanel->ActiveSelf()) << "not left on the loading panel";
  EXPECT_TRUE(menu->levelSelection_Panel->ActiveSelf()) << "back where the level was chosen";
  const std::string notice = w.runtime.App().Notice();
  EXPECT_NE(notice.find("gameplay.json"), std::string::npos) << notice;
  EXPECT_NE(notice.find("fieldOfView"), std::string::npos) << notice;
  // Mended, the level loads, and the notice goes.
  std::ofstream(content / "gameplay.json") << text.replace(text.find("\"wide\""), 6, "60");
  ASSERT_TRUE(Named(w.scene(), "LevelButton0")->GetComponent<Button>()->Press());
  w.Seconds(2);
  EXPECT_EQ(w.scene().Name(), "GamePlay");
  EXPECT_EQ(w.runtime.App().Notice(), "");
}

}  // namespace
}  // namespace lh::test
