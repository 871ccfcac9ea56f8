// Revives in the stock house: where the player comes back, and the time they get there.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/input.h"
#include "platform/navigation.h"
#include "tests/game_support/stock_house.h"

namespace lh::test {
namespace {

// Distance from `p` to the segment a-b over the floor plan (x, z).
float PlanDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
  const Vec3 ab{b.x - a.x, 0, b.z - a.z}, ap{p.x - a.x, 0, p.z - a.z};
  const float len2 = ab.x * ab.x + ab.z * ab.z;
  const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.z * ab.z) / len2, 0.0f, 1.0f) : 0.0f;
  const Vec3 d{ap.x - ab.x * t, 0, ap.z - ab.z * t};
  return d.Length();
}

// The way the enemy walks from one patrol point to the next with every door of the house open:
// the mesh's path, or the straight line where a point lies off the mesh.
std::vector<Vec3> Route(Navigation& nav, const Vec3& from, const Vec3& to) {
  Vec3 a, b;
  std::vector<Vec3> corners;
  if (nav.SamplePosition(from, 2, a) && nav.SamplePosition(to, 2, b) && nav.FindPath(a, b, corners))
    return corners;
  return {from, to};
}

TEST(HouseRevive, RevivePointsLieOffEveryPatrolRoute) {
  StockHouse h;
  h.w.Frames(1);
  for (Component* c : h.w.scene().CreatedComponents())
    if (auto* gate = dynamic_cast<NavGate*>(c)) gate->SetClosed(false);
  Navigation& nav = *h.w.engine().navigation;
  const EnemyController& enemy = h.enemy();
  SceneObject& revives = *h.game().playerSpawnPoint;
  ASSERT_EQ(revives.ChildCount(), 3);
  for (int r = 0; r < revives.ChildCount(); ++r) {
    const SceneObject& point = *revives.Child(r);
    const float floorY = point.Position().y - 1.8f;
    float nearest = 1e9f;
    for (std::size_t s = 0; s < enemy.patrolPoints.size(); ++s) {
      const auto& points = enemy.patrolPoints[s].patrolPoints;
      for (std::size_t i = 0; i < points.size(); ++i) {
        const std::vector<Vec3> route =
            Route(nav, points[i]->Position(), points[(i + 1) % points.size()]->Position());
        for (std::size_t k = 0; k + 1 < route.size(); ++k) {
          if (std::abs(route[k].y - floorY) > 2 && std::abs(route[k + 1].y - floorY) > 2)
            continue;  // another floor
          nearest = std::min(nearest, PlanDistance(point.Position(), route[k], route[k + 1]));
        }
      }
    }
    EXPECT_GT(nearest, 2 * enemy.attackDistance) << point.Name();
  }
}

TEST(HouseRevive, ARevivedPlayerHasTimeToGetAwayFromTheEnemyThatCaughtThem) {
  StockHouse h;
  h.Begin();
  h.game().currentTaskNumber = 7;  // revives in the kitchen
  h.w.Frames(2);
  SceneObject& revive = *h.game().playerSpawnPoint->Child(2);
  SceneObject& enemy = h.Get("Enemy");
  SceneObject& player = h.playerObject();
  // Caught at the revive point itself: the enemy stands there when the player comes back.
  const Vec3 feet = revive.Position() - Vec3{0, 1.8f, 0};
  h.Get<NavAgent>("Enemy").Warp(feet + Vec3{0, 0, -3});
  player.SetPosition(revive.Position());
  h.enemy().GoToPlayerCustom(player, false);  // as a sighting does
  h.w.Seconds(3);
  ASSERT_TRUE(h.game().isGameOver) << "caught";
  h.w.Seconds(6);
  ASSERT_TRUE(h.ui().watchVideoPanel->ActiveSelf());
  const std::size_t strikes = h.w.log().Count("Attacking Player");

  h.game().WatchVideo();
  h.w.Frames(2);
  ASSERT_FALSE(h.game().isGameOver) << "revived as the video began";
  EXPECT_LT((player.Position() - revive.Position()).Length(), 0.5f);
  // The video covers the screen for its 5 s; the game waits under it.
  const Vec3 enemyAt = enemy.Position();
  const double gameTime = h.w.engine().clock->Time();
  h.w.Seconds(4);
  EXPECT_EQ(h.w.engine().clock->Time(), gameTime);
  EXPECT_EQ(enemy.Position(), enemyAt);
  h.w.Seconds(1.5);  // closed
  EXPECT_GT(h.w.engine().clock->Time(), gameTime);

  // From here the player has the controls and a few seconds to get away.
  EXPECT_TRUE(h.ui().playerControls->ActiveSelf());
  auto& legs = h.Get<RigidbodyFirstPersonController>("Player");
  legs.SetMoveInput({0, 1});
  for (int i = 0; i < 60 * 5 - 10; ++i) {
    h.w.Frames(1);
    ASSERT_EQ(h.w.log().Count("Attacking Player"), strikes)
        << "caught again after " << i << " frames";
  }
  EXPECT_FALSE(h.game().isGameOver);
  EXPECT_GT((player.Position() - revive.Position()).Length(), 3.0f) << "walked off";
}

}  // namespace
}  // namespace lh::test
