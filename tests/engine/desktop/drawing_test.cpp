// What the renderer draws, worked out without a display: the rooms a camera sees into through
// their doorways, the batches the scene's meshes are gathered into and when they are made again,
// and the draw calls of the real house along the autoplayer's road.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "app/autoplay.h"
#include "app/autoplay_hands.h"
#include "app/game_setup.h"
#include "engine/desktop/frame_plan.h"
#include "engine/desktop/mesh_shapes.h"
#include "engine/desktop/room_visibility.h"
#include "engine/desktop/scene_batches.h"
#include "engine/engine.h"
#include "platform/animation.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

using desktop::Box;
using desktop::RoomVisibility;

desktop::Mat4 Camera(const Vec3& eye, const Vec3& fwd) {
  const Vec3 right = Vec3::Cross(Vec3::Up(), fwd).Normalized();
  const Vec3 up = Vec3::Cross(fwd, right);
  return desktop::Perspective(60, 16.0f / 9, 0.1f, 100) * desktop::View(eye, right, up, fwd);
}

// Three rooms in a row along x, A | B | C, with a narrow doorway in the middle of each wall
// between them, and D beside A with no doorway.
struct Row {
  RoomVisibility v;
  Row() {
    v.SetHouse({{{0, 0, 0}, {10, 5, 10}},
                {{10, 0, 0}, {20, 5, 10}},
                {{20, 0, 0}, {30, 5, 10}},
                {{0, 0, 10}, {10, 5, 20}}},
               {{{9.7f, 0, 4}, {10.3f, 3, 6}}, {{19.7f, 0, 4}, {20.3f, 3, 6}}});
  }
};

TEST(RoomVisibility, SeesThroughDoorwaysOnlyWhatTheyLeaveOpen) {
  struct Case {
    Vec3 eye, fwd;
    bool a, b, c, d;
  } cases[] = {
      {{5, 1.5f, 5}, {1, 0, 0}, true, true, true, false},     // down the row, both doorways
      {{5, 1.5f, 5}, {-1, 0, 0}, true, false, false, false},  // its back to them
      {{5, 1.5f, 5}, {0, 0, 1}, true, false, false, false},   // at the wall to D
      {{15, 1.5f, 5}, {-1, 0, 0}, true, true, false, false},  // from B back into A
  };
  for (const Case& c : cases) {
    Row r;
    r.v.See(c.eye, Camera(c.eye, c.fwd));
    EXPECT_TRUE(r.v.Inside());
    EXPECT_EQ(r.v.Seen(0), c.a);
    EXPECT_EQ(r.v.Seen(1), c.b);
    EXPECT_EQ(r.v.Seen(2), c.c);
    EXPECT_EQ(r.v.Seen(3), c.d);
  }
}

TEST(RoomVisibility, ThingsBeyondADoorwayShowOnlyInItsOpening) {
  Row r;
  const Vec3 eye{5, 1.5f, 5};
  const desktop::Mat4 vp = Camera(eye, {1, 0, 0});
  r.v.See(eye, vp);
  const Box inLine{{25, 1, 4.5f}, {26, 2, 5.5f}}, besideIt{{25, 1, 0.5f}, {26, 2, 1.5f}};
  EXPECT_EQ(r.v.RoomsOf(inLine), 1u << 2);
  EXPECT_TRUE(r.v.MaySee(inLine, r.v.RoomsOf(inLine), vp));
  EXPECT_FALSE(r.v.MaySee(besideIt, r.v.RoomsOf(besideIt), vp));
  // The wall between A and B belongs to both; whatever lies in no room is always seen.
  const Box wall{{9.8f, 0, 6}, {10.2f, 5, 10}};
  EXPECT_EQ(r.v.RoomsOf(wall), (1u << 0) | (1u << 1));
  EXPECT_TRUE(r.v.MaySee({{50, 0, 50}, {51, 1, 51}}, 0, vp));
  // A camera outside every room sees everything its view holds.
  const Vec3 out{-20, 1.5f, 5};
  r.v.See(out, Camera(out, {1, 0, 0}));
  EXPECT_FALSE(r.v.Inside());
  EXPECT_TRUE(r.v.MaySee(besideIt, r.v.RoomsOf(besideIt), vp));
}

