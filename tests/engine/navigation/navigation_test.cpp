// The navigation mesh baked from a scene's static colliders, and the agents that walk it.

#include "platform/navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

// A floor whose top is at the object's height (the collider hangs below the object).
SceneObject& Floor(Scene& s, const std::string& name, Vec3 top, Vec3 extent) {
  auto& o = s.CreateObject(name);
  o.SetLocalPosition(top);
  auto& box = o.AddComponent<BoxCollider>();
  // The height of `extent` is not used: the box is 0.2 thick and spans -0.2 to 0 below the object,
  // which puts its top at the object's own height.
  box.size = {extent.x, 0.2f, extent.z};
  box.center = {0, -0.1f, 0};
  return o;
}

// Unlike a floor, a block is placed by its middle: one 3 high at y = 1.5 stands from 0 to 3.
SceneObject& Block(Scene& s, const std::string& name, Vec3 center, Vec3 size) {
  auto& o = s.CreateObject(name);
  o.SetLocalPosition(center);
  o.AddComponent<BoxCollider>().size = size;
  return o;
}

// The object is placed and turned before the agent is added, so that the agent finds it at its
// starting place when it is put on the mesh.
NavAgent& AddAgent(Scene& s, Vec3 at, const Quat& facing = {}) {
  auto& o = s.CreateObject("Agent");
  o.SetLocalPosition(at);
  o.SetLocalRotation(facing);
  return o.AddComponent<NavAgent>();
}

// Both halves are needed. Just after a first SetDestination there is no path yet, and HasPath
// alone would report an arrival before the agent had set out. An agent that was never sent
// anywhere also counts as arrived.
bool Arrived(const NavAgent& a) {
  return !a.PathPending() && !a.HasPath();
}

// Steps frames until `done` holds; false if it still does not after `limit` frames.
bool RunUntil(TestWorld& w, const std::function<bool()>& done, int limit = 60 * 20,
              const std::function<void()>& eachFrame = {}) {
  // `done` is tested before a frame is stepped, so a condition that already holds costs no frame.
  // `eachFrame` runs after every step, including the one that makes `done` true. The default limit
  // is 1200 frames, 20 seconds at 60 a second.
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    w.Frames(1);
    if (eachFrame) eachFrame();
  }
  // The loop's last frame has not been tested yet, so it gets its check here.
  return done();
}

Navigation& Nav(TestWorld& w) {
  return *w.engine().navigation;
}

