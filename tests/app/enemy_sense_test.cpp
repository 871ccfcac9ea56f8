// What the autoplayer knows of the enemy is what a player could: it in view with nothing solid
// between, its steps close by, the sting when it spots the player.

#include "app/enemy_sense.h"

#include <gtest/gtest.h>

#include "app/game_setup.h"
#include "app/viewpoint.h"
#include "characters/player_handler.h"
#include "level/game_manager.h"
#include "platform/audio.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

TEST(EnemySense, SeesInViewWithNothingBetweenAndHearsCloseSteps) {
  TestWorld w;
  std::string why;
  ASSERT_TRUE(app::SetUpGame(w.runtime, app::DefaultContentDir(), why)) << why;
  ASSERT_TRUE(w.runtime.StartScene("GamePlay"));
  w.Frames(5);
  PlayerHandler* player = app::ThePlayer();
  SceneObject* enemy = app::FindByName(w.scene(), "Enemy");
  ASSERT_TRUE(player && player->playerCamera && enemy && enemy->ActiveInHierarchy());

  // The player stands in the bedroom looking east, toward the wall of the library.
  const Vec3 stand{7, 6, 26};
  player->Object().SetPosition(stand);
  player->Object().SetRotation(app::Facing(stand, stand + Vec3{1, 0, 0}));
  player->playerCamera->SetLocalRotation({});
  struct Case {
    const char* where;
    Vec3 at;
    bool perceived;
  };
  const Case cases[] = {
      {"ahead in the same room", {12, 6, 26.5f}, true},
      {"ahead beyond the wall, in the library", {20, 6, 27}, false},
      {"close behind: its steps", {3, 6, 26}, true},
      {"behind, downstairs and far", {4, 0, 6}, false},
      {"to the side, out of the view, far", {8, 6, 12}, false},
  };
  for (const Case& c : cases) {
    app::EnemySense sense(w.runtime);
    enemy->SetPosition(c.at);
    sense.Update();
    EXPECT_EQ(sense.Perceived(), c.perceived) << c.where;
    if (c.perceived) {
      EXPECT_LT(Vec3::Distance(sense.LastKnown(), c.at), 1e-3f) << c.where;
    }
    EXPECT_FALSE(sense.Hunted()) << c.where;
  }

  // The sting says it has spotted the player, not where it is.
  app::EnemySense sense(w.runtime);
  enemy->SetPosition({20, 6, 27});
  GameManager::instance()->player_Detected_AudioSource->Play();
  sense.Update();
  EXPECT_TRUE(sense.Hunted());
  EXPECT_FALSE(sense.Perceived());
  EXPECT_FALSE(sense.EverPerceived());
}

}  // namespace
}  // namespace lh::test