// A room with a floor and a table, a wall it shares with the next room, a door that swings, and
// a camera holding a key.
struct Furnished {
  TestWorld world;
  SceneObject *table = nullptr, *door = nullptr, *camera = nullptr;
  desktop::SceneBatches batches;
  Furnished() {
    world.Start("Room", [this](Scene& s) {
      s.CreateObject("RoomA").AddComponent<RenderRoom>().size = {10, 5, 10};
      s.CreateObject("RoomB").AddComponent<RenderRoom>().size = {10, 5, 10};
      s.Roots().back()->SetPosition({10, 0, 0});
      Mesh(s.CreateObject("Floor"), {10, 0.2f, 10});
      table = &s.CreateObject("Table");
      table->SetPosition({1, 0, 1});
      Mesh(*table, {1, 1, 1});
      SceneObject& wall = s.CreateObject("Wall");
      wall.SetPosition({5, 0, 0});
      Mesh(wall, {0.4f, 5, 10});
      door = &s.CreateObject("Door");
      door->SetPosition({5, 0, 3});
      door->AddComponent<Rigidbody>();
      Mesh(*door, {0.2f, 3, 1.2f});
      camera = &s.CreateObject("Camera");
      camera->AddComponent<lh::Camera>();
      SceneObject& key = camera->CreateChild("Key");
      key.SetLocalPosition({0.3f, -0.3f, 1});
      Mesh(key, {0.05f, 0.05f, 0.3f});
      Mesh(key, {0.2f, 0.05f, 0.2f}).mesh = "torus";
    });
  }
  static MeshRenderer& Mesh(SceneObject& o, const Vec3& size) {
    auto& m = o.AddComponent<MeshRenderer>();
    m.size = size;
    return m;
  }
  void Update() { batches.Update(world.scene(), nullptr, camera, 0); }
  const desktop::Batch* Of(const SceneObject* anchor, std::uint32_t rooms = 0) const {
    for (const auto& [key, b] : batches.Batches())
      if (key.anchor == anchor && (anchor || key.rooms == rooms)) return &b;
    return nullptr;
  }
};

TEST(SceneBatches, StillThingsShareTheirRoomsBatchAndMovingOnesKeepTheirOwn) {
  Furnished f;
  f.Update();
  // Floor, table and the wall between A and B in room A's batch, seen from either room; the door
  // and the held key on their own.
  EXPECT_EQ(f.batches.Batches().size(), 3u);
  const desktop::Batch* roomA = f.Of(nullptr, 1u);
  ASSERT_NE(roomA, nullptr);
  EXPECT_EQ(roomA->indices.size(), 108u);  // three boxes
  EXPECT_EQ(roomA->rooms, 3u);
  const desktop::Batch* door = f.Of(f.door);
  const desktop::Batch* key = f.Of(f.camera);
  ASSERT_NE(door, nullptr);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->held);
  EXPECT_FALSE(door->held);
  EXPECT_EQ(f.batches.Remade(), 3);

  // Nothing changed: nothing is made again. A door that swings only moves its batch.
  f.Update();
  EXPECT_EQ(f.batches.Remade(), 0);
  f.door->SetRotation(Quat::Euler(0, 90, 0));
  f.door->SetPosition({6, 0, 3});
  f.Update();
  EXPECT_EQ(f.batches.Remade(), 0);
  door = f.Of(f.door);
  EXPECT_NEAR(door->centre.x, 6, 1e-4);
  // The door's triangles stay in its own frame: its box is 1.2 wide about its origin.
  float widest = 0;
  for (std::size_t i = 0; i < door->vertices.size(); i += desktop::kBatchVertexFloats)
    widest = std::max(widest, std::abs(door->vertices[i + 2]));
  EXPECT_NEAR(widest, 0.6f, 1e-4);

  // A still thing that changes remakes its room's batch alone; one that goes, too.
  f.table->GetComponent<MeshRenderer>()->color = {1, 0, 0, 1};
  f.Update();
  EXPECT_EQ(f.batches.Remade(), 1);
  f.table->SetActive(false);
  f.Update();
  EXPECT_EQ(f.batches.Remade(), 1);
  EXPECT_EQ(f.Of(nullptr, 1u)->indices.size(), 72u);
}

