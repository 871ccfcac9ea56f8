/*
 * Finds scene objects by name, converts directions to angles, and works out where the player could
 * stand to see a target. FindViewSpot joins the parts: it samples the navigation mesh around the
 * target's AimPoint and takes the first floor spot from which CanSee succeeds. Positions are
 * handed back to the caller, who does the moving. ObjectFinder is the one piece that keeps state
 * between calls, a cache tied to one scene and its version.
 */
#include "app/viewpoint.h"

#include <cmath>
#include <vector>

#include "characters/player_handler.h"
#include "level/game_manager.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace lh::app {

namespace {

// Depth first, in the order of the tree: the first active object of that name, and the first
// of any.
SceneObject* Visit(SceneObject& o, const std::string& name, SceneObject*& first) {
  if (o.Name() == name) {
    if (o.ActiveInHierarchy()) return &o;
    // An inactive match is only noted; the search goes on through its children and later siblings
    // for an active one.
    if (!first) first = &o;
  }
  for (const auto& c : o.Children())
    if (SceneObject* f = Visit(*c, name, first)) return f;
  return nullptr;
}

}  // namespace

SceneObject* FindByName(Scene& scene, const std::string& name) {
  // Shared by the visits to all roots, so an active match in a later root still beats an inactive
  // one in an earlier root.
  SceneObject* first = nullptr;
  for (const auto& root : scene.Roots())
    if (SceneObject* f = Visit(*root, name, first)) return f;
  return first;
}

namespace {

// Walks the whole tree without stopping early, counting active and inactive objects alike, because
// the caller must know whether the name is unique.
void Count(SceneObject& o, const std::string& name, SceneObject*& first, int& count) {
  if (o.Name() == name) {
    if (!first) first = &o;
    ++count;
  }
  for (const auto& c : o.Children()) Count(*c, name, first, count);
}

}  // namespace

SceneObject* ObjectFinder::Find(Scene& scene, const std::string& name) {
  // A changed scene may hold a second object of a remembered name, so the whole cache is dropped.
  if (&scene != scene_ || scene.CreatedVersion() != version_) {
    unique_.clear();
    scene_ = &scene;
    version_ = scene.CreatedVersion();
  }
  if (const auto it = unique_.find(name); it != unique_.end()) {
    // The object may have been destroyed or renamed since it was stored; the entry is then erased
    // and the name counted again.
    if (SceneObject* o = it->second.get(); o && o->Name() == name) return o;
    unique_.erase(it);
  }
  SceneObject* first = nullptr;
  int count = 0;
  for (const auto& root : scene.Roots()) Count(*root, name, first, count);
  // With several matches the answer depends on which is active at the moment, so it is not stored.
  // With none, this returns null.
  if (count != 1) return FindByName(scene, name);
  unique_.emplace(name, Ref<SceneObject>(*first));
  return first;
}

Vec3 AimPoint(const SceneObject& target) {
  // The collider's centre is in local space, so it must go through the object's transform.
  if (auto* shape = target.GetComponent<Collider>()) return target.TransformPoint(shape->center);
  return target.Position();
}

PlayerHandler* ThePlayer() {
  GameManager* game = GameManager::instance();
  return game && game->playerHandler ? game->playerHandler.get() : nullptr;
}

namespace {
constexpr float kRadToDeg = 180.0f / 3.14159265f;
}  // namespace

float YawOf(const Vec3& v) {
  // The x component comes first so that +z gives 0 and +x gives 90.
  return std::atan2(v.x, v.z) * kRadToDeg;
}

float PitchOf(const Vec3& v) {
  // Clamping keeps a rounding error just beyond 1 from making asin return NaN. Straight down, y =
  // -1, gives 90.
  return -std::asin(std::fmax(-1.0f, std::fmin(1.0f, v.Normalized().y))) * kRadToDeg;
}

// Both ends of the range stay as they are: 270 becomes -90, while 180 and -180 are unchanged.
float WrapDegrees(float degrees) {
  while (degrees > 180) degrees -= 360;
  while (degrees < -180) degrees += 360;
  return degrees;
}

Quat Facing(const Vec3& from, const Vec3& to) {
  Vec3 d = to - from;
  d.y = 0;
  // Points that are almost directly above one another give no heading, so the result is the
  // identity rotation.
  return d.Length() < 1e-4f ? Quat{} : Quat::LookRotation(d);
}

