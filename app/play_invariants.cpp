#include "app/play_invariants.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/viewpoint.h"
#include "characters/player_handler.h"
#include "engine/ads/ad_networks.h"
#include "engine/core/scene.h"
#include "level/drop_point.h"
#include "level/game_manager.h"
#include "level/interactable_objects.h"
#include "platform/audio.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace lh::app {
namespace {

// Items are looked at every this many frames (each look walks the floor around every item).
constexpr int kItemFrames = 30;
// A body may touch a solid by this much (contacts settle a little into each other).
constexpr float kTouch = 0.12f;
// Frames a rule may be off before it counts as broken: the physics settles a body pushed into a
// wall within a few steps, and a pause is lifted on the frame after the ad's end is reported.
constexpr int kSettleFrames = 12;

std::string At(const Vec3& p) {
  char s[64];
  std::snprintf(s, sizeof s, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return s;
}

bool Moving(const SceneObject& item) {
  const auto* body = item.GetComponent<Rigidbody>();
  return body && !body->IsKinematic() && !body->IsSleeping() && body->Velocity().Length() > 0.05f;
}

}  // namespace

bool WithinReach(Runtime& runtime, const PlayerHandler& player, SceneObject& item) {
  Navigation* nav = runtime.Engine().navigation;
  if (!nav || !nav->HasMesh()) return true;
  Vec3 feet;
  if (!FeetOnMesh(runtime, player, feet)) return true;  // not on the floor now: ask again later
  const SceneObject& body = player.Object();
  const float lift = body.Position().y - feet.y;
  const float eye =
      player.playerCamera ? player.playerCamera->Position().y - body.Position().y : 1.3f;
  const Vec3 centre = AimPoint(item);
  for (const float reach : {0.0f, 0.7f, 1.2f, 1.8f, 2.4f, 3.0f}) {
    for (int k = 0; k < (reach > 0 ? 12 : 1); ++k) {
      const Vec3 dir = Quat::AngleAxis(30.0f * static_cast<float>(k), Vec3::Up()) * Vec3{0, 0, 1};
      for (const float below : {0.3f, 1.6f, 3.2f}) {
        const Vec3 probe = centre + dir * reach - Vec3{0, below, 0};
        Vec3 spot;
        if (!nav->SamplePosition(probe, 0.8f, spot)) continue;
        Vec3 off = spot - probe;
        off.y = 0;
        if (off.Length() > 0.5f || spot.y > centre.y + 0.5f || spot.y < centre.y - 4.5f) continue;
        if (!CanSee(runtime, player, spot + Vec3{0, lift + eye, 0}, item)) continue;
        std::vector<Vec3> corners;
        if (nav->FindPath(feet, spot, corners) && !corners.empty() &&
            Vec3::Distance(corners.back(), spot) < 0.5f)
          return true;
      }
    }
  }
  return false;
}

std::string PlayInvariants::Check() {
  std::string broke = SoundNotLeftPaused();
  GameManager* game = GameManager::instance();
  if (!broke.empty() || !game || !game->playerHandler || !runtime_.ActiveScene()) return broke;
  const PlayerHandler& player = *game->playerHandler;
  if (game->isGameOver) return {};  // caught or won: the player is not moving through the house
  if (!(broke = BodyClearOfSolids(player)).empty()) return broke;
  if (++itemsSince_ < kItemFrames) return {};
  itemsSince_ = 0;
  return ItemsWithinReach(player);
}

std::string PlayInvariants::ItemsWithinReach(const PlayerHandler& player) {
  std::vector<DropGuard*> handled;  // the items the player has taken at least once
  for (const auto& root : runtime_.ActiveScene()->Roots()) root->GetComponentsInChildren(handled);
  for (DropGuard* guard : handled) {
    SceneObject& item = guard->Object();
    // In the hand, or used: its object is out of the world.
    if (!item.ActiveInHierarchy() || Moving(item)) continue;
    if (!WithinReach(runtime_, player, item))
      return "rule (b): the item \"" + item.Name() + "\" at " + At(item.Position()) +
             " lies where the player, at " + At(player.Object().Position()) +
             ", cannot walk to it with the doors as they are";
  }
  return {};
}

std::string SolidInBody(Runtime& runtime, const PlayerHandler& player) {
  Physics* physics = runtime.Engine().physics;
  const CapsuleCollider* capsule = player.playerCapsuleCollider.get();
  if (!physics || !capsule) return {};
  const SceneObject& body = player.Object();
  // Rays toward the body's axis from outside it, at its waist and chest: a surface met closer to
  // the axis than the body's radius is a solid inside the body.
  constexpr float kFrom = 1.5f;
  const float radius = capsule->radius;
  // Every layer but the body's own (the rays would meet the body first).
  const std::uint32_t others = ~(1u << static_cast<unsigned>(body.Layer()));
  Ray rays[16];
  RaycastHit hits[16];
  int n = 0;
  for (const float up : {0.0f, 0.8f}) {
    const Vec3 axis = body.Position() + Vec3{0, up, 0};
    for (int k = 0; k < 8; ++k) {
      const Vec3 dir = Quat::AngleAxis(45.0f * static_cast<float>(k), Vec3::Up()) * Vec3{0, 0, 1};
      rays[n++] = {axis + dir * kFrom, dir * -1.0f, kFrom + radius};
    }
  }
  if (physics->Raycasts(rays, others, hits) == 0) return {};
  for (const RaycastHit& hit : hits) {
    if (!hit.object) continue;
    const SceneObject& solid = *hit.object;
    if (&solid == &body || solid.GetComponent<InteractableObjects>()) continue;
    if (const auto* rb = solid.GetComponent<Rigidbody>(); rb && !rb->IsKinematic()) continue;
    if (solid.Name() == "Enemy") continue;  // a body that walks, not a solid
    const float depth = radius - std::fabs(kFrom - hit.distance);
    if (depth > kTouch)
      return "the player's body at " + At(body.Position()) + " is " + std::to_string(depth) +
             " inside \"" + solid.Path() + "\"";
  }
  return {};
}

std::string PlayInvariants::BodyClearOfSolids(const PlayerHandler& player) {
  const std::string inside = SolidInBody(runtime_, player);
  insideFrames_ = inside.empty() ? 0 : insideFrames_ + 1;
  return insideFrames_ > kSettleFrames ? "rule (c): " + inside : std::string();
}

std::string PlayInvariants::SoundNotLeftPaused() {
  const Audio* audio = runtime_.Engine().audio;
  const SimulatedAdNetworks* ads = SimulatedAdNetworks::Of(runtime_.Engine());
  const bool covered = ads && ads->Panel().open;
  pausedFrames_ = audio && audio->Paused() && !covered ? pausedFrames_ + 1 : 0;
  if (pausedFrames_ > kSettleFrames)
    return "rule (d): the sound is paused with no ad on the screen (for " +
           std::to_string(pausedFrames_) + " frames)";
  return {};
}

}  // namespace lh::app