// What the batches read of each object's components is kept from frame to frame, and found again
// when a component comes or goes, and in a scene started after the last.
TEST(SceneBatches, FollowTheComponentsAsTheyComeAndGo) {
  Furnished f;
  f.Update();
  EXPECT_EQ(f.Of(nullptr, 1u)->indices.size(), 108u);
  Furnished::Mesh(*f.table, {0.5f, 2, 0.5f});  // a lamp's stand on the table
  f.Update();
  EXPECT_EQ(f.Of(nullptr, 1u)->indices.size(), 144u);
  Light& bulb = f.table->AddComponent<Light>();
  f.Update();
  ASSERT_EQ(f.batches.Lights().size(), 1u);
  EXPECT_EQ(f.batches.Lights()[0], f.table);
  f.table->RemoveComponent(bulb);
  f.world.Frames(1);
  f.Update();
  EXPECT_TRUE(f.batches.Lights().empty());
  f.table->AddComponent<Rigidbody>();  // it moves as a whole now, with a batch of its own
  f.Update();
  ASSERT_NE(f.Of(f.table), nullptr);
  EXPECT_EQ(f.Of(f.table)->indices.size(), 72u);
  EXPECT_EQ(f.Of(nullptr, 1u)->indices.size(), 72u);

  // Another scene, which may stand where the last one stood in memory.
  SceneObject* lamp = nullptr;
  f.world.Start("Hall", [&](Scene& s) {
    s.CreateObject("Hall").AddComponent<RenderRoom>().size = {10, 5, 10};
    lamp = &s.CreateObject("Lamp");
    lamp->AddComponent<Light>();
    Furnished::Mesh(*lamp, {0.3f, 0.3f, 0.3f});
  });
  f.batches.Update(f.world.scene(), nullptr, nullptr, 0);
  ASSERT_EQ(f.batches.Lights().size(), 1u);
  EXPECT_EQ(f.batches.Lights()[0], lamp);
  ASSERT_EQ(f.batches.Batches().size(), 1u);
  EXPECT_EQ(f.batches.Batches().begin()->second.indices.size(), 36u);
}

// The faces turned away from the eye are not drawn, so every shape must be closed, with each
// triangle wound counter-clockwise seen from the side its normals face: each edge is met as often
// one way as the other (an open shape's back side closes it), the solids enclose a volume with
// their normals pointing out of it, and no triangle faces against its own normals.
TEST(MeshShapes, EveryShapeIsClosedAndWoundTowardsItsNormals) {
  struct Case {
    desktop::Shape shape;
    bool solid;  // encloses a volume (the open shapes are two thin sides)
  } cases[] = {{desktop::Shape::kBox, true},    {desktop::Shape::kPlane, false},
               {desktop::Shape::kSphere, true}, {desktop::Shape::kCylinder, true},
               {desktop::Shape::kTorus, true},  {desktop::Shape::kArch, false},
               {desktop::Shape::kWedge, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    const desktop::ShapeMesh& m = desktop::UnitShape(c.shape);
    ASSERT_EQ(m.indices.size() % 3, 0u);
    ASSERT_FALSE(m.indices.empty());
    const auto at = [&](std::size_t i) { return m.vertices[m.indices[i]]; };
    // Edges by where their ends are (corners of two faces are two vertices with one place).
    const auto place = [](const Vec3& p) {
      return std::array<long, 3>{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f),
                                 std::lround(p.z * 1e4f)};
    };
    std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> edges;
    float volume = 0;
    int against = 0;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
      const desktop::ShapeVertex v[3] = {at(t), at(t + 1), at(t + 2)};
      const Vec3 face = Vec3::Cross(v[1].p - v[0].p, v[2].p - v[0].p);
      for (const auto& corner : v)
        if (Vec3::Dot(face, corner.n) <= 0) ++against;
      volume += Vec3::Dot(v[0].p, Vec3::Cross(v[1].p, v[2].p)) / 6;
      for (int k = 0; k < 3; ++k) ++edges[{place(v[k].p), place(v[(k + 1) % 3].p)}];
    }
    EXPECT_EQ(against, 0);
    int unmatched = 0;
    for (const auto& [edge, n] : edges) {
      const auto back = edges.find({edge.second, edge.first});
      if (back == edges.end() || back->second != n) ++unmatched;
    }
    EXPECT_EQ(unmatched, 0) << "of " << edges.size() << " edges";
    if (c.solid)
      EXPECT_GT(volume, 0.1f);
    else
      EXPECT_NEAR(volume, 0, 1e-5f);
  }
}

