// The enemy: patrol, waypoints, sight, doors, the chase and its end, and the strike.

#include <gtest/gtest.h>

#include "tests/game_support/door_fixture.h"
#include "tests/game_support/enemy_fixture.h"

namespace lh::test {
namespace {

TEST(Patrol, WaitsForTheLevelThenWalksItsPointsInOrderAndWraps) {
  Hunt h;
  const Vec3 start = h.g.enemy->Position();
  h.g.w.Seconds(3);
  EXPECT_TRUE(ApproxEqual(h.g.enemy->Position(), start, 0.05f))
      << "no patrol before the level starts";
  // This call is what sets the patrol going; the three seconds before it must leave the enemy in
  // place.
  h.enemy->SetDestinationAtStart();
  std::vector<int> visited;
  Vec3 last = h.agent->Destination();
  const auto& points = h.enemy->patrolPoints[0].patrolPoints;
  // Turns a destination back into the index of its patrol point. A destination that is none of
  // them gives -1, which would show up in the visited list.
  const auto index = [&](const Vec3& d) {
    for (std::size_t i = 0; i < points.size(); ++i)
      if (ApproxEqual(points[i]->Position(), d, 0.01f)) return static_cast<int>(i);
    return -1;
  };
  // The loop below records only changes, so the first destination is put in by hand.
  visited.push_back(index(last));
  // Ends at the fifth destination, or after 2400 frames if the enemy gets stuck, in which case the
  // shorter list fails the comparison.
  for (int f = 0; f < 60 * 40 && visited.size() < 5; ++f) {
    h.g.w.Frames(1);
    if (!ApproxEqual(h.agent->Destination(), last, 0.01f)) {
      last = h.agent->Destination();
      visited.push_back(index(last));
    }
  }
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_TRUE(h.animator->GetBool("Walk"));
  EXPECT_FALSE(h.animator->GetBool("Idle"));
}

TEST(Patrol, WayPoints) {
  Hunt h;
  h.enemy->SetDestinationAtStart();  // heading for point 0; next is 1
  SceneObject& idle = h.g.w.scene().CreateObject("Idle");
  idle.SetTag("IdleWayPoint");
  SceneObject& walk = h.g.w.scene().CreateObject("Walk");
  walk.SetTag("WalkWayPoint");
  h.enemy->OnTriggerEnter(walk);  // skips ahead at once
  // destinationPoint is the index to take next, not the one being walked to. At the start point 0
  // was taken and 1 left; the walk waypoint took 1 and left 2; after the idle pause 2 is taken and
  // the index wraps to 0.
  EXPECT_EQ(h.enemy->destinationPoint, 2);
  h.enemy->OnTriggerEnter(idle);
  EXPECT_TRUE(h.enemy->isIdle);
  EXPECT_TRUE(h.agent->IsStopped());
  EXPECT_TRUE(h.animator->GetBool("Idle"));
  // The checks at 3.9 and 4.1 seconds close in on a pause of about four seconds.
  h.g.w.Seconds(3.9);
  EXPECT_TRUE(h.enemy->isIdle);
  h.g.w.Seconds(0.2);
  EXPECT_FALSE(h.enemy->isIdle);
  EXPECT_FALSE(h.agent->IsStopped());
  EXPECT_EQ(h.enemy->destinationPoint, 0) << "went on to point 2 after the pause";
  // During a chase an idle waypoint is ignored.
  h.enemy->GoToPlayerCustom(*h.player, true);
  h.enemy->OnTriggerEnter(idle);
  EXPECT_FALSE(h.enemy->isIdle);
  EXPECT_TRUE(h.enemy->isPlayerDetected);
}

TEST(Patrol, OffTheMeshOnlyTheSightLoopsStartAndOnlyOnce) {
  Hunt h;
  // A hundred units up there is no mesh under the agent, so it can be given no destination.
  h.g.enemy->SetPosition({0, 100, 0});
  h.g.w.Frames(2);
  ASSERT_FALSE(h.agent->IsOnNavMesh());
  const Vec3 destination = h.agent->Destination();
  h.enemy->SetDestinationAtStart();
  // Counted after the first call, which may start the sight loops; the second call must leave the
  // number as it is.
  const std::size_t routines = h.g.w.runtime.Scheduler().RunningCount();
  h.enemy->SetDestinationAtStart();
  EXPECT_EQ(h.g.w.runtime.Scheduler().RunningCount(), routines) << "no second copy of a loop";
  EXPECT_TRUE(ApproxEqual(h.agent->Destination(), destination));
  EXPECT_FALSE(h.animator->GetBool("Walk"));
  EXPECT_EQ(h.enemy->destinationPoint, 0);
}

TEST(Patrol, SmallerSetCarriesOnFromTheSamePlace) {
  Hunt h;
  LevelPatrolPoints small;
  small.patrolPoints = {h.enemy->patrolPoints[0].patrolPoints[0],
                        h.enemy->patrolPoints[0].patrolPoints[1]};
  h.enemy->patrolPoints[1] = small;
  // Index 2 is valid in the set of three but one past the end of the set of two, so it has to be
  // wrapped, 2 % 2 = 0, before it is used.
  h.enemy->destinationPoint = 2;
  // This is a plain pointer into the enemy's own patrolPoints, so the entry must be in place
  // before it is taken and stay there while it is used.
  h.enemy->currentPatrolPoints = &h.enemy->patrolPoints[1];
  h.enemy->SetDestinationAtStart();
  EXPECT_TRUE(ApproxEqual(h.agent->Destination(), small.patrolPoints[0]->Position()))
      << "index 2 of a set of two wraps to 0";
}

// Patrol points straight ahead, so that the enemy does not turn away from what is in front.
const std::vector<Vec3> kAhead = {{0, 0, 15}, {0, 0, -15}};

TEST(Sight, SeesThePlayerAheadWithinAFrameOfTheFirstRayAndSaysSoOnce) {
  Hunt h(kAhead);
  h.InFront(8);
  h.enemy->SetDestinationAtStart();
  // The first ray falls between 0.04 and 0.07 seconds after the start: nothing is seen at the
  // first check, and the player is at the second.
  h.g.w.Seconds(0.04);
  EXPECT_EQ(h.Detections(), 0);
  h.g.w.Seconds(0.03);
  EXPECT_EQ(h.Detections(), 1);
  EXPECT_EQ(h.enemy->target.get(), h.player);
  EXPECT_EQ(h.g.Played("player_Detected_AudioSource"), 1);
  h.g.w.Seconds(1);
  EXPECT_EQ(h.Detections(), 1);
  EXPECT_TRUE(h.g.w.log().Contains("Player Detected Follow Coroutine"));
}

TEST(Sight, AHiddenPlayerIsNeverSeen) {
  Hunt h(kAhead);
  h.InFront(8);
  // Sight goes by the tag: the player stands in plain view at 8 units, yet without its tag it is
  // not detected.
  h.player->SetTag("Untagged");
  h.enemy->SetDestinationAtStart();
  h.g.w.Seconds(2);
  EXPECT_EQ(h.Detections(), 0);
  EXPECT_FALSE(h.enemy->isPlayerDetected);
}

TEST(Sight, AClosedDoorInTheWayIsOpenedAndHidesThePlayerFromThatRay) {
  Hunt h(kAhead);
  h.InFront(10);
  SceneObject& frame = h.g.w.scene().CreateObject("Frame");
  // The leaf reaches from 0 to 3 sideways of its hinge, so a hinge 1.5 to the side puts its middle
  // across the enemy's line, halfway to the player at 10.
  frame.SetPosition(h.g.enemy->Position() + Vec3{-1.5f, 0, 5});
  DoorController& door = MakeDoor(frame, "Door");
  auto& leaf = door.Object().AddComponent<BoxCollider>();
  leaf.size = {3, 5, 0.2f};
  leaf.center = {1.5f, 2.5f, 0};
  door.Object().AddComponent<Rigidbody>().SetKinematic(true);
  h.g.w.Frames(1);
  h.enemy->SetDestinationAtStart();
  h.g.w.Seconds(0.07);  // the first ray
  EXPECT_TRUE(door.isOpen);
  EXPECT_TRUE(door.isEnemy);
  EXPECT_EQ(h.enemy->doorController.get(), &door);
  // The ray that opened the door ended on it, so the player behind is not reported by that same
  // ray.
  EXPECT_EQ(h.Detections(), 0);
  EXPECT_EQ(h.g.Played("doorOpen_AudioSource"), 0) << "the enemy opens doors silently";
}

TEST(Chase, GivesUpOnlyWhenTheTargetIsFartherThanTheLimitAtATenSecondMark) {
  // The limit is 15 and the comparison is strict: 15.5 ends the chase, while exactly 15.0 does
  // not.
  const std::vector<std::pair<float, bool>> cases = {{15.5f, true}, {15.0f, false}, {14.9f, false}};
  for (const auto& [distance, givesUp] : cases) {
    Hunt h;
    h.g.enemy->SetPosition({0, 100, 0});  // off the mesh: the follow steps leave it where it is
    h.g.w.Frames(2);
    SceneObject& mark = h.g.w.scene().CreateObject("Mark");
    // Measured from where the enemy is after those frames, so the distance is the one the case
    // asks for.
    mark.SetPosition(h.g.enemy->Position() + Vec3{distance, 0, 0});
    h.enemy->GoToPlayerCustom(mark, true);
    EXPECT_EQ(h.g.Played("player_Detected_AudioSource"), 0) << "a silent alert";
    // Even a target beyond the limit is still chased at 9.9 seconds; the distance counts only when
    // the ten-second mark passes, just before the second check.
    h.g.w.Seconds(9.9);
    EXPECT_TRUE(h.enemy->isPlayerDetected) << distance;
    h.g.w.Seconds(0.2);
    EXPECT_EQ(h.enemy->isPlayerDetected, !givesUp) << distance;
    EXPECT_EQ(h.enemy->isIdle, givesUp) << distance;
  }
}

TEST(Strike, InOrderThenTauntThenTheOffer) {
  Hunt h;
  // Hidden first, so that finding it shown at the end proves the strike opened it.
  h.g.ui->watchVideoPanel->SetActive(false);
  // Starts the sight loops, so that the check for stopped routines has something to stop.
  h.enemy->SetDestinationAtStart();
  h.InFront(1.5f);
  h.enemy->GoToPlayerCustom(*h.player, false);
  h.g.w.Frames(1);
  EXPECT_TRUE(h.g.w.log().Contains("Attacking Player"));
  EXPECT_FALSE(h.enemy->isPlayerDetected);
  EXPECT_EQ(h.player->Tag(), "Untagged");
  EXPECT_FALSE(h.g.ui->playerControls->ActiveSelf());
  EXPECT_TRUE(h.g.game->isGameOver);
  EXPECT_TRUE(h.g.player->_rigidBody->IsKinematic());
  EXPECT_TRUE(h.agent->IsStopped());
  EXPECT_EQ(h.agent->Speed(), 0.0f);
  EXPECT_FALSE(h.enemy->IsRoutineRunning("StartRayCast_Coroutine")) << "every routine stopped";
  EXPECT_FALSE(h.enemy->IsRoutineRunning("FollowPlayer"));
  // The taunt comes between 2.0 and 2.1 seconds after the strike frame, and the offer between 5.9
  // and 6.0, so each pair of checks pins one delay.
  h.g.w.Seconds(2.0);
  EXPECT_EQ(h.g.Played("taunt_AudioSource"), 0);
  h.g.w.Seconds(0.1);
  EXPECT_EQ(h.g.Played("taunt_AudioSource"), 1);
  h.g.w.Seconds(3.8);
  EXPECT_FALSE(h.g.ui->watchVideoPanel->ActiveSelf());
  h.g.w.Seconds(0.1);
  EXPECT_TRUE(h.g.ui->watchVideoPanel->ActiveSelf());
  // The player's view stays on the enemy's face.
  Vec3 toFace = h.enemy->lookAtTransform->Position() - h.player->Position();
  // Height is dropped so that only the heading is compared; a dot product above 0.99 allows about
  // 8 degrees of error.
  toFace.y = 0;
  EXPECT_GT(Vec3::Dot(h.player->Forward(), toFace.Normalized()), 0.99f);
  // Six seconds beside the player must not bring a second strike.
  EXPECT_EQ(h.g.w.log().Count("Attacking Player"), 1u);
  // The strike's animation event.
  h.enemy->PlayHitSound();
  EXPECT_EQ(h.g.Played("hit_AudioSource"), 1);
  EXPECT_TRUE(h.g.ui->bloodImage->Enabled());
}

TEST(Strike, PauseHoldsTheChaseAndTheDelayedRoutines) {
  Hunt h(kAhead);
  h.InFront(8);
  h.enemy->SetDestinationAtStart();
  // At time scale 0 the frames still run but game time stands still, so five seconds bring no ray.
  // Once the scale is back, 0.1 seconds is enough for the detection, which shows that the loops
  // were held and not lost.
  h.g.clock().SetTimeScale(0);
  h.g.w.Seconds(5);
  EXPECT_EQ(h.Detections(), 0);
  h.g.clock().SetTimeScale(1);
  h.g.w.Seconds(0.1);
  EXPECT_EQ(h.Detections(), 1);
}

}  // namespace
}  // namespace lh::test
