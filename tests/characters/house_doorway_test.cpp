// The enemy and the doors of the stock house: it passes a doorway only through an open door.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/navigation.h"
#include "platform/physics.h"
#include "puzzle/door_controller.h"
#include "tests/game_support/stock_house.h"

namespace lh::test {
namespace {

// A doorway as a body meets it: the leaf's hinge and the frame it turns in.
struct Doorway {
  DoorController* door;
  float width;
  Vec3 last{};  // the enemy in the frame's terms, a frame ago
};

Vec3 InFrame(const SceneObject& frame, const Vec3& p) {
  const Vec3 d = p - frame.Position();
  return {Vec3::Dot(d, frame.Right()), d.y, Vec3::Dot(d, frame.Forward())};
}

// Degrees between the leaf and its frame over the floor: 0 shut.
float Opened(const DoorController& door) {
  const Vec3 a = door.Object().Right(), b = door.Object().Parent()->Right();
  return std::acos(std::clamp(a.x * b.x + a.z * b.z, -1.0f, 1.0f)) * 180 / 3.14159265f;
}

TEST(HouseDoorways, OnALongPatrolThroughEveryDoorTheEnemyCrossesOnlyOpenDoorways) {
  StockHouse h;
  h.w.Frames(1);
  // Every door in play: nothing locked, every doorway open to its paths.
  for (Component* c : h.w.scene().CreatedComponents()) {
    if (auto* gate = dynamic_cast<NavGate*>(c)) gate->SetClosed(false);
    if (auto* door = dynamic_cast<DoorController*>(c)) door->isLocked = false;
  }
  h.Begin();
  h.playerObject().SetTag("Untagged");  // out of its sight: the walk is all patrol
  EnemyController& enemy = h.enemy();
  SceneObject& body = enemy.Object();

  std::vector<Doorway> doorways;
  for (Component* c : h.w.scene().CreatedComponents())
    if (auto* door = dynamic_cast<DoorController*>(c); door && door->Object().Parent())
      if (const auto* box = door->Object().GetComponent<BoxCollider>())
        doorways.push_back({door, box->size.x, InFrame(*door->Object().Parent(), body.Position())});
  ASSERT_GT(doorways.size(), 10u);

  int crossings = 0;
  const int sets = static_cast<int>(enemy.patrolPoints.size());
  for (int frame = 0; frame < 60 * 40 * sets; ++frame) {
    if (frame % (60 * 40) == 0)  // as the player walking into each zone in turn would
      enemy.currentPatrolPoints = &enemy.patrolPoints[static_cast<std::size_t>(frame / 2400)];
    h.w.Frames(1);
    for (Doorway& d : doorways) {
      const Vec3 now = InFrame(*d.door->Object().Parent(), body.Position());
      if ((now.z > 0) != (d.last.z > 0) && std::abs(now.y) < 3) {
        const float t = d.last.z / (d.last.z - now.z);
        const float x = d.last.x + (now.x - d.last.x) * t;
        if (x > 0 && x < d.width) {
          ++crossings;
          EXPECT_GE(Opened(*d.door), 60.0f)
              << "through " << d.door->Object().Parent()->Name() << " at " << frame / 60.0 << " s";
        }
      }
      d.last = now;
    }
  }
  EXPECT_GT(crossings, 20) << "a patrol of the whole house goes through many doorways";
  EXPECT_FALSE(h.game().isGameOver);
}

}  // namespace
}  // namespace lh::test