// A batch keeps its parts' triangles facing out whatever their turn and scale, a mirrored part
// (a size below zero) too: its winding and its normals both turn back.
TEST(SceneBatches, MirroredPartsStillFaceOut) {
  TestWorld world;
  world.Start("Parts", [](Scene& s) {
    const struct {
      const char* mesh;
      Vec3 size;
      Vec3 turn;
    } parts[] = {{"box", {1, 2, 3}, {}},
                 {"box", {-1, 2, 3}, {0, 30, 0}},
                 {"cylinder", {0.5f, -1, 0.5f}, {90, 0, 0}},
                 {"wedge", {-1, -1, 1}, {}},
                 {"sphere", {1, 1, -2}, {10, 20, 30}}};
    float x = 0;
    for (const auto& p : parts) {
      SceneObject& o = s.CreateObject(p.mesh);
      o.SetPosition({x += 4, 0, 0});
      auto& m = o.AddComponent<MeshRenderer>();
      m.mesh = p.mesh;
      m.size = p.size;
      m.rotation = Quat::Euler(p.turn.x, p.turn.y, p.turn.z);
    }
  });
  desktop::SceneBatches batches;
  batches.Update(world.scene(), nullptr, nullptr, 0);
  ASSERT_FALSE(batches.Batches().empty());
  int triangles = 0, against = 0;
  for (const auto& [key, b] : batches.Batches())
    for (std::size_t t = 0; t < b.indices.size(); t += 3) {
      Vec3 p[3], n{};
      for (int k = 0; k < 3; ++k) {
        const float* v =
            &b.vertices[b.indices[t + static_cast<std::size_t>(k)] * desktop::kBatchVertexFloats];
        p[k] = {v[0], v[1], v[2]};
        n = n + Vec3{v[3], v[4], v[5]};
      }
      ++triangles;
      if (Vec3::Dot(Vec3::Cross(p[1] - p[0], p[2] - p[0]), n) <= 0) ++against;
    }
  EXPECT_GT(triangles, 200);
  EXPECT_EQ(against, 0);
}

