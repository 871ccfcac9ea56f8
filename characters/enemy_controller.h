#pragma once
// The enemy: walks its patrol sets on the navigation mesh, sees the player with timed rays, opens
// doors in its way, chases, gives up, and catches the player with one strike.

#include <vector>

#include "characters/enemy_doorways.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/navigation.h"
#include "platform/object_ref.h"
#include "platform/physics.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/single_instance.h"

namespace lh {

class DoorController;

// One patrol set: the points the enemy walks in order.
struct LevelPatrolPoints {
  std::vector<Ref<SceneObject>> patrolPoints;
};

// Where the enemy goes when the player is revived at `point`: patrol set `patrol` (an index of
// patrolPoints), from its first point, for revivePatrolSeconds, whatever zone the player is in.
struct RevivePatrol {
  Ref<SceneObject> point;
  int patrol = 0;
};

class EnemyController : public Component {
 public:
  static EnemyController* instance() { return SingleInstance<EnemyController>::Get(); }

  Ref<NavAgent> agent;
  Ref<AnimationController> animator;
  Ref<SceneObject> lookAtTransform;
  // Its walk and run, its idle pause, how far it sees and strikes: the scene's
  // (scripts/enemy.py), with no numbers of their own here to disagree with it.
  float agentSpeed = 0;
  float agentRunningSpeed = 0;
  float idleTime = 0;
  float rayCastDistance = 0;
  float attackDistance = 0;
  // How hard and how long its strike shakes the player's game controller.
  float strikeRumble = 1, strikeRumbleSeconds = 0.5f;
  float distanceBTWPlayerandEnemy_X_Axis = 15;
  // Seconds after a revive in which the enemy neither spots nor strikes the player.
  float graceAfterRevive = 5;
  std::vector<LevelPatrolPoints> patrolPoints;
  // The doors it keeps to (every door under these objects): it goes through a doorway only once
  // the leaf stands `doorClearAngle` degrees open, and turns back after `doorPatience` seconds
  // before one that will not open.
  std::vector<Ref<SceneObject>> doorGroups;
  float doorClearAngle = 75;
  float doorPatience = 4;
  // What the player hears of it: its steps while it moves (the running ones when it runs faster
  // than it walks), a breath as it comes through a doorway, and the chase's music while it hunts.
  Ref<AudioSource> stepsAudioSource, breathAudioSource, chaseMusic;
  AudioClipRef walkSteps, runSteps;
  float idleBreathSeconds = 3;  // between breaths while it stands
  std::vector<RevivePatrol> revivePatrols;
  float revivePatrolSeconds = 30;
  // The patrol sets (indices of patrolPoints) it walks while every point of the one chosen for it
  // lies beyond a locked door: the first of them it can reach. None: it goes as near as it can.
  std::vector<int> fallbackPatrols;
  Ref<SceneObject> rayCastPosition_Right, rayCastPosition_Middle, rayCastPosition_Left;
  Ref<SceneObject> rayCastPosition_Back_Right, rayCastPosition_Back_Middle,
      rayCastPosition_Back_Left;
  bool isBackRayCast = false;
  std::uint32_t detectionLayer = 0xffffffffu;
  int destinationPoint = 0;
  bool isIdle = false;
  bool isPlayerDetected = false;
  bool runWhileFollow = false;
  WaitForSeconds waitForSeconds_RayCastRight{0}, waitForSeconds_RayCastLeft{0},
      waitForSeconds_RayCastMiddle{0}, waitForSeconds_Back{0};
  Ref<DoorController> doorController;
  Ref<SceneObject> target;
  // The active patrol set: an entry of patrolPoints, or null when there is none.
  const LevelPatrolPoints* currentPatrolPoints = nullptr;

  // Starts or restarts the patrol.
  void SetDestinationAtStart();
  // The player was revived: leaves them alone for graceAfterRevive seconds of game time.
  void GiveGraceAfterRevive();
  // Stands idle for idleTime, then walks on along the patrol.
  void GoIdle();
  // Chases `targetPos`; `value` true is a silent alert (no detection sound).
  void GoToPlayerCustom(SceneObject& targetPos, bool value);
  // If the chase is after `chased`, ends it and walks to where it stands, as to a noise.
  void CallOffChaseOf(const SceneObject& chased);
  // Unless chasing, walks to where `position` stands now (an item was dropped there).
  void SetDestinationAfter_Drop(const SceneObject& position);
  TimedRoutine TauntSoundSomeSeconds(float time);
  // The strike's moment of impact (an animation event).
  void PlayHitSound();

  void OnTriggerEnter(SceneObject& other) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void Singleton();
  void Initialize();
  void GoToDestination();
  TimedRoutine StartMovingAgain();
  TimedRoutine StartRayCast_Coroutine();
  TimedRoutine StartRayCast_Coroutine_Back();
  void RayCast(const Ref<SceneObject>& startPos, RaycastHit hit);
  TimedRoutine FollowPlayer();
  TimedRoutine CheckDistanceBTW_Enemy_And_Target();
  void StartChaseLoops();
  void Strike();
  bool OnMesh() const { return agent && agent->IsOnNavMesh(); }
  bool InGrace() const;
  // Keeps the walk to the doors: holds it before a leaf in its way.
  void KeepToDoors();
  // Steps, breath and chase music, as it goes now (enemy_sounds.cpp).
  void Sound();
  // The patrol it walks now: the revive's for a while after one, else the one the zones chose.
  const LevelPatrolPoints* Patrol() const;
  bool CanWalkTo(const Ref<SceneObject>& point) const;
  const LevelPatrolPoints* Reachable(const LevelPatrolPoints* patrol) const;
  // A path leads to within striking distance of `what`.
  bool CanReach(const SceneObject& what) const;
  // The mesh's path from the enemy to `to` ends within `reach` of it.
  bool PathEndsWithin(Navigation& navigation, const Vec3& to, float reach) const;

  // The path checks' corners, kept between them so that a check in play allocates nothing.
  mutable std::vector<Vec3> pathCorners_;
  double graceEndsAt_ = -1;  // game time
  EnemyDoorways doorways_;
  const LevelPatrolPoints* revivePatrol_ = nullptr;
  double revivePatrolEndsAt_ = -1;  // game time
  bool hunting_ = false;            // the chase music is on
  double nextBreath_ = 0;           // game time
};

}  // namespace lh
