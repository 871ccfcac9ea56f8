#include "characters/enemy_controller.h"

#include "characters/player_handler.h"
#include "level/game_manager.h"
#include "puzzle/door_controller.h"
#include "ui/ui_manager.h"

namespace lh {
namespace {

constexpr const char* kFrontSight = "StartRayCast_Coroutine";
constexpr const char* kBackSight = "StartRayCast_Coroutine_Back";
constexpr const char* kFollow = "FollowPlayer";
constexpr const char* kGiveUp = "CheckDistanceBTW_Enemy_And_Target";
// Units a chase must close on its target in ten seconds to count as getting anywhere.
constexpr float kProgress = 1.0f;
// A path that ends this near a patrol point reaches it.
constexpr float kPointReach = 1.5f;

void Play(const Ref<AudioSource>& source) {
  if (source) source->Play();
}

}  // namespace

void EnemyController::Start() {
  Singleton();
  Initialize();
  // The objective's OK can come before this enemy has started (on the level's first frame): it
  // then found no enemy to send off, so the enemy goes by itself.
  if (GameManager* game = GameManager::instance();
      game && game->isLevelStarted && instance() == this)
    SetDestinationAtStart();
}

void EnemyController::Singleton() {
  EnemyController* current = instance();
  if (current && current != this) {
    Object().Destroy();
    return;
  }
  SingleInstance<EnemyController>::Register(*this);
}

void EnemyController::Initialize() {
  waitForSeconds_RayCastRight = WaitForSeconds{0.1f};
  waitForSeconds_RayCastLeft = WaitForSeconds{0.05f};
  waitForSeconds_RayCastMiddle = WaitForSeconds{0.05f};
  waitForSeconds_Back = WaitForSeconds{0.5f};
  if (agent) agent->SetAutoBraking(false);
  currentPatrolPoints = patrolPoints.empty() ? nullptr : &patrolPoints[0];
  doorways_.Find(doorGroups);
  // The enemy belongs to the part of the house its patrols walk: a re-placement (switched off by a
  // task and brought back) never puts it on a patch it could not walk from.
  if (agent) {
    std::vector<Vec3> home;
    for (const LevelPatrolPoints& set : patrolPoints)
      for (const Ref<SceneObject>& point : set.patrolPoints)
        if (point) home.push_back(point->Position());
    agent->SetHome(std::move(home));
  }
}

void EnemyController::SetDestinationAtStart() {
  GoToDestination();
}

void EnemyController::GiveGraceAfterRevive() {
  const double now = Engine().clock->Time();
  graceEndsAt_ = now + graceAfterRevive;
  // A fresh start: it begins again on the far patrol of the revive point nearest the player.
  GameManager* game = GameManager::instance();
  if (!game || !game->playerHandler) return;
  const Vec3 player = game->playerHandler->Object().Position();
  const RevivePatrol* chosen = nullptr;
  for (const RevivePatrol& r : revivePatrols)
    if (r.point && r.patrol >= 0 && static_cast<std::size_t>(r.patrol) < patrolPoints.size() &&
        (!chosen || Vec3::Distance(r.point->Position(), player) <
                        Vec3::Distance(chosen->point->Position(), player)))
      chosen = &r;
  if (!chosen) return;
  revivePatrol_ = &patrolPoints[static_cast<std::size_t>(chosen->patrol)];
  revivePatrolEndsAt_ = now + revivePatrolSeconds;
  destinationPoint = 0;
  const auto& points = revivePatrol_->patrolPoints;
  if (agent && !points.empty() && points[0] && agent->Warp(points[0]->Position()))
    destinationPoint = 1;
}

const LevelPatrolPoints* EnemyController::Patrol() const {
  return revivePatrol_ && Engine().clock->Time() < revivePatrolEndsAt_ ? revivePatrol_
                                                                       : currentPatrolPoints;
}

bool EnemyController::InGrace() const {
  return Engine().clock->Time() < graceEndsAt_;
}

void EnemyController::GoToDestination() {
  const LevelPatrolPoints* patrol = Reachable(Patrol());
  if (!isPlayerDetected && OnMesh() && patrol && !patrol->patrolPoints.empty()) {
    const auto& points = patrol->patrolPoints;
    // A smaller set than the index we were at: carry on from the same place in the new set.
    const int count = static_cast<int>(points.size());
    destinationPoint = ((destinationPoint % count) + count) % count;
    // A point beyond a locked door is passed over: it walks to the next one it can reach.
    for (int tries = 0;
         tries < count && !CanWalkTo(points[static_cast<std::size_t>(destinationPoint)]); ++tries)
      destinationPoint = (destinationPoint + 1) % count;
    agent->SetStopped(false);
    agent->SetSpeed(agentSpeed);
    if (const Ref<SceneObject>& point = points[static_cast<std::size_t>(destinationPoint)])
      agent->SetDestination(point->Position());
    destinationPoint = (destinationPoint + 1) % count;
    if (animator) {
      animator->SetBool("Walk", true);
      animator->SetBool("Idle", false);
    }
  }
  if (!IsRoutineRunning(kFrontSight)) StartRoutine(StartRayCast_Coroutine(), kFrontSight);
  if (isBackRayCast && !IsRoutineRunning(kBackSight))
    StartRoutine(StartRayCast_Coroutine_Back(), kBackSight);
}

bool EnemyController::PathEndsWithin(Navigation& navigation, const Vec3& to, float reach) const {
  return navigation.FindPath(Object().Position(), to, pathCorners_) && !pathCorners_.empty() &&
         Vec3::Distance(pathCorners_.back(), to) < reach;
}

bool EnemyController::CanWalkTo(const Ref<SceneObject>& point) const {
  Navigation* navigation = Engine().navigation;
  if (!point || !navigation || !navigation->HasMesh()) return true;
  return PathEndsWithin(*navigation, point->Position(), kPointReach);
}

const LevelPatrolPoints* EnemyController::Reachable(const LevelPatrolPoints* patrol) const {
  if (!patrol || !OnMesh()) return patrol;
  for (const Ref<SceneObject>& point : patrol->patrolPoints)
    if (CanWalkTo(point)) return patrol;
  // Not one point of it can be reached (the doors to that part of the house are still locked):
  // rather than wait at the locked door, it walks the first of the scene's patrols for that case
  // that it can reach.
  for (const int fallback : fallbackPatrols) {
    if (fallback < 0 || static_cast<std::size_t>(fallback) >= patrolPoints.size()) continue;
    const LevelPatrolPoints& other = patrolPoints[static_cast<std::size_t>(fallback)];
    for (const Ref<SceneObject>& point : other.patrolPoints)
      if (CanWalkTo(point)) return &other;
  }
  return patrol;
}

void EnemyController::GoIdle() {
  isIdle = true;
  isPlayerDetected = false;
  if (OnMesh()) agent->SetStopped(true);
  if (animator) {
    animator->SetBool("Idle", true);
    animator->SetBool("Walk", false);
  }
  StartRoutine(StartMovingAgain(), "StartMovingAgain");
}

TimedRoutine EnemyController::StartMovingAgain() {
  co_await WaitForSeconds{idleTime};
  isIdle = false;
  if (OnMesh()) agent->SetStopped(false);
  GoToDestination();
}

void EnemyController::OnTriggerEnter(SceneObject& other) {
  if (other.CompareTag("IdleWayPoint")) {
    if (!isPlayerDetected) GoIdle();
  } else if (other.CompareTag("WalkWayPoint")) {
    GoToDestination();
  }
}

void EnemyController::KeepToDoors() {
  const GameManager* game = GameManager::instance();
  if (isIdle || !OnMesh() || (game && game->isGameOver)) {
    doorways_.Forget();  // it stands for its own reasons, and goes on when they end
    return;
  }
  const EnemyDoorways::Step step = doorways_.Walk(Object(), *agent, agent->radius, doorClearAngle,
                                                  doorPatience, Engine().clock->Time());
  if (step == EnemyDoorways::Step::kGaveUp && !isPlayerDetected) GoToDestination();
}

void EnemyController::Update() {
  KeepToDoors();
  Sound();
  if (!isIdle && !isPlayerDetected && OnMesh() && !agent->PathPending() &&
      agent->RemainingDistance() < 0.5f)
    GoToDestination();
  GameManager* game = GameManager::instance();
  if (isPlayerDetected && game && !game->isGameOver && !InGrace() && target &&
      Vec3::Distance(target->Position(), Object().Position()) < attackDistance)
    Strike();
  game = GameManager::instance();
  if (game && game->isGameOver && game->playerHandler && lookAtTransform) {
    SceneObject& player = game->playerHandler->Object();
    Vec3 to = lookAtTransform->Position() - player.Position();
    to.y = 0;
    if (to.Length() > 1e-4f) player.SetRotation(Quat::LookRotation(to));
  }
}

TimedRoutine EnemyController::StartRayCast_Coroutine() {
  co_await waitForSeconds_RayCastMiddle;
  RayCast(rayCastPosition_Middle, {});
  co_await waitForSeconds_RayCastRight;
  RayCast(rayCastPosition_Right, {});
  co_await waitForSeconds_RayCastLeft;
  RayCast(rayCastPosition_Left, {});
  StartRoutine(StartRayCast_Coroutine(), kFrontSight);
}

TimedRoutine EnemyController::StartRayCast_Coroutine_Back() {
  co_await waitForSeconds_Back;
  RayCast(rayCastPosition_Back_Middle, {});
  co_await waitForSeconds_Back;
  RayCast(rayCastPosition_Back_Right, {});
  co_await waitForSeconds_Back;
  RayCast(rayCastPosition_Back_Left, {});
  StartRoutine(StartRayCast_Coroutine_Back(), kBackSight);
}

void EnemyController::RayCast(const Ref<SceneObject>& startPos, RaycastHit hit) {
  Physics* physics = Engine().physics;
  if (!startPos || !physics) return;
  if (!physics->Raycast(startPos->Position(), startPos->Forward(), rayCastDistance, detectionLayer,
                        hit) ||
      !hit.object)
    return;
  SceneObject& seen = *hit.object;
  if (seen.CompareTag("Player")) {
    if (isPlayerDetected || InGrace()) return;
    Engine().log->Write("Player Detected");
    target = &seen;
    isPlayerDetected = true;
    if (GameManager* game = GameManager::instance()) Play(game->player_Detected_AudioSource);
    StartChaseLoops();
  } else if (seen.CompareTag("Door") || seen.CompareTag("Drawer")) {
    auto* door = seen.GetComponent<DoorController>();
    doorController = door;
    if (!door) return;
    door->isEnemy = true;
    door->DoorOpen();
  }
}

void EnemyController::StartChaseLoops() {
  StartRoutine(CheckDistanceBTW_Enemy_And_Target(), kGiveUp);
  StartRoutine(FollowPlayer(), kFollow);
}

TimedRoutine EnemyController::FollowPlayer() {
  if (!isPlayerDetected) co_return;
  co_await WaitForSeconds{0.1f};
  if (OnMesh()) {
    agent->SetSpeed(agentSpeed);
    if (animator) {
      animator->SetBool("Walk", true);
      animator->SetBool("Idle", false);
    }
    if (target) agent->SetDestination(target->Position());
  }
  if (runWhileFollow) {
    if (animator) animator->SetTrigger("Run");
    if (agent) agent->SetSpeed(agentRunningSpeed);
  }
  Engine().log->Write("Player Detected Follow Coroutine");
  StartRoutine(FollowPlayer(), kFollow);
}

TimedRoutine EnemyController::CheckDistanceBTW_Enemy_And_Target() {
  const float before = target ? Vec3::Distance(target->Position(), Object().Position()) : 0.0f;
  co_await WaitForSeconds{10};
  const float distance = target ? Vec3::Distance(target->Position(), Object().Position()) : 0.0f;
  // A target it cannot walk up to, and ten seconds of chase that brought it no nearer: it has lost
  // the target as surely as one that got away.
  const bool stuck = distance > before - kProgress && !CanReach(*target);
  if (distance > distanceBTWPlayerandEnemy_X_Axis || (target && stuck)) {
    StopRoutines(kFollow);
    isPlayerDetected = false;
    GoIdle();
    co_return;
  }
  StartRoutine(CheckDistanceBTW_Enemy_And_Target(), kGiveUp);
}

bool EnemyController::CanReach(const SceneObject& what) const {
  Navigation* navigation = Engine().navigation;
  // Off the mesh it walks nowhere at all, toward any target: nothing to judge by, so it goes on.
  if (!navigation || !navigation->HasMesh() || !OnMesh()) return true;
  return PathEndsWithin(*navigation, what.Position(), attackDistance);
}

void EnemyController::GoToPlayerCustom(SceneObject& targetPos, bool value) {
  isPlayerDetected = true;
  target = &targetPos;
  if (!value)
    if (GameManager* game = GameManager::instance()) Play(game->player_Detected_AudioSource);
  StartChaseLoops();
}

void EnemyController::CallOffChaseOf(const SceneObject& chased) {
  if (!isPlayerDetected || target.get() != &chased) return;
  StopRoutines(kFollow);
  StopRoutines(kGiveUp);
  isPlayerDetected = false;
  SetDestinationAfter_Drop(chased);
}

void EnemyController::SetDestinationAfter_Drop(const SceneObject& position) {
  if (isPlayerDetected || !agent) return;
  agent->SetDestination(position.Position());
  agent->SetSpeed(agentSpeed);
  if (animator) {
    animator->SetBool("Walk", true);
    animator->SetBool("Idle", false);
  }
}

void EnemyController::Strike() {
  StopAllRoutines();
  // That stopped any idle pause under way: nothing is left to end it, so the enemy is not idle.
  isIdle = false;
  Engine().log->Write("Attacking Player");
  if (Input* input = Engine().input) input->Rumble(strikeRumble, strikeRumbleSeconds);
  isPlayerDetected = false;
  GameManager* game = GameManager::instance();
  PlayerHandler* player = game && game->playerHandler ? game->playerHandler.get() : nullptr;
  if (player) player->Object().SetTag("Untagged");
  if (UIManager* ui = UIManager::instance(); ui && ui->playerControls)
    ui->playerControls->SetActive(false);
  if (target) {
    Vec3 to = target->Position() - Object().Position();
    to.y = 0;
    if (to.Length() > 1e-4f) Object().SetRotation(Quat::LookRotation(to));
  }
  if (agent) {
    agent->SetStopped(true);
    agent->SetSpeed(0);
  }
  if (animator) {
    animator->SetBool("Walk", false);
    animator->SetBool("Idle", false);
    animator->SetTrigger("Attack");
  }
  if (!game) return;
  game->isGameOver = true;
  if (player && player->_rigidBody) player->_rigidBody->SetKinematic(true);
  StartRoutine(game->WatchVideoAfterSomeSeconds(6), "WatchVideoAfterSomeSeconds");
  StartRoutine(TauntSoundSomeSeconds(2.07f), "TauntSoundSomeSeconds");
}

TimedRoutine EnemyController::TauntSoundSomeSeconds(float time) {
  co_await WaitForSeconds{time};
  if (GameManager* game = GameManager::instance()) Play(game->taunt_AudioSource);
}

void EnemyController::PlayHitSound() {
  GameManager* game = GameManager::instance();
  if (game) Play(game->hit_AudioSource);
  if (UIManager* ui = UIManager::instance(); ui && ui->bloodImage) ui->bloodImage->SetEnabled(true);
}

}  // namespace lh
