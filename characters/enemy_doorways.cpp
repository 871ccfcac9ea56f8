/*
 * Stops a walking body short of a door leaf in its way, opens the door and lets the walk go on.
 * Find measures each doorway in the space of the leaf's parent, so crossing one shows as a change
 * in the sign of z. Each Walk first follows the passage under way, then either tends the current
 * hold or asks Across for a doorway ahead. Find has to run first, since Walk knows no other doors.
 */
#include "characters/enemy_doorways.h"

#include <algorithm>
#include <cmath>

#include "platform/animation.h"
#include "platform/physics.h"
#include "puzzle/door_controller.h"

namespace lh {
namespace {

// How far short of the leaf's plane the body's edge stops.
constexpr float kReachBeyondBody = 0.8f;

}  // namespace

// A rotation's w is the cosine of half its angle: w = 0.7071 gives 2 * 45 = 90 degrees. The
// absolute value folds q and -q, which are the same rotation, and the cap keeps rounding from
// pushing acos out of its domain.
float EnemyDoorway::OpenAngle() const {
  if (!door) return 0;
  const Quat q = closed.Inverse() * door->Object().LocalRotation();
  const float w = std::min(1.0f, std::abs(q.w));
  return 2 * std::acos(w) / kDegToRad;
}

Vec3 EnemyDoorway::Local(const Vec3& p) const {
  const SceneObject* frame = door ? door->Object().Parent() : nullptr;
  if (!frame) return {};
  return frame->Rotation().Inverse() * (p - frame->Position());
}

void EnemyDoorways::Find(const std::vector<Ref<SceneObject>>& groups) {
  doorways_.clear();
  held_ = nullptr;
  std::vector<DoorController*> doors;
  for (const Ref<SceneObject>& group : groups)
    if (group) group->GetComponentsInChildren(doors);
  for (DoorController* door : doors) {
    const SceneObject& leaf = door->Object();
    const auto* box = leaf.GetComponent<BoxCollider>();
    if (!box || !leaf.Parent()) continue;
    // The leaf's box in the frame: its extent along x is the doorway it shuts.
    const Vec3 a = leaf.LocalPosition() + leaf.LocalRotation() * (box->center - box->size * 0.5f);
    const Vec3 b = leaf.LocalPosition() + leaf.LocalRotation() * (box->center + box->size * 0.5f);
    // The leaf's rotation can swap the two corners along x, hence the min and max.
    doorways_.push_back({door, leaf.LocalRotation(), std::min(a.x, b.x), std::max(a.x, b.x)});
  }
}

// The angle alone is not enough: a leaf that has begun to shut may still stand wide.
bool EnemyDoorways::Clear(const EnemyDoorway& d, float clearAngle) {
  const AnimationController* animator = d.door->animator.get();
  return animator && animator->GetBool("Open") && d.OpenAngle() >= clearAngle;
}

const EnemyDoorway* EnemyDoorways::Across(const Vec3& at, const Vec3& heading, float radius,
                                          float clearAngle) const {
  const float reach = radius + kReachBeyondBody;
  for (const EnemyDoorway& d : doorways_) {
    if (!d.door || (clearAngle >= 0 && (d.door->isLocked || Clear(d, clearAngle)))) continue;
    if (!d.door || !d.door->Object().ActiveInHierarchy()) continue;
    const Vec3 p = d.Local(at);
    if (std::abs(p.y) > 3 || std::abs(p.z) > reach) continue;  // another floor, or not near
    const Vec3 v = d.Local(at + heading) - p;
    if (p.z * v.z >= 0 || std::abs(v.z) < 0.3f) continue;       // not going across it
    // With p.x = 0.2, p.z = 1 and v = (0.6, 0, -0.8), x is 0.2 + 0.6 * 1.25 = 0.95. The check
    // above keeps v.z away from zero here.
    const float x = p.x + v.x * (-p.z / v.z);                   // where its path meets the plane
    if (x >= d.from - radius && x <= d.to + radius) return &d;  // its body would meet the leaf
  }
  return nullptr;
}

EnemyDoorways::Step EnemyDoorways::Walk(const SceneObject& body, NavAgent& agent, float radius,
                                        float clearAngle, float patience, double now) {
  const Vec3 at = body.Position();
  if (passing_) {
    const Vec3 p = passing_->Local(at);
    if (p.z * passingSide_ < 0) {
      passed_ = true;
      passing_ = nullptr;
    } else if (std::abs(p.z) > 2 * (radius + kReachBeyondBody)) {
      passing_ = nullptr;  // turned away
    }
  }
  if (held_) {
    // A held agent is stopped, so its destination, not its velocity, tells whether it still means
    // to cross.
    const Vec3 dest = held_->Local(agent.Destination());
    const bool stillAcross = dest.z * heldSide_ < 0;
    if (!held_->door || !stillAcross || Clear(*held_, clearAngle)) {
      held_ = nullptr;
      agent.SetStopped(false);
      return Step::kFree;
    }
    DoorController& door = *held_->door;
    // The wait counts from the start of the hold; opening the door again does not restart it.
    if (door.isLocked || now - heldSince_ > patience) {
      held_ = nullptr;
      agent.SetStopped(false);
      return Step::kGaveUp;
    }
    // Shut and still: open it. While it swings (shut or open) there is nothing to do but wait.
    if (door.animator && !door.animator->GetBool("Open") && !door.animator->IsInTransition(0)) {
      door.isEnemy = true;
      door.DoorOpen();
    }
    return Step::kHeld;
  }
  Vec3 heading = agent.Velocity();
  heading.y = 0;
  if (heading.Length() < 0.05f) return Step::kFree;
  heading = heading.Normalized();
  if (!passing_)
    if (const EnemyDoorway* across = Across(at, heading, radius, -1)) {
      passing_ = across;
      passingSide_ = across->Local(at).z > 0 ? 1.0f : -1.0f;
    }
  const EnemyDoorway* ahead = Across(at, heading, radius, clearAngle);
  if (!ahead) return Step::kFree;
  held_ = ahead;
  heldSide_ = ahead->Local(at).z > 0 ? 1.0f : -1.0f;
  heldSince_ = now;
  agent.SetStopped(true);
  // With held_ now set, this second call takes the branch above and returns there, so a shut door
  // is opened in the same frame.
  return Walk(body, agent, radius, clearAngle, patience, now);
}

}  // namespace lh
