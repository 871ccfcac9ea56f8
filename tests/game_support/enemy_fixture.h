/*
 * Puts a hunting ground on top of a running Gameplay scene. The constructor lets Gameplay build
 * and start its scene, then adds the floor, the enemy's parts, the patrol points and the player's
 * body to the live scene, and wires them into the controller field by field. All this lies outside
 * Gameplay's scene builder, so a reload of the scene would not bring it back. Tests then move the
 * player with Hide and InFront, run frames through g.w and read the outcome from the controller or
 * the log.
 */
#pragma once
// The small gameplay scene with a floor to walk on and a complete enemy: agent, animation,
// six probes, a face to look at, and patrol points.

#include <vector>

#include "characters/enemy_controller.h"
#include "platform/animation.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "tests/game_support/gameplay_fixture.h"

namespace lh::test {

struct Hunt {
  Gameplay g;
  EnemyController* enemy = nullptr;
  NavAgent* agent = nullptr;
  AnimationController* animator = nullptr;
  SceneObject* player = nullptr;

  explicit Hunt(std::vector<Vec3> patrol = {{-10, 0, 0}, {10, 0, 0}, {0, 0, 10}},
                std::function<void(PreferenceStore&)> prepare = {})
      : g(std::move(prepare)) {
    Scene& s = g.w.scene();
    // The box is 0.2 thick and centred at y = -0.1, so its top lies at y = 0, where the enemy, the
    // player and the patrol points stand.
    s.CreateObject("Floor").AddComponent<BoxCollider>().size = {44, 0.2f, 44};
    s.Find("Floor")->SetPosition({0, -0.1f, 0});
    SceneObject& e = *g.enemy;
    e.SetLocalPosition({0, 0, -10});
    e.SetLocalRotation(Quat{});
    auto& shape = e.AddComponent<CapsuleCollider>();
    shape.InitHeight(3.5f);
    // Half of the height 3.5, so the capsule's lower end is at the object's origin, on the floor.
    shape.center = {0, 1.75f, 0};
    e.AddComponent<Rigidbody>().SetKinematic(true);
    agent = &e.AddComponent<NavAgent>();
    animator = &e.AddComponent<AnimationController>();
    animator->parameters = {{"Walk", AnimationParameter::Kind::kBool, false},
                            {"Idle", AnimationParameter::Kind::kBool, false},
                            {"Run", AnimationParameter::Kind::kTrigger, false},
                            {"Attack", AnimationParameter::Kind::kTrigger, false}};
    animator->states = {{"Idle", 1, true, {}, {}}, {"Attack", 1, false, {}, {}}};
    animator->transitions = {{"*", "Attack", {{"Attack", true}}, 0.1f, false, 1}};
    enemy = e.GetComponent<EnemyController>();
    enemy->agent = agent;
    enemy->animator = animator;
    enemy->lookAtTransform = &e.CreateChild("Face");
    enemy->lookAtTransform->SetLocalPosition({0, 3, 0.5f});
    // Probes are children of the enemy and turn with it. The back ones mirror the front ones
    // around 180: 155 is 25 to one side, 205 is 25 to the other.
    const auto probe = [&](const char* name, float yaw) {
      SceneObject& p = e.CreateChild(name);
      p.SetLocalPosition({0, 3, 0.1f});
      p.SetLocalRotation(Quat::Euler(0, yaw, 0));
      return Ref<SceneObject>(&p);
    };
    enemy->rayCastPosition_Middle = probe("Middle", 0);
    enemy->rayCastPosition_Right = probe("Right", 25);
    enemy->rayCastPosition_Left = probe("Left", -25);
    enemy->rayCastPosition_Back_Middle = probe("BackMiddle", 180);
    enemy->rayCastPosition_Back_Right = probe("BackRight", 155);
    enemy->rayCastPosition_Back_Left = probe("BackLeft", 205);
    enemy->rayCastDistance = 18;
    enemy->attackDistance = 2.2f;
    enemy->agentSpeed = 3.5f;
    enemy->agentRunningSpeed = 5.5f;
    enemy->idleTime = 4;
    LevelPatrolPoints set;
    for (std::size_t i = 0; i < patrol.size(); ++i) {
      SceneObject& point = s.CreateObject("Point" + std::to_string(i));
      point.SetPosition(patrol[i]);
      set.patrolPoints.emplace_back(&point);
    }
    // Both entries hold the same points, so the route does not depend on which one is used.
    enemy->patrolPoints = {set, set};
    // The player: out of sight, far behind the enemy, until a test puts it somewhere.
    player = &g.player->Object();
    auto& body = player->AddComponent<CapsuleCollider>();
    body.InitHeight(3.5f);
    body.center = {0, 1.75f, 0};
    g.player->_rigidBody = &player->AddComponent<Rigidbody>();
    g.player->_rigidBody->SetKinematic(true);
    Hide();
    g.w.Frames(1);
  }
  // From the enemy's start at (0, 0, -10) this is about 20.6 away, beyond the probes' 18.
  void Hide() { player->SetPosition({18, 0, -20}); }
  // Puts the player `distance` ahead of the enemy, in the middle probe's line.
  void InFront(float distance) {
    SceneObject& e = *g.enemy;
    // From the starting pose, InFront(5) gives (0, 0, -5).
    player->SetPosition(e.Position() + e.Forward() * distance);
  }
  int Detections() { return static_cast<int>(g.w.log().Count("Player Detected")); }
};

}  // namespace lh::test
