#include "level/drop_point.h"

#include <algorithm>
#include <string>

#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/text.h"

namespace lh {
namespace {

constexpr float kHandWidth = 0.25f;    // half-width of an item without a box
constexpr float kCheckSeconds = 0.5f;  // how often a guard looks where its item is
constexpr float kFloorNearby = 3.0f;   // an item this far from any walkable floor is out
constexpr float kBesideFloor = 0.9f;   // an item on a floor lies this near where one stands
constexpr std::uint32_t kEveryLayer = ~0u;

}  // namespace

Vec3 SweptDropPoint(Physics& physics, const Vec3& eye, const Vec3& ahead, float radius) {
  const Vec3 way = ahead - eye;
  const float length = way.Length();
  if (!(length > 1e-4f)) return eye;
  const Vec3 dir = way * (1 / length);
  // The item's outline as five parallel rays: its centre, and its sides across the way.
  Vec3 side = Vec3::Cross(dir, Vec3{0, 1, 0});
  side = side.Length() > 1e-4f ? side.Normalized() : Vec3{1, 0, 0};
  const Vec3 up = Vec3::Cross(side, dir).Normalized();
  const Vec3 offsets[] = {Vec3{}, side * radius, side * -radius, up * radius, up * -radius};
  float reach = length + radius;  // the item's front may reach this far along the way
  for (const Vec3& o : offsets) {
    RaycastHit hit;
    if (physics.Raycast(eye + o, dir, length + radius, kEveryLayer, hit))
      reach = std::min(reach, hit.distance);
  }
  return eye + dir * std::clamp(reach - radius, 0.0f, length);
}

float ItemRadius(const SceneObject& item) {
  const auto* box = item.GetComponent<BoxCollider>();
  if (!box) return kHandWidth;
  return std::max({box->size.x, box->size.y, box->size.z}) / 2;
}

void DropGuard::Taken(SceneObject& item) {
  DropGuard* guard = item.GetComponent<DropGuard>();
  if (!guard) guard = &item.AddComponent<DropGuard>();
  guard->takenFrom = item.Position();
  guard->takenRotation = item.Rotation();
}

void DropGuard::Update() {
  sinceCheck_ += Engine().clock->DeltaTime();
  if (sinceCheck_ < kCheckSeconds) return;
  sinceCheck_ = 0;
  const Navigation* nav = Engine().navigation;
  if (!nav || !nav->HasMesh()) return;
  auto* body = Object().GetComponent<Rigidbody>();
  const bool resting =
      !body || body->IsKinematic() || body->IsSleeping() || body->Velocity().Length() < 0.05f;
  const Vec3 at = Object().Position();
  Vec3 onFloor;
  std::string where;
  if (!nav->SamplePosition(at, kFloorNearby, onFloor)) {
    where = "out of every room";
  } else if (Physics* physics = Engine().physics; physics && resting) {
    // Lying on a floor (not on a table or a shelf), it must lie where a body can stand beside it:
    // not in a gap between a wall and the stairs, too narrow for anyone.
    RaycastHit below;
    if (physics->Raycast(at, Vec3{0, -1, 0}, kFloorNearby, kEveryLayer, below) && below.collider &&
        !below.collider->isTrigger && below.collider->navigationWalkable &&
        !nav->SamplePosition(below.point, kBesideFloor, onFloor))
      where = "in a gap no one can stand in";
  }
  if (where.empty()) return;
  Object().SetPosition(takenFrom);
  Object().SetRotation(takenRotation);
  if (body && !body->IsKinematic()) body->SetVelocity({});
  if (Log* log = Engine().log)
    log->Write("\"" + Object().Name() + "\" was " + where + " at (" + FormatFloat(at.x) + ", " +
               FormatFloat(at.y) + ", " + FormatFloat(at.z) +
               "); it is back where the player took it");
}

}  // namespace lh