// A room's still geometry goes in pieces culled one by one: looking at one end of the room draws
// the furniture there and not that at the other end, and the floor casts no shadow.
TEST(FramePlan, DrawsOnlyThePiecesOfARoomInView) {
  TestWorld world;
  SceneObject* camera = nullptr;
  world.Start("Room", [&](Scene& s) {
    s.CreateObject("Room").AddComponent<RenderRoom>().size = {12, 4, 12};
    s.Roots().back()->SetPosition({0, 1.9f, 0});
    const auto mesh = [&](const char* name, const Vec3& at, const Vec3& size) {
      SceneObject& o = s.CreateObject(name);
      o.SetPosition(at);
      o.AddComponent<MeshRenderer>().size = size;
    };
    mesh("Floor", {0, -0.05f, 0}, {12, 0.2f, 12});
    mesh("Table", {4.5f, 0.4f, 0}, {1, 0.8f, 1});
    mesh("Chair", {-4.5f, 0.4f, 0}, {0.5f, 0.8f, 0.5f});
    camera = &s.CreateObject("Camera");
    camera->AddComponent<lh::Camera>();
  });
  camera->SetPosition({1, 1.6f, 0});
  camera->LookAt({4.5f, 0.4f, 0});
  desktop::FramePlan plan;
  desktop::UiLayout ui;
  ui.Build(world.scene(), 1280, 720);
  ASSERT_TRUE(plan.Make(world.scene(), ui, 1280, 720, 0));
  ASSERT_EQ(plan.colour.size(), 1u);
  const desktop::Batch& room = *plan.colour[0].batch;
  const auto pieceAt = [&](const Vec3& p) {
    for (std::size_t i = 0; i < room.pieces.size(); ++i)
      if (room.pieces[i].box.Contains(p)) return static_cast<int>(i);
    return -1;
  };
  const int table = pieceAt({4.5f, 0.4f, 0}), chair = pieceAt({-4.5f, 0.4f, 0}),
            floor = pieceAt({0, -0.05f, 5.9f});
  ASSERT_GE(table, 0);
  ASSERT_GE(chair, 0);
  ASSERT_GE(floor, 0);
  EXPECT_NE(table, chair);
  EXPECT_FALSE(room.pieces[static_cast<std::size_t>(floor)].casts);
  const std::uint64_t seen = plan.colour[0].pieces;
  EXPECT_TRUE(seen >> table & 1u);
  EXPECT_FALSE(seen >> chair & 1u);
  EXPECT_TRUE(seen >> floor & 1u);
  EXPECT_EQ(plan.colourTriangles, plan.colour[0].triangles);
  EXPECT_LT(plan.colour[0].triangles, static_cast<int>(room.indices.size() / 3));
  ASSERT_EQ(plan.shadow.size(), 1u);
  EXPECT_TRUE(plan.shadow[0].pieces >> table & 1u);
  EXPECT_FALSE(plan.shadow[0].pieces >> floor & 1u);
}

// A bulb casts no shadow, so it lights its own room alone: the plan gives it the box of the
// room it hangs in (which the shader keeps its light within) and leaves it out of the batches of
// the room beyond the wall, however near; a bulb in no room lights everything in its reach.
TEST(FramePlan, ABulbLightsItsOwnRoomOnly) {
  Furnished f;
  SceneObject& bulb = f.world.scene().CreateObject("Bulb");
  bulb.AddComponent<Light>().range = 30;
  Furnished::Mesh(f.world.scene().CreateObject("FloorB"), {10, 0.2f, 10});
  f.world.scene().Roots().back()->SetPosition({10, 0, 0});
  f.camera->SetPosition({5, 20, -30});  // in no room: it sees them all
  f.camera->LookAt({5, 0, 0});
  desktop::FramePlan plan;
  desktop::UiLayout ui;
  struct Case {
    Vec3 at, lo, hi;
    bool lightsB;
  };
  for (const Case& c : {Case{{-2, 2, 0}, {-5, -2.5f, -5}, {5, 2.5f, 5}, false},
                        Case{{12, 2, 0}, {5, -2.5f, -5}, {15, 2.5f, 5}, true},
                        Case{{0, 10, 0}, {-1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, 1e9f}, true}}) {
    bulb.SetPosition(c.at);
    ui.Build(f.world.scene(), 1280, 720);
    ASSERT_TRUE(plan.Make(f.world.scene(), ui, 1280, 720, 0));
    ASSERT_EQ(plan.bulbs.size(), 1u);
    EXPECT_EQ(plan.bulbs[0].room.lo, c.lo);
    EXPECT_EQ(plan.bulbs[0].room.hi, c.hi);
    bool sawB = false;
    for (const desktop::PlannedDraw& d : plan.colour)
      if (!d.key->anchor && d.key->rooms == 2u) {
        sawB = true;
        EXPECT_EQ(d.lights != 0, c.lightsB) << "a bulb at " << c.at.x << ", " << c.at.y;
      }
    EXPECT_TRUE(sawB);
  }
}