bool CanSee(Runtime& runtime, const PlayerHandler& player, const Vec3& camera,
            SceneObject& target) {
  Physics* physics = runtime.Engine().physics;
  if (!physics) return true;
  const Vec3 to = AimPoint(target) - camera;
  RaycastHit hit;
  std::vector<Collider*> shapes;
  target.GetComponentsInChildren(shapes);
  // The probe can hit the target only if there is a collider on it or below it and its layer is in
  // the player's mask.
  const bool probed = !shapes.empty() &&
                      ((player.detectionLayerMask >> static_cast<unsigned>(target.Layer())) & 1u);
  // Only layer 0 blocks the view here. The ray stops at 90% of the distance, 1.8 for a target 2
  // away, so a surface right at the target does not count as a wall.
  if (!probed) return !physics->Raycast(camera, to, to.Length() * 0.9f, LayerBit(0), hit);
  if (!physics->Raycast(camera, to, player.rayCastDistance, player.detectionLayerMask, hit))
    return false;
  // The ray may strike a child's collider, so the hit counts if the target is anywhere up its
  // parent chain.
  for (const SceneObject* o = hit.object.get(); o; o = o->Parent())
    if (o == &target) return true;
  return false;
}

namespace {
// Height of the body's origin above the capsule's bottom: a capsule 1.6 high centred on the origin
// gives 0.8, and one centred 0.8 above it gives 0.
float Lift(const SceneObject& body) {
  if (auto* capsule = body.GetComponent<CapsuleCollider>())
    return capsule->Height() / 2 - capsule->center.y;
  return 1.0f;
}
}  // namespace

bool FeetOnMesh(Runtime& runtime, const PlayerHandler& player, Vec3& feet) {
  Navigation* nav = runtime.Engine().navigation;
  const SceneObject& body = player.Object();
  return nav && nav->SamplePosition(body.Position() - Vec3{0, Lift(body), 0}, 1.0f, feet);
}

bool FindViewSpot(Runtime& runtime, const PlayerHandler& player, SceneObject& target,
                  Vec3& bodyPosition, Vec3* feet) {
  Navigation* nav = runtime.Engine().navigation;
  if (!nav || !nav->HasMesh()) return false;
  const SceneObject& body = player.Object();
  const float lift = Lift(body);
  const Vec3 eye =
      player.playerCamera ? player.playerCamera->Position() - body.Position() : Vec3{0, 1.3f, 0};
  const Vec3 centre = AimPoint(target);
  Vec3 ahead = target.Forward();
  ahead.y = 0;
  // A target facing straight up or down has no horizontal front, so world forward stands in.
  if (ahead.Length() < 1e-3f) ahead = Vec3::Forward();
  ahead = ahead.Normalized();
  // Nearer rings are tried first, and the first spot that passes wins; at most 64 probes are made.
  for (const float reach : {1.2f, 1.8f, 2.4f, 3.0f}) {
    for (int k = 0; k < 16; ++k) {
      const int i = k % 8;
      const float drop = k < 8 ? 1.2f : 2.8f;  // things on tables, then things up on doors
      // Fans out from the front, alternating sides: 0, 45, -45, 90, -90, 135, -135, 180.
      const float turn = 45.0f * static_cast<float>((i + 1) / 2) * (i % 2 ? 1.0f : -1.0f);
      const Vec3 dir = Quat::AngleAxis(turn, Vec3::Up()) * ahead;
      const Vec3 probe = centre + dir * reach - Vec3{0, drop, 0};
      Vec3 spot;
      if (!nav->SamplePosition(probe, 1.6f, spot)) continue;
      Vec3 off = spot - probe;
      off.y = 0;
      // The floor the object stands over, not the top of a table beside it.
      if (off.Length() > 0.5f || spot.y > centre.y - 0.3f || spot.y < centre.y - 4.5f) continue;
      // Lifts the floor point to the body's origin, with 0.05 extra to start just clear of the
      // floor.
      const Vec3 at = spot + Vec3{0, lift + 0.05f, 0};
      // Only the camera's height is used; its sideways offset belongs to the body's present
      // heading, which may differ at the new spot.
      if (!CanSee(runtime, player, at + Vec3{0, eye.y, 0}, target)) continue;
      bodyPosition = at;
      if (feet) *feet = spot;
      return true;
    }
  }
  return false;
}

}  // namespace lh::app
