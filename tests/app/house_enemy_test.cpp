// The enemy in the stock house (the game's own content, headless): it walks on the floors and the
// stairs, never inside a solid block nor across a wall, keeps off the upper floor while the upper
// big door is locked, comes back where it was when a task switched it off, and reaches a player who
// stands by the furniture.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "characters/enemy_controller.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "puzzle/door_controller.h"
#include "tests/game_support/program_house.h"

namespace lh::test {
namespace {

constexpr std::uint32_t kStructure = 1u << 0;  // walls, floors, stairs and furniture

std::string Str(const Vec3& v) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return text;
}

// A static solid of the scene: a box on an object without a rigid body.
struct Solid {
  std::string name;
  Vec3 center;
  Quat rotation;
  Vec3 half;

  bool Holds(const Vec3& p) const {
    const Vec3 local = rotation.Inverse() * (p - center);
    return std::fabs(local.x) < half.x - 0.02f && std::fabs(local.y) < half.y - 0.02f &&
           std::fabs(local.z) < half.z - 0.02f;
  }
};

void CollectSolids(const SceneObject& o, std::vector<Solid>& out) {
  if (!o.ActiveSelf()) return;
  for (const auto& c : o.Components()) {
    const auto* box = dynamic_cast<const BoxCollider*>(c.get());
    if (!box || box->isTrigger || !box->navigationStatic || o.GetComponentInParent<Rigidbody>())
      continue;
    out.push_back(
        {o.Path(),
         o.TransformPoint(box->center),
         o.Rotation(),
         {std::fabs(box->size.x) / 2, std::fabs(box->size.y) / 2, std::fabs(box->size.z) / 2}});
  }
  for (const auto& child : o.Children()) CollectSolids(*child, out);
}

// The gameplay scene in enemy mode, the level begun (the objective's OK pressed).
class House {
 public:
  House() {
    if (!enemy) throw std::runtime_error("the house has no enemy");
    for (const auto& root : h_.scene().Roots()) CollectSolids(*root, solids_);
  }

  SceneObject& Body() const { return enemy->Object(); }
  Vec3 Feet() const { return Body().Position(); }
  SceneObject* Find(const std::string& path) { return h_.scene().Find(path); }

  // Puts the player on its feet at `feet`, standing still.
  void PlacePlayer(const Vec3& feet) {
    player->SetPosition(feet + Vec3{0, 1.75f, 0});
    if (auto* body = player->GetComponent<Rigidbody>()) body->SetVelocity({});
  }

  NavigationSystem& Navigation() { return *NavigationSystem::Of(h_.runtime.Engine()); }

  // The solid that holds `p`, or "".
  std::string SolidAt(const Vec3& p) const {
    for (const Solid& s : solids_)
      if (s.Holds(p)) return s.name;
    return "";
  }

  // What is wrong with where the enemy stands now, or "".
  std::string Fault() {
    const Vec3 feet = Feet();
    if (const std::string solid = SolidAt(feet + Vec3{0, 0.15f, 0}); !solid.empty())
      return "inside " + solid;
    RaycastHit hit;
    Physics& physics = *h_.runtime.Engine().physics;
    if (!physics.Raycast(feet + Vec3{0, 0.3f, 0}, {0, -1, 0}, 0.6f, kStructure, hit) ||
        hit.distance < 0.15f || hit.distance > 0.45f)
      return "not standing on a surface";
    if (physics.Raycast(feet + Vec3{0, 0.2f, 0}, {0, 1, 0}, 1.6f, kStructure, hit))
      return "with " + hit.object->Path() + " in its head room";
    const auto* door = Find("Doors/UpperBigDoor/Leaf")->GetComponent<DoorController>();
    // Up there, only the stairs and the landing (east of x = 24, south of the wall at z = 18) lie
    // on this side of the door.
    const bool stairsOrLanding = feet.x > 25 && feet.z < 18.2f;
    if (door->isLocked && feet.y > 4 && !stairsOrLanding)
      return "on the upper floor behind the locked upper big door";
    return "";
  }

  // Runs `seconds` of frames; fails at the first frame the enemy stands where it cannot, or
  // jumps farther than it walks in a frame.
  void Run(float seconds, const std::function<void()>& eachFrame = {}) {
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      const Vec3 before = Feet();
      h_.runtime.Frame();
      if (eachFrame) eachFrame();
      if (!Body().ActiveInHierarchy()) continue;
      const std::string fault = Fault();
      const float moved = Vec3::Distance(before, Feet());
      ASSERT_TRUE(fault.empty()) << "at " << Str(Feet()) << " " << fault;
      ASSERT_LT(moved, 0.3f) << "jumped from " << Str(before) << " to " << Str(Feet());
    }
  }

 private:
  // As at a first start, the opening playing; the navigation mesh baked from the scene here, not
  // read from the build's file: the test is of the bake.
  ProgramHouse h_{{.opening = true, .bakeNavigation = true}};
  std::vector<Solid> solids_;

 public:
  GameManager* const game = &h_.game();
  EnemyController* const enemy = EnemyController::instance();
  SceneObject* const player = &h_.playerObject();
};