TEST(Navigation, WhatTheMeshIsBakedFrom) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> build;  // something around the point (0, 0, 0)
    bool walkable;
    // Null means that the bake must log nothing at all, not that the log is ignored.
    const char* logged = nullptr;
  };
  // Returns the collider so that a case can change one property of an otherwise walkable platform;
  // what then fails is due to that property.
  const auto platform = [](Scene& s) -> BoxCollider& {
    return *Floor(s, "Platform", {0, 0, 0}, {4, 0, 4}).GetComponent<BoxCollider>();
  };
  const std::vector<Case> cases = {
      {"static box", [&](Scene& s) { platform(s); }, true},
      {"trigger", [&](Scene& s) { platform(s).isTrigger = true; }, false},
      {"not navigation static", [&](Scene& s) { platform(s).navigationStatic = false; }, false},
      {"disabled collider", [&](Scene& s) { platform(s).SetEnabled(false); }, false},
      {"inactive object", [&](Scene& s) { platform(s).Object().SetActive(false); }, false},
      {"rigid body above it",
       [&](Scene& s) {
         auto& body = s.CreateObject("Body");
         // The body is kinematic and so would not fall, yet a collider below it still does not
         // count as static.
         body.AddComponent<Rigidbody>().SetKinematic(true);
         platform(s).Object().SetParent(&body);
       },
       false},
      {"upright slab turned flat",
       [](Scene& s) {
         // The slab is 0.2 thick along x and 4 tall. Turned by 90 degrees about z, it lies flat
         // with its top at -0.1 + 0.1 = 0, where the probe looks. A bake that ignored the rotation
         // would find no such floor.
         auto& o = Block(s, "Slab", {0, -0.1f, 0}, {0.2f, 4, 4});
         o.SetLocalRotation(Quat::Euler(0, 0, 90));
       },
       true},
      {"mesh wound facing down",
       [](Scene& s) {
         auto& mesh = s.CreateObject("Mesh").AddComponent<MeshCollider>();
         mesh.vertices = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
         // The first triangle's edges from vertex 0 are (4, 0, 0) and (4, 0, 4); their cross
         // product is (0, -16, 0), which points down. The surface must be walkable whichever way
         // it is wound.
         mesh.indices = {0, 1, 2, 0, 2, 3};
       },
       true},
      {"mesh with an index out of range",
       [](Scene& s) {
         auto& mesh = s.CreateObject("Broken").AddComponent<MeshCollider>();
         mesh.vertices = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}};
         mesh.indices = {0, 1, 7};
       },
       false,
       "Navigation: the mesh collider on \"Broken\" has index 7 at position 2 but 3 "
       "vertices; it is left out of the navigation mesh"},
      // Geometry the scene loader takes but no bake can span: left out, and the rest is baked.
      {"boxes at the ends of the float range",
       [](Scene& s) {
         // Each position fits a float, but the distance between them, 6e38, does not: bounds
         // around both would have an infinite width.
         Block(s, "West", {-3e38f, 0, 0}, {4, 0.2f, 4});
         Block(s, "East", {3e38f, 0, 0}, {4, 0.2f, 4});
       },
       false,
       "Navigation: the collider on \"East\" reaches farther than 10000 m from the world's "
       "origin; it is left out of the navigation mesh"},
      {"a box 1e10 deep beside the platform",
       [&](Scene& s) {
         platform(s);
         // The box stands clear of the platform, whose edge is at x = 2, so leaving it out must
         // not cost any of the floor there.
         Block(s, "Pit", {4, 0, 0}, {1, 1e10f, 1});
       },
       true,
       "Navigation: the collider on \"Pit\" reaches farther than 10000 m from the world's "
       "origin; it is left out of the navigation mesh"},
      {"a mesh with a vertex out in space",
       [&](Scene& s) {
         platform(s);
         auto& mesh = s.CreateObject("Spike").AddComponent<MeshCollider>();
         // Two of the three vertices are near the platform; a single one out of range leaves out
         // the whole mesh.
         mesh.vertices = {{3, 0, 3}, {4, 0, 3}, {4, 1e20f, 4}};
         mesh.indices = {0, 1, 2};
       },
       true,
       "Navigation: the collider on \"Spike\" reaches farther than 10000 m from the world's "
       "origin; it is left out of the navigation mesh"},
      {"a gate out in space",
       [&](Scene& s) {
         platform(s);
         auto& gate = s.CreateObject("Gate").AddComponent<NavGate>();
         gate.size = {1e30f, 2, 1};
       },
       true,
       "Navigation: the gate on \"Gate\" reaches farther than 10000 m from the world's origin; "
       "it is left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    w.Start("Bake", c.build);
    w.Frames(1);
    Vec3 onMesh{};
    EXPECT_EQ(Nav(w).HasMesh(), c.walkable);
    // The probe is 0.3 above the surface and may reach 0.5, so it must come down onto the mesh. It
    // is off centre, where a walkable platform still has floor.
    EXPECT_EQ(Nav(w).SamplePosition({0.5f, 0.3f, -0.5f}, 0.5f, onMesh), c.walkable);
    if (c.walkable) {
      EXPECT_NEAR(onMesh.y, 0, 0.06f);
    }
    if (c.logged) {
      EXPECT_TRUE(w.log().Contains(c.logged));
    } else {
      EXPECT_TRUE(w.log().Lines().empty());
    }
  }
}

TEST(Navigation, EachSceneGetsItsOwnMesh) {
  TestWorld w;
  // The floors span x from -23 to -17 and from 17 to 23. A probe with a reach of 0.5 can therefore
  // be answered by one scene's mesh and not by the other's.
  w.runtime.RegisterScene("West", [](Scene& s) { Floor(s, "F", {-20, 0, 0}, {6, 0, 6}); });
  w.runtime.RegisterScene("East", [](Scene& s) {
    Floor(s, "F", {20, 0, 0}, {6, 0, 6});
    AddAgent(s, {20, 0, 0});
  });
  w.runtime.StartScene("West");
  Vec3 p{};
  // Asked before the first frame, the mesh is baked at once.
  EXPECT_TRUE(Nav(w).SamplePosition({-20, 0, 0}, 0.5f, p));
  w.Frames(1);
  w.engine().scenes->LoadScene("East");
  // The new scene is in place after this frame, which is why its agent is looked up by name only
  // below.
  w.Frames(1);
  EXPECT_FALSE(Nav(w).SamplePosition({-20, 0, 0}, 0.5f, p));
  EXPECT_TRUE(Nav(w).SamplePosition({20, 0, 0}, 0.5f, p));
  auto* agent = w.scene().Find("Agent")->GetComponent<NavAgent>();
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_TRUE(agent->SetDestination({22, 0, 2}));
  EXPECT_TRUE(RunUntil(w, [&] { return Arrived(*agent); }));
  // Back to the first scene: its mesh again, not the last one's.
  w.engine().scenes->LoadScene("West");
  w.Frames(1);
  EXPECT_TRUE(Nav(w).SamplePosition({-20, 0, 0}, 0.5f, p));
  EXPECT_FALSE(Nav(w).SamplePosition({20, 0, 0}, 0.5f, p));
}

