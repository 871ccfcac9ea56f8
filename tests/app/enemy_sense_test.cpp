// What the autoplayer knows of the enemy is what a player could: it in view with nothing solid
// between, its steps as the game plays them at the player's ears, the sting when it spots them.

#include "app/enemy_sense.h"

#include <gtest/gtest.h>

#include "app/game_setup.h"
#include "app/viewpoint.h"
#include "characters/enemy_controller.h"
#include "characters/player_handler.h"
#include "level/game_manager.h"
#include "platform/audio.h"
#include "tests/support/test_world.h"
#include "ui/preference_keys.h"

namespace lh::test {
namespace {

TEST(EnemySense, SeesInViewWithNothingBetween) {
  TestWorld w;
  std::string why;
  ASSERT_TRUE(app::SetUpGame(w.runtime, app::DefaultContentDir(), why)) << why;
  ASSERT_TRUE(w.runtime.StartScene("GamePlay"));
  w.Frames(5);
  PlayerHandler* player = app::ThePlayer();
  SceneObject* enemy = app::FindByName(w.scene(), "Enemy");
  ASSERT_TRUE(player && player->playerCamera && enemy && enemy->ActiveInHierarchy());

  // The player stands in the bedroom looking east, toward the wall of the library. The enemy
  // stands still, making no sound.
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
      {"close behind, silent", {3, 6, 26}, false},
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
  w.Frames(1);
  sense.Update();
  EXPECT_TRUE(sense.Hunted());
  EXPECT_FALSE(sense.Perceived());
  EXPECT_FALSE(sense.EverPerceived());
}

// The enemy walks along the upstairs corridor toward the bedroom, where the player stands still
// behind the wall. The player hears its steps, from the sounds the game plays, at least 4 s before
// it comes within its sight's reach of them; and hears them from the right side, coming nearer.
TEST(EnemySense, StepsComingThroughAWallAreHeardWellBeforeItCouldSeeThePlayer) {
  TestWorld w;
  std::string why;
  ASSERT_TRUE(app::SetUpGame(w.runtime, app::DefaultContentDir(), why)) << why;
  w.engine().preferences->SetInt(prefs::kCutSceneStart, 1);  // the opening was seen before
  ASSERT_TRUE(w.runtime.StartScene("GamePlay"));
  w.Frames(2);
  GameManager::instance()->ObjectiveOKButton();
  w.Frames(2);
  EnemyController& enemy = *EnemyController::instance();
  SceneObject& player = app::ThePlayer()->Object();
  const Vec3 stand{3, 7.8f, 26};
  player.SetPosition(stand);
  player.SetRotation(app::Facing(stand, stand + Vec3{0, 0, -1}));  // facing south: east is left
  ASSERT_TRUE(enemy.agent->Warp({38, 6, 21}));
  w.Frames(2);
  ASSERT_TRUE(enemy.agent->SetDestination({15, 6, 21}));
  app::EnemySense sense(w.runtime);
  double heard = -1, inReach = -1;
  bool fromTheLeft = false, nearer = false;
  for (int frame = 0; frame < 60 * 12 && inReach < 0; ++frame) {
    w.Frames(1);
    sense.Update();
    const double t = frame / 60.0;
    if (sense.Heard() && heard < 0) heard = t;
    if (sense.Heard()) {
      fromTheLeft = fromTheLeft || sense.LastKnown().x > stand.x + 5;
      nearer = nearer || sense.Approaching();
      EXPECT_TRUE(sense.HeardThroughWall()) << t;
    }
    if (Vec3::Distance(enemy.Object().Position(), player.Position()) <= enemy.rayCastDistance)
      inReach = t;
  }
  ASSERT_GE(heard, 0) << "never heard";
  ASSERT_GE(inReach, 0) << "never came within reach";
  EXPECT_GE(inReach - heard, 4.0) << "heard at " << heard << " s, within reach at " << inReach;
  EXPECT_TRUE(fromTheLeft);
  EXPECT_TRUE(nearer);
  EXPECT_FALSE(GameManager::instance()->isGameOver);
}

}  // namespace
}  // namespace lh::test
