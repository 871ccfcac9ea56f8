// What a player hears of the enemy in the stock house: its steps, walking and running, the breath
// as it comes through a doorway, the chase's music while it hunts.

#include <gtest/gtest.h>

#include "tests/game_support/stock_house.h"

namespace lh::test {
namespace {

TEST(HouseEnemySounds, StepsAsItWalksRunningStepsAndMusicWhileItHuntsSilenceWhenItStrikes) {
  StockHouse h;
  h.Begin();
  h.w.Seconds(8);
  EnemyController& enemy = h.enemy();
  // Walking its patrol: one stride pair after another (1.6 s each), heard from where it is.
  EXPECT_GE(h.w.Started("Enemy/Steps", "EnemyWalk"), 4);
  EXPECT_EQ(h.w.Started("Enemy/Steps", "EnemyRun"), 0);
  EXPECT_FALSE(enemy.chaseMusic->IsPlaying());

  // It hunts the player from across the stair hall.
  SceneObject& player = h.playerObject();
  ASSERT_TRUE(enemy.agent->Warp({26, 0, 24}));
  player.SetPosition({37, 1.8f, 24});
  enemy.GoToPlayerCustom(player, false);
  const double huntFrom = h.w.engine().clock->RealTime();
  h.w.Seconds(0.5);
  EXPECT_TRUE(enemy.chaseMusic->IsPlaying());
  EXPECT_GE(h.w.Started("Enemy/Steps", "EnemyRun", huntFrom), 1);

  // The strike ends the hunt: no steps, no music.
  h.w.Seconds(6);
  ASSERT_TRUE(h.game().isGameOver);
  EXPECT_FALSE(enemy.chaseMusic->IsPlaying());
  EXPECT_FALSE(enemy.stepsAudioSource->IsPlaying());
}

TEST(HouseEnemySounds, ItBreathesAsItComesThroughADoorwayAndWhileItStands) {
  StockHouse h;
  h.Begin();
  h.playerObject().SetTag("Untagged");  // out of its sight: the walk is all patrol
  EnemyController& enemy = h.enemy();
  int walkingBreaths = 0;
  for (int frame = 0; frame < 60 * 90 && walkingBreaths == 0; ++frame) {
    const int before = h.w.Started("Enemy/Breath", "EnemyBreath");
    h.w.Frames(1);
    if (h.w.Started("Enemy/Breath", "EnemyBreath") > before && !enemy.isIdle) ++walkingBreaths;
  }
  EXPECT_GT(walkingBreaths, 0) << "no doorway in 90 s of patrol";
  // Standing, it breathes every few seconds: a player hears where it waits.
  const int before = h.w.Started("Enemy/Breath", "EnemyBreath");
  enemy.GoIdle();
  h.w.Seconds(enemy.idleTime - 0.2);
  EXPECT_GE(h.w.Started("Enemy/Breath", "EnemyBreath") - before, 1);
}

// Its steps, its breath, its cry, its blow and its laugh are one enemy in one place: their captions
// say the same where, and a storey's difference reads as above or below. The player stands in the
// upper corridor looking east, over the kitchen.
TEST(HouseEnemySounds, ItsSoundsAreCaptionedFromOnePlace) {
  StockHouse h;
  h.Begin();
  h.w.Frames(2);  // the settings are applied as the level starts
  h.w.engine().audio->SetCaptionsOn(true);
  SceneObject& player = h.playerObject();
  player.SetTag("Untagged");  // out of its sight: it only sounds
  const Vec3 stand{20, 7.8f, 21};
  player.SetPosition(stand);
  player.SetRotation(Quat::LookRotation({1, 0, 0}, Vec3::Up()));
  h.player().playerCamera->SetLocalRotation({});
  EnemyController& enemy = h.enemy();
  struct Case {
    const char* where;
    Vec3 at;
    const char* heard;
  };
  const Case cases[] = {
      {"in the kitchen under the player's feet", {20.5f, 0, 22}, "below, near"},
      {"in the kitchen a storey down and seven units south", {20, 0, 14}, "right, near"},
      {"on the player's floor, down the corridor", {32, 6, 21}, "ahead, far"},
      {"on the player's floor, face to face", {22.3f, 6, 21}, "ahead, near"},
  };
  const GameManager& game = h.game();
  const std::pair<const char*, AudioSource*> voices[] = {
      {"It has seen you", game.player_Detected_AudioSource.get()},
      {"It strikes", game.hit_AudioSource.get()},
      {"It laughs", game.taunt_AudioSource.get()},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(enemy.agent->Warp(c.at)) << c.where;
    enemy.GoIdle();
    h.w.Frames(1);
    enemy.stepsAudioSource->clip = enemy.walkSteps;
    enemy.stepsAudioSource->Play();
    enemy.breathAudioSource->Play();
    h.w.Frames(1);
    std::string steps = "none", breath = "none";
    for (const Caption& caption : h.w.engine().audio->Captions()) {
      if (caption.text == "Heavy footsteps") steps = caption.where;
      if (caption.text == "A rattling breath") breath = caption.where;
    }
    EXPECT_EQ(steps, c.heard) << c.where;
    EXPECT_EQ(breath, c.heard) << c.where;
    // Three lines show at most: each of its voices on its own after the steps.
    for (const auto& [text, voice] : voices) {
      ASSERT_NE(voice, nullptr) << text;
      voice->Play();
      h.w.Frames(1);
      std::string heard = "none";
      for (const Caption& caption : h.w.engine().audio->Captions())
        if (caption.text == text) heard = caption.where;
      EXPECT_EQ(heard, c.heard) << c.where << ": " << text;
      voice->Stop();
    }
  }
}

}  // namespace
}  // namespace lh::test