TEST(Navigation, PathAroundAWallAndTurningTowardIt) {
  TestWorld w;
  NavAgent* agent = nullptr;
  const Vec3 start{-2, 0, -3}, goal{-2, 0, 3};
  w.Start("Wall", [&](Scene& s) {
    Floor(s, "Floor", {0, 0, 0}, {12, 0, 12});
    Block(s, "Wall", {-1.5f, 1.25f, 0}, {9, 2.5f, 0.2f});           // from x = -6 to x = 3
    agent = &AddAgent(s, start, Quat::AngleAxis(180, Vec3::Up()));  // facing away
    agent->angularSpeed = 90;
  });
  const float length = Nav(w).PathLength(start, goal);
  // With the agent 0.4 clear of the wall's end, each half is about the length of (5.4, 3), or 6.2
  // m, and the whole about 12.4 m.
  EXPECT_GT(length, 11.5f);  // around the wall's end at x = 3, not the straight 6 m
  EXPECT_LT(length, 13.5f);

  SceneObject& body = agent->Object();
  const Quat facing = body.Rotation();
  ASSERT_TRUE(agent->SetDestination(goal));
  w.Frames(30);
  // The tolerance is one frame's turn: 90 / 60 = 1.5 degrees.
  EXPECT_NEAR(Quat::Angle(facing, body.Rotation()), 45, 1.5f);  // 90°/s for half a second

  // The half second already walked is counted as one straight line, then the loop adds the rest
  // frame by frame.
  float travelled = Vec3::Distance(body.Position(), start);
  Vec3 last = body.Position();
  bool throughWall = false;
  const bool arrived = RunUntil(
      w, [&] { return Arrived(*agent); }, 60 * 10,
      [&] {
        const Vec3 p = body.Position();
        travelled += Vec3::Distance(p, last);
        last = p;
        // The wall reaches 0.1 to either side of z = 0. The band watched is wider, so that a body
        // stepping through the wall is seen in it on some frame.
        if (std::abs(p.z) < 0.3f && p.x < 3.0f) throughWall = true;
      });
  ASSERT_TRUE(arrived);
  EXPECT_FALSE(throughWall);
  EXPECT_FLOAT_EQ(agent->RemainingDistance(), 0);
  EXPECT_NEAR(Vec3::Distance(body.Position(), goal), 0, 0.05f);
  EXPECT_NEAR(travelled, length, 0.2f);  // it walked the path it was given
  // After the last leg's straight walk it faces the way it went.
  const Vec3 lastLeg = (goal - Vec3{3.4f, 0, 0}).Normalized();
  // A dot product of 0.95 allows about 18 degrees between the two directions.
  EXPECT_GT(Vec3::Dot(body.Forward(), lastLeg), 0.95f);
}

TEST(Navigation, RequestIsPendingUntilTheNextUpdate) {
  TestWorld w;
  NavAgent* agent = nullptr;
  w.Start("Open", [&](Scene& s) {
    Floor(s, "Floor", {0, 0, 0}, {12, 0, 12});
    agent = &AddAgent(s, {-4, 0, 0});
  });
  // The call accepts the request but does not find the path; that happens during the next frame.
  // Until then the destination is already the new one while HasPath and RemainingDistance still
  // tell of the time before.
  ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
  EXPECT_TRUE(agent->PathPending());
  EXPECT_FALSE(agent->HasPath());
  // Infinity keeps a test such as "less than a metre left" from passing before there is a path.
  EXPECT_EQ(agent->RemainingDistance(), std::numeric_limits<float>::infinity())
      << "sent nowhere yet: not arrived";
  EXPECT_TRUE(ApproxEqual(agent->Destination(), {4, 0, 0}));
  w.Frames(1);
  EXPECT_FALSE(agent->PathPending());
  EXPECT_TRUE(agent->HasPath());
  EXPECT_NEAR(agent->RemainingDistance(), 8, 0.05f);

  w.Frames(30);
  const float before = agent->RemainingDistance();
  // The agent must still be well under way, or the old path would have no distance left to
  // compare.
  ASSERT_GT(before, 3);
  ASSERT_TRUE(agent->SetDestination({4, 0, 4}));
  EXPECT_TRUE(agent->PathPending());
  EXPECT_EQ(agent->RemainingDistance(), before);  // still the old path's until answered
  w.Frames(1);
  EXPECT_FALSE(agent->PathPending());
  // The floor is open, so the path to the new goal is a straight line and its length is the plain
  // distance.
  EXPECT_NEAR(agent->RemainingDistance(), Vec3::Distance(agent->Object().Position(), {4, 0, 4}),
              0.05f);
}