// A figure's limbs swing as the state of its animation controller says: a stride to and fro (the
// arms at 0.8 of it, the two sides opposite), a strike that raises the arms alone, and no swing
// in a state that says none.
TEST(SceneBatches, LimbsSwingAsTheStateOfTheirFigureSays) {
  struct Case {
    AnimationState state;
    double seconds;  // played of the state before the swing is looked at
    float time;      // the drawing's clock
    float leg, arm;  // the right leg's and the left arm's swing, degrees
  };
  AnimationState walk, strike, still;
  walk.name = "Walk";
  strike.name = "Strike";
  still.name = "Still";
  walk.loop = still.loop = true;
  walk.limbStride = 28;
  walk.limbPace = 6;
  strike.limbStrike = 150;
  const float stride = 28 * std::sin(0.25f * 6);
  const Case cases[] = {
      {walk, 0.05, 0.25f, stride, 0.8f * stride},
      {strike, 0.5, 0.25f, 0, -150},  // at half the state, the arms at the top of the strike
      {still, 0.05, 0.25f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state.name);
    TestWorld world;
    std::map<std::string, SceneObject*> limbs;
    world.Start("Figure", [&](Scene& s) {
      SceneObject& figure = s.CreateObject("Figure");
      auto& animator = figure.AddComponent<AnimationController>();
      animator.states = {c.state};
      for (const char* limb : {"leftArm", "rightLeg", "leftLeg"}) {
        SceneObject& o = figure.CreateChild(limb);
        o.AddComponent<MeshRenderer>().limb = limb;
        limbs[limb] = &o;
      }
    });
    world.Seconds(c.seconds);
    desktop::SceneBatches batches;
    batches.Update(world.scene(), nullptr, nullptr, c.time);
    // The swing about the limb's right axis, from where the batch's frame turns its forward axis.
    const auto swing = [&](const char* limb) {
      const auto it = batches.Batches().find({limbs.at(limb), 1});
      if (it == batches.Batches().end()) return std::numeric_limits<float>::quiet_NaN();
      const desktop::Mat4& m = it->second.model;
      return std::atan2(-m.at(1, 2), m.at(2, 2)) / kDegToRad;
    };
    EXPECT_NEAR(std::abs(swing("rightLeg")), std::abs(c.leg), 0.5f);
    EXPECT_NEAR(std::abs(swing("leftArm")), std::abs(c.arm), 0.5f);
    EXPECT_NEAR(swing("leftLeg"), -swing("rightLeg"), 0.01f);  // the other side, the other way
  }
}

// The house's rooms and doorways as the level writes them: each doorway joins two rooms, and
// every room can be reached from the bedroom through them (a doorway that missed a room would
// hide it from the camera for good).
TEST(HouseDrawing, EveryDoorwayJoinsTwoRoomsAndEveryRoomIsReached) {
  Runtime runtime(RuntimeConfig{}, InstallEngineServices);
  std::string why;
  ASSERT_TRUE(app::SetUpGame(runtime, app::DefaultContentDir(), why)) << why;
  ASSERT_TRUE(runtime.StartScene("GamePlay"));
  std::vector<Box> rooms, doorways;
  int bedroom = -1;
  const std::function<void(const SceneObject&)> find = [&](const SceneObject& o) {
    const Vec3 p = o.Position();
    if (const auto* r = o.GetComponent<RenderRoom>()) {
      if (o.Name() == "RoomBedroom") bedroom = static_cast<int>(rooms.size());
      rooms.push_back({p - r->size * 0.5f, p + r->size * 0.5f});
    }
    if (const auto* d = o.GetComponent<RenderDoorway>())
      doorways.push_back({p - d->size * 0.5f, p + d->size * 0.5f});
    for (const auto& ch : o.Children()) find(*ch);
  };
  for (const auto& root : runtime.ActiveScene()->Roots()) find(*root);
  ASSERT_GE(rooms.size(), 10u);
  ASSERT_GE(bedroom, 0);
  RoomVisibility v;
  v.SetHouse(rooms, doorways);
  for (const Box& d : doorways)
    EXPECT_EQ(std::popcount(v.RoomsOf(d)), 2)
        << "a doorway at (" << d.lo.x << ", " << d.lo.y << ", " << d.lo.z << ")";
  std::uint32_t reached = 1u << bedroom;
  for (std::size_t round = 0; round < rooms.size(); ++round)
    for (const Box& d : doorways)
      if (v.RoomsOf(d) & reached) reached |= v.RoomsOf(d);
  EXPECT_EQ(reached, (1u << rooms.size()) - 1);
}