// Every walkable polygon of the house's mesh lies on the part the enemy keeps to (no sealed patch,
// no table top), and none lies inside a solid block (the block under the stairs, the sides of the
// wardrobe and the closet).
TEST(HouseEnemy, TheMeshHasNoPatchApartAndNoneInsideASolid) {
  House house;
  const auto polygons = house.Navigation().Polygons(house.enemy->agent.get());
  ASSERT_GT(polygons.size(), 50u);
  for (const auto& p : polygons) {
    Vec3 middle{};
    for (const Vec3& v : p.outline) middle += v;
    middle = middle / static_cast<float>(p.outline.size());
    EXPECT_TRUE(p.kept) << "a patch the enemy never reaches, at " << Str(middle);
    const std::string inside = house.SolidAt(middle + Vec3{0, 0.15f, 0});
    EXPECT_TRUE(inside.empty()) << "walkable at " << Str(middle) << ", inside " << inside;
  }
}

// The player waits in the east corridor upstairs, behind the locked upper big door, and the
// enemy walks the patrol of the landing and the stairs (as when the player stood on the landing):
// up the stairs to the landing below that door and back down, again and again, never through it.
// A patrol of the landing and the stairs below the locked upper big door, laid on one of the
// house's sets: up to the landing and down to the stair hall, round and round.
LevelPatrolPoints& LandingAndStairs(House& house) {
  LevelPatrolPoints& set = house.enemy->patrolPoints[4];
  const Vec3 points[] = {{38, 6, 15}, {38, 6, 21}, {28, 0, 15}, {34, 0, 21}};
  for (std::size_t i = 0; i < set.patrolPoints.size() && i < 4; ++i)
    set.patrolPoints[i]->SetPosition(points[i]);
  return set;
}

TEST(HouseEnemy, WalksTheStairsOnTheirSurfaceAndKeepsBelowTheLockedDoor) {
  House house;
  house.PlacePlayer({30, 6, 21});
  house.Run(0.1f);
  house.enemy->currentPatrolPoints = &LandingAndStairs(house);
  float highest = 0;
  int climbs = 0;
  bool up = false;
  house.Run(70, [&] {
    const float y = house.Feet().y;
    highest = std::max(highest, y);
    if (!up && y > 5.5f) ++climbs;
    if (y > 5.5f) up = true;
    if (y < 0.3f) up = false;
  });
  EXPECT_GE(climbs, 2) << "up the stairs to the landing and down again, " << climbs << " times";
  EXPECT_LT(highest, 6.3f);
}

// A door-opening task switches the enemy off and the level brings it back idle a while later:
// wherever that happens on its walk (the stairs included), it comes back where it stood, and
// walks on from there.
TEST(HouseEnemy, BroughtBackWhereATaskSwitchedItOff) {
  House house;
  house.PlacePlayer({30, 6, 21});
  house.Run(0.1f);
  house.enemy->currentPatrolPoints = &LandingAndStairs(house);
  house.Run(8);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("switched off at " + std::to_string(8 + i * 2.5f) + " s");
    const Vec3 at = house.Feet();
    house.Body().SetActive(false);
    house.Run(0.5f);
    house.Body().SetActive(true);
    house.enemy->GoIdle();
    house.Run(1.0f / 60);
    EXPECT_LT(Vec3::Distance(house.Feet(), at), 0.3f)
        << "left at " << Str(at) << ", back at " << Str(house.Feet());
    house.Run(2);
  }
  // And it still walks its patrol: it goes on to the landing and back.
  float lowest = 10, highest = -10;
  house.Run(40, [&] {
    lowest = std::min(lowest, house.Feet().y);
    highest = std::max(highest, house.Feet().y);
  });
  EXPECT_LT(lowest, 0.3f);
  EXPECT_GT(highest, 5.5f);
}

// A player who stands right beside a table or a bench, where the enemy can walk, is reached
// and struck: the chase aims at the floor under the player, not at the table top.
TEST(HouseEnemy, ReachesAPlayerStandingByTheFurniture) {
  struct Spot {
    const char* by;
    Vec3 feet;
  };
  // The hall bench stands from x 25.5 to 28.5 and z 19 to 21, the kitchen table from x 17.5 to
  // 20.5 and z 19 to 21; the player's body is 0.4 wide each side of its middle.
  const std::vector<Spot> spots = {
      {"the bench's west end", {25.05f, 0, 20}},
      {"the bench's east end", {28.95f, 0, 20}},
      {"the bench's north side", {27, 0, 21.45f}},
      {"the bench's south side", {27, 0, 18.55f}},
      {"the bench's north-west corner", {25.1f, 0, 21.4f}},
      {"the table's west end", {17.05f, 0, 20}},
      {"the table's east end", {20.95f, 0, 20}},
      {"the table's north side", {19, 0, 21.45f}},
      {"the table's south side", {19, 0, 18.55f}},
      {"the table's south-east corner", {20.9f, 0, 18.6f}},
  };
  for (const Spot& spot : spots) {
    SCOPED_TRACE(spot.by);
    House house;
    house.PlacePlayer(spot.feet);
    house.Run(0.1f);
    house.enemy->GoToPlayerCustom(*house.player, true);
    for (int i = 0; i < 25 * 60 && !house.game->isGameOver; ++i) house.Run(1.0f / 60);
    EXPECT_TRUE(house.game->isGameOver) << "the enemy stopped at " << Str(house.Feet())
                                        << ", the player at " << Str(house.player->Position());
  }
}

}  // namespace
}  // namespace lh::test