TEST(Navigation, PlacementOnEnableAndRequestsOffTheMesh) {
  struct Case {
    const char* name;
    bool floor;
    Vec3 at;
    bool onMesh;
  };
  // The floor ends at x = 6. The first agent starts 0.5 beyond it and 1 above, near enough to be
  // put on the mesh; the second is 24 m away.
  const std::vector<Case> cases = {
      {"hovering over the floor's edge", true, {6.5f, 1, 0}, true},
      {"far from the floor", true, {30, 0, 0}, false},
      {"in a scene with nothing to walk on", false, {0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    NavAgent* agent = nullptr;
    w.Start("Place", [&](Scene& s) {
      if (c.floor) Floor(s, "Floor", {0, 0, 0}, {12, 0, 12});
      agent = &AddAgent(s, c.at);
    });
    // Asked before any frame is stepped: the agent is placed when the scene starts, not at its
    // first update.
    EXPECT_EQ(agent->IsOnNavMesh(), c.onMesh);
    EXPECT_EQ(agent->SetDestination({1, 0, 1}), c.onMesh);
    EXPECT_EQ(agent->PathPending(), c.onMesh);
    w.Frames(1);
    const Vec3 p = agent->Object().Position();
    if (c.onMesh) {
      EXPECT_NEAR(p.y, 0, 0.06f);  // snapped down onto the floor
      EXPECT_LT(p.x, 6.0f);
      EXPECT_TRUE(RunUntil(w, [&] { return Arrived(*agent); }));
      EXPECT_NEAR(Vec3::Distance(agent->Object().Position(), {1, 0, 1}), 0, 0.05f);
      continue;
    }
    // A refused request leaves no trace: the destination is still the default one.
    EXPECT_TRUE(ApproxEqual(agent->Destination(), {}));
    w.Frames(30);
    EXPECT_TRUE(ApproxEqual(agent->Object().Position(), c.at));
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(agent->RemainingDistance(), std::numeric_limits<float>::infinity());
    // The place to warp to is off the mesh as well. The warp must fail and leave the object where
    // it is.
    EXPECT_FALSE(agent->Warp({c.at.x + 1, c.at.y, c.at.z}));
    EXPECT_TRUE(ApproxEqual(agent->Object().Position(), c.at));
  }
}

TEST(Navigation, ArrivalWithAndWithoutAutoBraking) {
  for (const bool braking : {true, false}) {
    SCOPED_TRACE(braking ? "auto-braking" : "no auto-braking");
    TestWorld w;
    NavAgent* agent = nullptr;
    w.Start("Run", [&](Scene& s) {
      Floor(s, "Floor", {0, 0, 0}, {14, 0, 4});
      agent = &AddAgent(s, {-5, 0, 0});
      // At 4 m/s² the agent needs 3.5² / (2 * 4) = 1.53 m to reach 3.5 m/s and as much to stop, so
      // the 10 m run has room for both.
      agent->acceleration = 4;
      agent->SetSpeed(3.5f);
      agent->SetAutoBraking(braking);
    });
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    float top = 0, nearEnd = -1;  // fastest speed; speed in the last frame short of the end
    ASSERT_TRUE(RunUntil(
        w, [&] { return Arrived(*agent); }, 60 * 10,
        [&] {
          const float v = agent->Velocity().Length();
          top = std::max(top, v);
          // The speed is kept only while there is a path. On the frame of arrival it is already
          // zero and would hide how fast the agent came in.
          if (agent->HasPath()) nearEnd = v;
        }));
    EXPECT_NEAR(top, 3.5f, 0.01f);
    EXPECT_NEAR(Vec3::Distance(agent->Object().Position(), {5, 0, 0}), 0, 0.02f);
    // Arrival sets the velocity to exactly zero, even without braking.
    EXPECT_EQ(agent->Velocity().Length(), 0);
    if (braking) {
      // Slowing at 4 m/s², the agent is below 1 m/s within the last 1 / (2 * 4) = 0.125 m.
      EXPECT_LT(nearEnd, 1.0f);
    } else {
      EXPECT_GT(nearEnd, 3.4f);
    }
  }
}

TEST(Navigation, HeldStillByTimeScaleZeroOrStopping) {
  struct Case {
    const char* name;
    // Called with true to hold the agent and with false to let it go, so that one test body serves
    // both ways.
    std::function<void(TestWorld&, NavAgent&, bool)> hold;
  };
  const std::vector<Case> cases = {
      {"time scale 0",
       [](TestWorld& w, NavAgent&, bool on) { w.engine().clock->SetTimeScale(on ? 0 : 1); }},
      {"stopped", [](TestWorld&, NavAgent& a, bool on) { a.SetStopped(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    NavAgent* agent = nullptr;
    w.Start("Hold", [&](Scene& s) {
      Floor(s, "Floor", {0, 0, 0}, {12, 0, 12});
      agent = &AddAgent(s, {-4, 0, 0});
    });
    ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
    w.Frames(30);
    c.hold(w, *agent, true);
    // One frame passes before the position is noted, so that the hold has taken effect by then.
    w.Frames(1);
    const Vec3 held = agent->Object().Position();
    const float remaining = agent->RemainingDistance();
    w.Frames(60);
    // Compared exactly, not within a tolerance: a held agent must not creep at all.
    EXPECT_EQ(agent->Object().Position(), held);
    EXPECT_EQ(agent->RemainingDistance(), remaining);
    EXPECT_TRUE(agent->HasPath());
    // A request made while held is answered, and still nothing moves.
    ASSERT_TRUE(agent->SetDestination({4, 0, 3}));
    w.Frames(1);
    EXPECT_FALSE(agent->PathPending());
    EXPECT_EQ(agent->Object().Position(), held);
    c.hold(w, *agent, false);
    // The agent goes to the goal it was given while held, with no new request after the release.
    EXPECT_TRUE(RunUntil(w, [&] { return Arrived(*agent); }));
    EXPECT_NEAR(Vec3::Distance(agent->Object().Position(), {4, 0, 3}), 0, 0.05f);
  }
}

// Two rooms, z < 0 and z > 0, joined by doorways at x = -3 and x = 3, each with a gate.
struct TwoRooms {
  // Filled in by Build and owned by the scene, so they are of use only while that scene lives.
  NavGate* west = nullptr;
  NavGate* east = nullptr;
  NavAgent* agent = nullptr;

  // The walls cover x from -6 to -3.6, from -2.4 to 2.4 and from 3.6 to 6, which leaves two
  // doorways 1.2 wide. The agent starts wherever the test asks.
  void Build(Scene& s, Vec3 agentAt) {
    Floor(s, "Floor", {0, 0, 0}, {12, 0, 12});
    Block(s, "WallWest", {-4.8f, 1.25f, 0}, {2.4f, 2.5f, 0.2f});
    Block(s, "WallMiddle", {0, 1.25f, 0}, {4.8f, 2.5f, 0.2f});
    Block(s, "WallEast", {4.8f, 1.25f, 0}, {2.4f, 2.5f, 0.2f});
    west = &Gate(s, "DoorWest", -3);
    west->closedAtStart = true;
    east = &Gate(s, "DoorEast", 3);
    agent = &AddAgent(s, agentAt);
  }
  static NavGate& Gate(Scene& s, const char* name, float x) {
    auto& o = s.CreateObject(name);
    o.SetLocalPosition({x, 1, 0});
    auto& gate = o.AddComponent<NavGate>();
    // As wide as the doorway and a little deeper than the 0.2 wall, so a closed gate leaves no gap
    // beside it. At y = 1 it stands from 0 to 2.
    gate.size = {1.2f, 2, 0.3f};
    return gate;
  }
};

TEST(Navigation, GatesCloseDoorwaysToPaths) {
  TestWorld w;
  TwoRooms rooms;
  // Both points are in line with the west doorway, so the way through it is a straight 6 m.
  const Vec3 south{-3, 0, -3}, north{-3, 0, 3};
  w.Start("Rooms", [&](Scene& s) { rooms.Build(s, south); });
  struct Case {
    const char* name;
    bool westClosed, westEnabled, eastClosed;
    float minLength, maxLength;  // negative: no path
  };
  const std::vector<Case> cases = {
      {"both open", false, true, false, 5.9f, 6.3f},
      {"west closed: round by the east door", true, true, false, 12.5f, 14},
      {"both closed", true, true, true, -1, -1},
      {"west closed but its gate disabled", true, false, true, 5.9f, 6.3f},
      {"east closed", false, true, true, 5.9f, 6.3f},
  };
  EXPECT_TRUE(rooms.west->Closed());  // as the scene set it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rooms.west->SetClosed(c.westClosed);
    rooms.west->SetEnabled(c.westEnabled);
    rooms.east->SetClosed(c.eastClosed);
    // No frame is stepped between setting the gates and asking, so the answer must already take
    // the change into account.
    const float length = Nav(w).PathLength(south, north);
    EXPECT_GE(length, c.minLength);
    EXPECT_LE(length, c.maxLength);
  }
  // The last case left the west gate open, so both are closed again for the agent.
  rooms.west->SetEnabled(true);
  rooms.west->SetClosed(true);
  rooms.east->SetClosed(true);

  // Both closed: the agent walks as near as it can and stays in its room.
  NavAgent& agent = *rooms.agent;
  const auto z = [&] { return agent.Object().Position().z; };
  float farthest = -10;
  // The request is accepted although no path reaches the goal; the agent then gets a path to the
  // nearest place it can reach.
  ASSERT_TRUE(agent.SetDestination(north));
  ASSERT_TRUE(RunUntil(
      w, [&] { return Arrived(agent); }, 60 * 10, [&] { farthest = std::max(farthest, z()); }));
  EXPECT_LT(farthest, 0);
  EXPECT_GT(z(), -1);  // it did go up to the doorway

  // Opened, the same request gets through.
  rooms.west->SetClosed(false);
  // The agent ended its walk at the closed door, so opening the gate is not enough: the
  // destination has to be given again.
  ASSERT_TRUE(agent.SetDestination(north));
  ASSERT_TRUE(RunUntil(w, [&] { return Arrived(agent); }));
  EXPECT_NEAR(Vec3::Distance(agent.Object().Position(), north), 0, 0.05f);

  // Closing the doorway on the way back turns the agent away from it.
  ASSERT_TRUE(agent.SetDestination(south));
  // Stops the agent short of the doorway, on its way but still in the north room, so that the gate
  // closes ahead of it.
  ASSERT_TRUE(RunUntil(w, [&] { return z() < 1.5f; }));
  rooms.west->SetClosed(true);
  float nearest = 10;
  ASSERT_TRUE(RunUntil(
      w, [&] { return Arrived(agent); }, 60 * 10, [&] { nearest = std::min(nearest, z()); }));
  // The agent already had a path through the doorway; staying above z = 0 shows that it did not
  // follow it to the end. The east door is still closed, so there is no way round.
  EXPECT_GT(nearest, 0);
}

TEST(Navigation, StairsJoinTwoFloorsWhenTheStepsAreLowEnough) {
  struct Case {
    float rise;
    bool joined;
  };
  for (const Case& c : {Case{0.2f, true}, Case{0.6f, false}}) {
    SCOPED_TRACE("step rise " + std::to_string(c.rise));
    TestWorld w;
    NavAgent* agent = nullptr;
    const Vec3 upstairs{6, 3, 0};
    w.Start("House", [&](Scene& s) {
      Floor(s, "Ground", {1.5f, 0, 0}, {15, 0, 8});
      Floor(s, "Upper", {6, 3, 0}, {6, 0, 8});  // x from 3 to 9, over the ground floor
      // Rises of 0.2 and 0.6 give 15 and 5 steps. The quotient is rounded because a float division
      // may fall just short of the whole number, and a plain cast would then lose a step.
      const int steps = static_cast<int>(std::lround(3 / c.rise));
      const float run = 4.5f / static_cast<float>(steps);  // from x = -1.5 to x = 3
      for (int i = 0; i < steps; ++i) {
        const float height = static_cast<float>(i + 1) * c.rise;
        // Each step is a solid block standing on the ground, so its middle is at half its height.
        // With a rise of 0.2 the first covers x from -1.5 to -1.2 and the last ends at 3, where
        // the upper floor begins.
        Block(s, "Step" + std::to_string(i),
              {-1.5f + (static_cast<float>(i) + 0.5f) * run, height / 2, 0}, {run, height, 2});
      }
      agent = &AddAgent(s, {-4, 0, 0});
    });
    const float length = Nav(w).PathLength({-4, 0, 0}, upstairs);
    ASSERT_TRUE(agent->SetDestination(upstairs));
    ASSERT_TRUE(RunUntil(w, [&] { return Arrived(*agent); }));
    const Vec3 end = agent->Object().Position();
    if (c.joined) {
      EXPECT_GT(length, 10);
      EXPECT_NEAR(Vec3::Distance(end, upstairs), 0, 0.05f);
    } else {
      // PathLength is negative when the goal cannot be reached, though the agent itself still
      // walks as near as it can.
      EXPECT_LT(length, 0);
      EXPECT_LT(end.y, 0.7f);  // at most on the first step
    }
  }
}

TEST(Navigation, DoorwaysMustFitTheAgent) {
  struct Case {
    float width;
    bool passable;
  };
  for (const Case& c : {Case{1.0f, true}, Case{0.8f, false}}) {
    SCOPED_TRACE("doorway " + std::to_string(c.width));
    TestWorld w;
    w.Start("Doorway", [&](Scene& s) {
      Floor(s, "Floor", {0, 0, 0}, {12, 0, 12});
      // For a doorway of 1.0 each wall is 5.5 long, from the floor's edge at 6 to 0.5 from the
      // middle. With 0.4 kept clear on both sides, 0.2 remains to walk through; a doorway of 0.8
      // leaves nothing.
      const float wall = 6 - c.width / 2;
      Block(s, "Left", {-6 + wall / 2, 1.25f, 0}, {wall, 2.5f, 0.2f});
      Block(s, "Right", {6 - wall / 2, 1.25f, 0}, {wall, 2.5f, 0.2f});
    });
    const float length = Nav(w).PathLength({0, 0, -3}, {0, 0, 3});
    if (c.passable) {
      EXPECT_NEAR(length, 6, 0.05f);
    } else {
      EXPECT_LT(length, 0);
    }
  }
}

TEST(Navigation, AgentFollowsItsObjectWhenTheGameMovesIt) {
  struct Case {
    const char* name;
    Vec3 moveTo;
    bool staysOnMesh;
  };
  const std::vector<Case> cases = {
      {"to another place on the floor", {-4, 0, 3}, true},
      {"off the mesh", {40, 0, 0}, false},
  };
  const Vec3 goal{4, 0, -3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    NavAgent* agent = nullptr;
    w.Start("Spawn", [&](Scene& s) {
      Floor(s, "Floor", {0, 0, 0}, {12, 0, 12});
      agent = &AddAgent(s, {-4, 0, -3});
    });
    ASSERT_TRUE(agent->SetDestination(goal));
    w.Frames(30);
    // Moves the object directly and not through Warp, so the agent has to notice the change itself
    // at its next update.
    agent->Object().SetPosition(c.moveTo);
    w.Frames(1);
    EXPECT_EQ(agent->IsOnNavMesh(), c.staysOnMesh);
    const Vec3 p = agent->Object().Position();
    if (!c.staysOnMesh) {
      EXPECT_TRUE(ApproxEqual(p, c.moveTo));
      EXPECT_FALSE(agent->HasPath());
      EXPECT_FALSE(agent->SetDestination(goal));
      continue;
    }
    // Allows for one frame's step. An agent that went on from its old place would have pulled the
    // object back by more than this.
    EXPECT_LT(Vec3::Distance(p, c.moveTo), 0.1f);  // walks on from the new place
    EXPECT_GT(p.z, 2.5f);
    // The request made before the move still holds: the agent reaches the first goal from its new
    // place without being sent again.
    ASSERT_TRUE(RunUntil(w, [&] { return Arrived(*agent); }));
    EXPECT_NEAR(Vec3::Distance(agent->Object().Position(), goal), 0, 0.05f);
    // A warp drops the path and puts the agent down at once.
    ASSERT_TRUE(agent->SetDestination({-4, 0, -4}));
    w.Frames(10);
    ASSERT_TRUE(agent->Warp({0, 0.5f, 4}));
    EXPECT_FALSE(agent->HasPath());
    EXPECT_NEAR(Vec3::Distance(agent->Object().Position(), {0, 0, 4}), 0, 0.06f);
    // The further frames show that the dropped path is not taken up again.
    w.Frames(10);
    EXPECT_NEAR(Vec3::Distance(agent->Object().Position(), {0, 0, 4}), 0, 0.06f);
  }
}

// A block 4 wide and 3 high on the floor: solid through, with its top walked on unless it is
// furniture.
TEST(Navigation, SolidBlocksHaveNoHollowAndFurnitureNoTop) {
  for (const bool furniture : {false, true}) {
    SCOPED_TRACE(furniture ? "furniture" : "a plain block");
    TestWorld w;
    w.Start("Block", [&](Scene& s) {
      Floor(s, "Floor", {0, 0, 0}, {12, 0, 12});
      auto& block = Block(s, "Block", {0, 1.5f, 0}, {4, 3, 4});
      // Not walkable does not mean ignored: the block must still keep the floor inside it off the
      // mesh.
      block.GetComponent<BoxCollider>()->navigationWalkable = !furniture;
    });
    Vec3 p{};
    // The nearest open floor is more than 2 m away, beyond the reach of 0.5, so an answer here
    // could come only from a hollow in the block.
    EXPECT_FALSE(Nav(w).SamplePosition({0, 0, 0}, 0.5f, p)) << "the floor inside the block";
    EXPECT_EQ(Nav(w).SamplePosition({0, 3, 0}, 0.5f, p), !furniture) << "the block's top";
    EXPECT_TRUE(Nav(w).SamplePosition({4, 0, 0}, 0.5f, p)) << "the floor beside it";
  }
}

// A ramp up to a platform 3 high: the agent's feet follow the ramp's surface all the way, at its
// speed, up and down.
TEST(Navigation, FeetFollowARampAtTheAgentsSpeed) {
  TestWorld w;
  NavAgent* agent = nullptr;
  const float rise = 3, run = 6;  // the ramp from x = -3 to x = 3
  w.Start("Ramp", [&](Scene& s) {
    Floor(s, "Ground", {-6, 0, 0}, {6, 0, 4});
    Floor(s, "Platform", {6, rise, 0}, {6, 0, 4});
    // The sloped length is hypot(3, 6) = 6.71, with 0.2 added so that the ends overlap the floors.
    // The middle is lowered by half the thickness, which brings the upper face close to the line
    // from one floor's edge to the other's.
    auto& ramp = Block(s, "Ramp", {0, rise / 2 - 0.1f, 0}, {std::hypot(rise, run) + 0.2f, 0.2f, 4});
    ramp.SetLocalRotation(Quat::Euler(0, 0, std::atan2(rise, run) / kDegToRad));
    agent = &AddAgent(s, {-6, 0, 0});
    agent->SetSpeed(3);
    // Full speed is reached within 3 / 1000 s, so the time measured below depends on the speed and
    // the path, not on getting going.
    agent->acceleration = 1000;
  });
  // The height the feet should have at x: 0 before the ramp, 3 after it, and in between a straight
  // rise, such as 1.5 at x = 0.
  const auto surface = [&](float x) { return std::clamp((x + 3) / run, 0.0f, 1.0f) * rise; };
  // The second goal is walked from where the first one ended, which makes it the way down.
  for (const Vec3 goal : {Vec3{6, rise, 0}, Vec3{-6, 0, 0}}) {
    SCOPED_TRACE(goal.y > 0 ? "up" : "down");
    ASSERT_TRUE(agent->SetDestination(goal));
    float worst = 0;
    int frames = 0;
    ASSERT_TRUE(RunUntil(
        w, [&] { return Arrived(*agent); }, 60 * 10,
        [&] {
          const Vec3 p = agent->Object().Position();
          worst = std::max(worst, std::fabs(p.y - surface(p.x)));
          ++frames;
        }));
    EXPECT_LT(worst, 0.15f);
    // 3 m of flat floor at either end and 6.71 m of slope make 12.71 m, or 4.24 s at 3 m/s.
    // Measuring the slope by its run alone would give 12 m.
    const float length = 6 + std::hypot(rise, run);
    EXPECT_LT(static_cast<float>(frames) / 60, length / 3 + 0.5f) << "no slowing at the corners";
    EXPECT_NEAR(Vec3::Distance(agent->Object().Position(), goal), 0, 0.05f);
  }
}

// A floor, a table on it (its top walkable, as a plain block's is) and a gallery overhead: an
// agent whose home is the floor is never put on the table or the gallery, and a destination goes
// to the floor under it.
TEST(Navigation, AgentsKeepToThePartTheirHomeReaches) {
  struct Case {
    const char* what;
    bool home;  // else it keeps to where it was first placed
    Vec3 to;
    bool warp;  // a warp to `to`, else a destination
    Vec3 lands;
    float within;  // of `lands`, on the floor; negative: the warp is refused
  };
  // The table is 2.4 wide: the floor round it (the agent keeps 0.4 off it) is 1.7 from its middle.
  const std::vector<Case> cases = {
      {"warped onto the table", true, {3, 1.9f, 0}, true, {3, 0, 0}, 1.8f},
      {"warped onto the table, no home", false, {3, 1.9f, 0}, true, {3, 0, 0}, 1.8f},
      {"warped onto the gallery", true, {-3, 3.2f, 3}, true, {}, -1},
      {"sent to the table's top", true, {3, 1.9f, 0.5f}, false, {3, 0, 0}, 1.8f},
      {"sent under the gallery", true, {-3, 1.75f, 3}, false, {-3, 0, 3}, 0.05f},
      {"sent onto the gallery", false, {-3, 3.2f, 3}, false, {-3, 0, 3}, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    NavAgent* agent = nullptr;
    w.Start("Room", [&](Scene& s) {
      Floor(s, "Floor", {0, 0, 0}, {12, 0, 12});
      Block(s, "Table", {3, 0.75f, 0}, {2.4f, 1.5f, 2.4f});
      Floor(s, "Gallery", {-3, 3, 3}, {6, 0, 6});
      Block(s, "GalleryPost", {-3, 1.4f, 5.8f}, {0.3f, 2.8f, 0.3f});
      agent = &AddAgent(s, {-4, 0, -4});
      // Set before the scene runs its first frame. Without it, the agent's first place, the same
      // point on the floor, decides which part it keeps to.
      if (c.home) agent->SetHome({{-4, 0, -4}});
    });
    Vec3 p{};
    // These two checks show that the table and the gallery are on the mesh. Keeping off them is
    // therefore the agent's doing and not a lack of mesh.
    ASSERT_TRUE(Nav(w).SamplePosition({3, 1.6f, 0}, 0.5f, p)) << "the table's top is walkable";
    ASSERT_TRUE(Nav(w).SamplePosition({-3, 3.2f, 3}, 0.5f, p)) << "so is the gallery";
    w.Frames(1);
    if (c.warp) {
      // A warp to the table is accepted and ends on the floor beside it, while a warp to the
      // gallery, with the floor 3.2 below, is refused.
      EXPECT_EQ(agent->Warp(c.to), c.within >= 0);
    } else {
      ASSERT_TRUE(agent->SetDestination(c.to));
      ASSERT_TRUE(RunUntil(w, [&] { return Arrived(*agent); }));
    }
    const Vec3 at = agent->Object().Position();
    if (c.within < 0) {
      EXPECT_NEAR(Vec3::Distance(at, {-4, 0, -4}), 0, 0.06f) << "it stays where it was";
    } else {
      // Height is checked apart from distance: the table's top, 1.5 above the floor, is itself
      // within 1.8 of the expected point.
      EXPECT_NEAR(at.y, 0, 0.06f) << "on the floor";
      EXPECT_LT(Vec3::Distance(at, c.lands), c.within);
    }
  }
}

}  // namespace
}  // namespace lh::test
