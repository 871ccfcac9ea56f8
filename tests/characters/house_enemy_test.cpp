// The enemy in the stock house.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/navigation.h"
#include "tests/game_support/stock_house.h"

namespace lh::test {
namespace {

// How far the enemy has gone from where it stood at the start.
float Walked(StockHouse& h, const Vec3& from) {
  return (h.Get("Enemy").Position() - from).Length();
}

TEST(HouseEnemy, PatrolsWhenTheObjectiveIsConfirmedOnTheLevelsFirstFrame) {
  for (const int framesBeforeOk : {0, 1, 30}) {
    StockHouse h;
    const Vec3 start = h.Get("Enemy").Position();
    h.w.Frames(framesBeforeOk);
    h.Begin();
    h.w.Seconds(4);
    EXPECT_GT(Walked(h, start), 3.0f) << "OK pressed after " << framesBeforeOk << " frames";
  }
}

// The longest the enemy stood within a unit of one place over `seconds`, sampled every 0.25 s.
double LongestStand(StockHouse& h, double seconds) {
  double longest = 0, since = 0;
  Vec3 anchor = h.Get("Enemy").Position();
  for (double t = 0; t < seconds; t += 0.25) {
    h.w.Seconds(0.25);
    const Vec3 now = h.Get("Enemy").Position();
    if (Vec3::Distance(now, anchor) > 1.0f) {
      anchor = now;
      since = t;
    }
    longest = std::max(longest, t - since);
  }
  return longest;
}

TEST(HouseEnemy, AfterAReviveFromAStrikeDuringAnIdlePauseItWalksOn) {
  StockHouse h;
  h.Begin();
  h.w.Seconds(2);
  EnemyController& enemy = h.enemy();
  enemy.GoIdle();  // as an idle waypoint does
  h.w.Seconds(1);
  // The player walks into it while it stands: it strikes from the pause.
  h.playerObject().SetPosition(enemy.Object().Position() + Vec3{1.0f, 1.8f, 0});
  enemy.GoToPlayerCustom(h.playerObject(), true);
  h.w.Frames(3);
  ASSERT_TRUE(h.game().isGameOver) << "no strike";
  h.w.Seconds(7);
  h.game().WatchVideo();
  h.w.Seconds(6);  // the video, then the game again
  ASSERT_FALSE(h.game().isGameOver) << "not revived";
  EXPECT_FALSE(enemy.isIdle);
  // Idle pauses of its patrol last idleTime; beyond that plus five seconds it is frozen.
  EXPECT_LT(LongestStand(h, 60), enemy.idleTime + 5);
}

TEST(HouseEnemy, AChaseAfterAPlayerItCannotReachEndsAndItWalksOn) {
  StockHouse h;
  h.Begin();
  h.w.Seconds(1);
  EnemyController& enemy = h.enemy();
  // The player stands in the office behind the red padlock's door, still locked; the enemy in the
  // corridor outside, well within the distance at which a chase goes on.
  h.playerObject().SetPosition({16, 7.8f, 15});
  ASSERT_TRUE(enemy.agent->Warp({19, 6, 21}));
  h.w.Frames(2);
  enemy.GoToPlayerCustom(h.playerObject(), true);
  double ended = -1;
  for (double t = 0; t < 25 && ended < 0; t += 0.5) {
    h.w.Seconds(0.5);
    if (!enemy.isPlayerDetected) ended = t;
  }
  EXPECT_GE(ended, 0) << "still chasing after 25 s";
  EXPECT_FALSE(h.game().isGameOver);
  EXPECT_LT(Vec3::Distance(h.playerObject().Position(), enemy.Object().Position()),
            enemy.distanceBTWPlayerandEnemy_X_Axis)
      << "it should have given up because it got nowhere, not because the player got away";
  EXPECT_LT(LongestStand(h, 30), enemy.idleTime + 5);
}

TEST(HouseEnemy, AReviveSendsItOnAPatrolThatKeepsItAwayFromTheRevivePoint) {
  // Progress chooses the revive point: the bedroom, the secret room, the kitchen.
  for (const int tasks : {0, 4, 8}) {
    StockHouse h;
    h.Begin();
    h.game().currentTaskNumber = tasks;
    h.w.Seconds(3);
    EnemyController& enemy = h.enemy();
    SceneObject& player = h.playerObject();
    player.SetPosition(enemy.Object().Position() + Vec3{1.0f, 1.8f, 0});
    enemy.GoToPlayerCustom(player, false);
    h.w.Frames(3);
    ASSERT_TRUE(h.game().isGameOver) << tasks;
    h.w.Seconds(7);
    h.game().WatchVideo();
    h.w.Seconds(5.5);  // the video
    ASSERT_FALSE(h.game().isGameOver) << tasks;
    const Vec3 feet = player.Position() - Vec3{0, 1.8f, 0};
    const std::size_t sightings = h.w.log().Count("Player Detected");
    Navigation& nav = *h.w.engine().navigation;
    float nearest = 1e9f;
    for (double t = 0; t < 30; t += 0.25) {
      h.w.Seconds(0.25);
      const float path = nav.PathLength(enemy.Object().Position(), feet);
      if (path >= 0) nearest = std::min(nearest, path);  // none: a locked door between
    }
    EXPECT_GE(nearest, 20.0f) << "revived after " << tasks << " tasks";
    EXPECT_EQ(h.w.log().Count("Player Detected"), sightings) << "a still player was found";
  }
}

TEST(HouseEnemy, WhileTheUpperFloorIsShutToItItPatrolsDownstairsNotBehindTheLockedDoor) {
  StockHouse h;
  h.Begin();
  h.w.Frames(2);
  EnemyController& enemy = h.enemy();
  // The player walks the bedroom: its zone chooses the patrol of the bedroom and the corridor,
  // all of it behind the upper big door, still locked.
  h.playerObject().SetPosition({7, 7.8f, 21});
  h.w.Frames(2);
  ASSERT_EQ(enemy.currentPatrolPoints, &enemy.patrolPoints[0]);
  const Vec3 upperBigDoor{38, 6, 18};
  float nearest = 1e9f, walked = 0;
  Vec3 was = enemy.Object().Position();
  for (int s = 0; s < 90; ++s) {
    h.w.Seconds(1);
    const Vec3 now = enemy.Object().Position();
    nearest = std::min(nearest, Vec3::Distance(now, upperBigDoor));
    walked += Vec3::Distance(now, was);
    was = now;
  }
  EXPECT_GT(nearest, 10.0f) << "it waited by the locked door";
  EXPECT_GT(walked, 40.0f) << "it stood rather than patrol";
}

}  // namespace
}  // namespace lh::test