// Along the whole road through the house of either style of play (the opening cut scene, every
// room, the closing scene; the careful one creeping along walls and peering round doorways), no
// frame asks for more than 60 draw calls: the shadow's, the house's, the one that brings the
// house's picture onto the screen and the UI's few; and what the player holds is drawn over the
// house without a shadow.
// (One test a style, so that the two run side by side.)
void HoldsDrawCallsAlongTheRoad(app::AutoplayStyle style) {
  Runtime runtime(RuntimeConfig{}, InstallEngineServices);
  std::string why;
  std::vector<app::AutoplayLeg> road;
  ASSERT_TRUE(app::SetUpGame(runtime, app::DefaultContentDir(), why)) << why;
  ASSERT_TRUE(
      app::ReadAutoplayRoad(app::DefaultContentDir() / "settings" / "autoplay.json", road, why))
      << why;
  ASSERT_TRUE(runtime.StartScene("Splash"));
  desktop::FramePlan plan;
  desktop::UiLayout ui;
  int planned = 0, most = 0, inRooms = 0, over = 0;
  app::WatchedHands hands(runtime, [&](std::int64_t frame) {
    ui.Build(*runtime.ActiveScene(), 1280, 720);
    if (!plan.Make(*runtime.ActiveScene(), ui, 1280, 720, runtime.GetClock().RealTime()))
      return true;
    ++planned;
    if (plan.Batches().Rooms().Inside()) ++inRooms;
    // What the player holds casts no shadow and is drawn last, over the house.
    for (const desktop::PlannedDraw& d : plan.shadow) EXPECT_FALSE(d.batch->held);
    for (std::size_t i = 1; i < plan.colour.size(); ++i)
      EXPECT_FALSE(plan.colour[i - 1].batch->held && !plan.colour[i].batch->held);
    const int calls =
        static_cast<int>(plan.shadow.size() + plan.colour.size()) + 1 + desktop::kMostUiDrawCalls;
    most = std::max(most, calls);
    if (calls > 60 && ++over <= 5)  // the first few say where
      ADD_FAILURE() << calls << " draw calls at frame " << frame << " of the level, from ("
                    << plan.eye.x << ", " << plan.eye.y << ", " << plan.eye.z << ") looking ("
                    << plan.fwd.x << ", " << plan.fwd.y << ", " << plan.fwd.z << ")";
    return true;
  });
  app::Autoplayer player(runtime, hands, {false, style, 1}, road);
  ASSERT_TRUE(player.Play(30 * 60).won);
  EXPECT_EQ(over, 0) << "frames over 60 draw calls, the most " << most;
  EXPECT_GT(planned, 300 * 15);
  EXPECT_GT(inRooms, planned * 9 / 10);  // the camera stands in one of the house's rooms
  ::testing::Test::RecordProperty("most_draw_calls", most);
}

TEST(HouseDrawing, AtMostSixtyDrawCallsAlongTheCarelessRoad) {
  HoldsDrawCallsAlongTheRoad(app::AutoplayStyle::kCareless);
}

TEST(HouseDrawing, AtMostSixtyDrawCallsAlongTheCarefulRoad) {
  HoldsDrawCallsAlongTheRoad(app::AutoplayStyle::kCareful);
}

}  // namespace
}  // namespace lh::test
