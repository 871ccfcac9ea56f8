// The physics world: ray casts, trigger contacts, bodies, and how they follow the scene.

#include "platform/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "engine/physics/physics_world.h"
#include "tests/support/recorder.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

// Writes enter and exit to the journal and counts stays (in a counter that outlives it).
class ContactLog : public Component {
 public:
  // The journal is shared by reference, so logs on several objects append to one list and the
  // order between them can be tested. Without a counter, stays are ignored.
  ContactLog(Journal& journal, std::string label, int* stays = nullptr)
      : journal_(journal), label_(std::move(label)), stays_(stays) {}
  void OnTriggerEnter(SceneObject& other) override {
    journal_.push_back(label_ + ".Enter(" + other.Name() + ")");
  }
  void OnTriggerStay(SceneObject& /*other*/) override {
    if (stays_) ++*stays_;
  }
  void OnTriggerExit(SceneObject& other) override {
    journal_.push_back(label_ + ".Exit(" + other.Name() + ")");
  }

 private:
  Journal& journal_;
  std::string label_;
  int* stays_;
};

// Size is the full edge length, centred on the object. With no Rigidbody added the box is static;
// callers that want a moving one add the body to the returned object.
SceneObject& Box(Scene& s, const std::string& name, Vec3 at, Vec3 size, int layer = 0) {
  auto& o = s.CreateObject(name);
  o.SetLocalPosition(at);
  o.SetLayer(layer);
  o.AddComponent<BoxCollider>().size = size;
  return o;
}

// A floor whose top is at y = 0.
SceneObject& Floor(Scene& s) {
  // Half of the 4 units of height reaches from the centre at -2 up to 0; sideways the floor ends
  // 20 units from the origin.
  return Box(s, "Floor", {0, -2, 0}, {40, 4, 40});
}

// Turns the physics call's bool and out-parameter into an optional, so a miss cannot be mistaken
// for a hit with default values.
std::optional<RaycastHit> Cast(TestWorld& w, Vec3 origin, Vec3 dir, float distance = 100,
                               std::uint32_t mask = kAllLayers) {
  RaycastHit hit;
  if (!w.engine().physics->Raycast(origin, dir, distance, mask, hit)) return std::nullopt;
  return hit;
}

// A miss becomes "-", so hits and misses can be compared as plain strings.
std::string HitName(TestWorld& w, Vec3 origin, Vec3 dir, float distance = 100,
                    std::uint32_t mask = kAllLayers) {
  const auto hit = Cast(w, origin, dir, distance, mask);
  return hit ? hit->object->Name() : "-";
}

TEST(Raycast, FirstHitWithinDistanceOnTheMaskedLayers) {
  TestWorld w;
  w.Start("Rays", [](Scene& s) {
    Box(s, "Near", {0, 0, 5}, {1, 1, 1}, 3);
    Box(s, "Far", {0, 0, 10}, {1, 1, 1}, 4);
    auto& floor = s.CreateObject("Mesh");
    floor.SetLocalPosition({0, -1, 0});
    auto& mesh = floor.AddComponent<MeshCollider>();
    // Two triangles form an open sheet at y = -1 with no thickness, so it can be met from above
    // and from below.
    mesh.vertices = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
  });
  struct Case {
    Vec3 origin, dir;
    float distance;
    std::uint32_t mask;
    std::string hit;  // "-" for none
    float at;
    Vec3 normal;
  };
  // Near's front face is at 5 - 0.5 = 4.5 and Far's at 9.5; the lengths 4.4 and 4.6 lie on either
  // side of the first. A direction of length 2 still reports 4.5, as distances are in world units
  // and not in multiples of the direction. The sheet at y = -1 is 6 below the ray from y = 5 and 3
  // above the one from y = -4.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, 100, kAllLayers, "Near", 4.5f, {0, 0, -1}},
      {{0, 0, 0}, {0, 0, 2}, 100, LayerBit(3) | LayerBit(4), "Near", 4.5f, {0, 0, -1}},
      {{0, 0, 0}, {0, 0, 1}, 100, LayerBit(4), "Far", 9.5f, {0, 0, -1}},
      {{0, 0, 0}, {0, 0, 1}, 100, LayerBit(7), "-", 0, {}},
      {{0, 0, 0}, {0, 0, 1}, 4.4f, kAllLayers, "-", 0, {}},
      {{0, 0, 0}, {0, 0, 1}, 4.6f, kAllLayers, "Near", 4.5f, {0, 0, -1}},
      {{0, 0, 20}, {0, 0, -1}, 100, kAllLayers, "Far", 9.5f, {0, 0, 1}},
      {{3, 5, 0}, {0, -1, 0}, 100, kAllLayers, "Mesh", 6, {0, 1, 0}},
      {{3, -4, 0}, {0, 1, 0}, 100, kAllLayers, "Mesh", 3, {0, -1, 0}},  // back face, normal faces
                                                                        // ray
      {{0, 0, 0}, {0, 0, 0}, 100, kAllLayers, "-", 0, {}},
      {{0, 0, 0}, {0, 0, 1}, -1, kAllLayers, "-", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit + " from (" + std::to_string(c.origin.z) + ") mask " +
                 std::to_string(c.mask));
    const auto hit = Cast(w, c.origin, c.dir, c.distance, c.mask);
    ASSERT_EQ(hit ? hit->object->Name() : "-", c.hit);
    if (!hit) continue;
    EXPECT_NEAR(hit->distance, c.at, 1e-3);
    EXPECT_TRUE(ApproxEqual(hit->point, c.origin + c.dir.Normalized() * c.at, 1e-3f));
    EXPECT_TRUE(ApproxEqual(hit->normal, c.normal, 1e-3f));
    // The hit's two fields must agree: the object reported is the one that carries the collider.
    EXPECT_EQ(&hit->collider->Object(), hit->object.get());
  }
}

TEST(Raycast, SkipsTriggersAndTheShapeItStartsIn) {
  TestWorld w;
  w.Start("Inside", [](Scene& s) {
    // The trigger zone spans z = 5 to 7, in front of the wall's face at 9.5, so a ray that stopped
    // at triggers would answer "Zone" in the cases that expect "Wall".
    Box(s, "Wall", {0, 0, 10}, {20, 20, 1});
    Box(s, "Zone", {0, 0, 6}, {20, 20, 2}).GetComponent<BoxCollider>()->isTrigger = true;
    auto& ball = s.CreateObject("Ball");
    ball.AddComponent<SphereCollider>().radius = 1;
    auto& crate = s.CreateObject("Crate");
    crate.SetLocalPosition({3, 0, 0});
    crate.AddComponent<BoxCollider>().size = {2, 2, 2};
    auto& player = s.CreateObject("Player");  // the view probe starts inside the player's body
    player.SetLocalPosition({-3, 0, 0});
    auto& body = player.AddComponent<Rigidbody>();
    // There is no floor in this scene; without gravity the capsule stays at the height the rays
    // are aimed for.
    body.useGravity = false;
    player.AddComponent<CapsuleCollider>().InitHeight(3.5f);
  });
  // Start points come in pairs, one inside a shape and one in front of it, so a shape is shown to
  // be skipped only by rays that begin in it. The capsule is 3.5 high and centred at 0, so it
  // reaches up to 1.75 and y = 1.4 lies in its rounded end.
  const struct {
    Vec3 origin;
    std::string hit;
  } cases[] = {
      {{0, 0, 0}, "Wall"},                               // inside the ball
      {{0, 0, -3}, "Ball"},                              // outside it, the ball blocks
      {{3, 0.5f, 0}, "Wall"},                            // inside the crate
      {{3, 0, -3}, "Crate"},   {{-3, 1.4f, 0}, "Wall"},  // inside the capsule's upper cap
      {{-3, 0, -3}, "Player"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HitName(w, c.origin, {0, 0, 1}), c.hit) << c.origin.x << "," << c.origin.z;
}

TEST(Raycast, FollowsLayerEnableActiveAndDestroyAtOnce) {
  TestWorld w;
  SceneObject* door = nullptr;
  SceneObject* hall = nullptr;
  w.Start("Hall", [&](Scene& s) {
    hall = &s.CreateObject("Hall");
    door = &hall->CreateChild("Door");
    door->SetLocalPosition({0, 0, 3});
    door->SetLayer(9);
    door->AddComponent<BoxCollider>().size = {2, 2, 0.2f};
  });
  // Casts on layer 9 alone and runs no frame, so the changes below must reach the physics world by
  // the next query. Moving the door to layer 0 therefore hides it.
  const auto doorHit = [&] { return HitName(w, {0, 0, 0}, {0, 0, 1}, 10, LayerBit(9)); };
  ASSERT_EQ(doorHit(), "Door");
  door->SetLayer(0);
  EXPECT_EQ(doorHit(), "-");
  door->SetLayer(9);
  EXPECT_EQ(doorHit(), "Door");

  auto& collider = *door->GetComponent<BoxCollider>();
  collider.SetEnabled(false);
  EXPECT_EQ(doorHit(), "-");
  collider.SetEnabled(true);
  EXPECT_EQ(doorHit(), "Door");
  // The door is switched off through its parent, which shows that the state of an ancestor counts
  // too.
  hall->SetActive(false);
  EXPECT_EQ(doorHit(), "-");
  hall->SetActive(true);
  EXPECT_EQ(doorHit(), "Door");
  door->Destroy();
  // Unlike the changes above, destroying is given a frame before the ray is cast.
  w.Frames(1);
  EXPECT_EQ(doorHit(), "-");
}

// Rays cast together meet what each one cast alone meets, to the last bit: the nearest of two
// walls in one place (the one a lone ray ends on), through triggers, past the shape a ray starts
// in, on the layers asked for; a ray of no direction or length meets nothing.
TEST(Raycast, RaysCastTogetherMeetWhatEachMeetsAlone) {
  TestWorld w;
  w.Start("Rays", [](Scene& s) {
    Floor(s);
    Box(s, "Wall", {0, 1, 5}, {4, 2, 0.2f});
    Box(s, "Panelling", {0, 1, 5}, {4, 2, 0.2f}, 2);  // the same place: rays tie on them
    Box(s, "Zone", {0, 1, 0}, {3, 2, 3}).GetComponent<BoxCollider>()->isTrigger = true;
    s.CreateObject("Ball").AddComponent<SphereCollider>().radius = 0.6f;
    auto& crate = Box(s, "Crate", {-3, 0.5f, 2}, {1, 1, 1});
    crate.AddComponent<Rigidbody>();
    auto& door = Box(s, "Door", {0, 1, -4}, {1.2f, 2, 0.1f});
    door.AddComponent<Rigidbody>().SetKinematic(true);
    door.SetLocalRotation(Quat::AngleAxis(30, Vec3::Up()));
    auto& post = s.CreateObject("Post");
    post.SetLocalPosition({4, 1, 1});
    post.AddComponent<CapsuleCollider>().InitHeight(2);
  });
  w.Frames(30);  // the crate settles on the floor
  Physics& physics = *w.engine().physics;
  std::vector<Ray> all;
  // Nine by nine spots, two heights and eight directions make 1296 rays. The direction is the
  // innermost loop, so any eight in a row from a multiple of 8 share an origin; the fans cut below
  // depend on that order.
  for (float x = -6; x <= 6; x += 1.5f)
    for (float z = -6; z <= 6; z += 1.5f)
      for (const float y : {0.4f, 1.3f})
        for (int k = 0; k < 8; ++k) {
          // The slight downward slope takes the long rays to the floor: from y = 0.4 they reach it
          // after about 4 units, while the rays of length 3 drop only 0.3 and stay above it.
          const Vec3 dir =
              Quat::AngleAxis(45.0f * static_cast<float>(k) + 10, Vec3::Up()) * Vec3{0, -0.1f, 1};
          all.push_back({{x, y, z}, dir, k % 2 ? 3.0f : 30.0f});
        }
  // These two come after the 162 full fans and so form the last one, which holds just two rays.
  all.push_back({{0, 1, 0}, {0, 0, 0}, 10});
  all.push_back({{0, 1, 0}, {0, 0, 1}, -1});
  int hitsSeen = 0;
  // The second mask leaves out the panelling's layer, so the tie with the wall is tested once with
  // both in play and once with the wall alone.
  for (const std::uint32_t mask : {kAllLayers, ~LayerBit(2)}) {
    std::vector<RaycastHit> together(all.size());
    physics.Raycasts(all, mask, together);  // all at once, over the whole room
    for (std::size_t from = 0; from < all.size(); from += 8) {
      // A body's probes: eight from one spot.
      const std::size_t n = std::min<std::size_t>(8, all.size() - from);
      std::vector<RaycastHit> fan(n);
      // The return value is the number of rays that hit something; it is held against the count of
      // lone hits once the fan is done.
      const int found = physics.Raycasts(std::span(all).subspan(from, n), mask, fan);
      int alone = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const Ray& r = all[from + i];
        SCOPED_TRACE("ray " + std::to_string(from + i) + " mask " + std::to_string(mask));
        // Made afresh for each ray, so nothing from the last hit is left in it. The fields are
        // compared for misses too, which means the batched calls must leave a missed entry just as
        // the single call does.
        RaycastHit one;
        alone += physics.Raycast(r.origin, r.direction, r.maxDistance, mask, one) ? 1 : 0;
        for (const RaycastHit* h : {&together[from + i], &fan[i]}) {
          // Equality is exact on purpose, with no tolerance: batching may not change a result even
          // by rounding.
          ASSERT_EQ(h->object.get(), one.object.get());
          EXPECT_EQ(h->collider, one.collider);
          EXPECT_EQ(h->distance, one.distance);
          EXPECT_TRUE(h->point == one.point && h->normal == one.normal);
        }
      }
      EXPECT_EQ(found, alone);
      hitsSeen += alone;
    }
  }
  // Guards against a scene in which nearly all rays miss and the comparisons above agree on
  // nothing.
  EXPECT_GT(hitsSeen, 200);
}

// Trigger contacts of a zone and a kinematic body walked in and out by code.
class TriggerScene {
 public:
  TriggerScene() {
    w.Start("Zone", [&](Scene& s) {
      zone = &Box(s, "Zone", {0, 0, 0}, {2, 2, 2});
      zone->GetComponent<BoxCollider>()->isTrigger = true;
      zone->AddComponent<ContactLog>(journal, "zone", &zoneStays);
      // A disabled listener on the same object: had it been called, "zoneOff" lines would turn up
      // in the journals compared below.
      zone->AddComponent<ContactLog>(journal, "zoneOff").SetEnabled(false);
      Box(s, "Wall", {0.5f, 0, 0}, {0.2f, 3, 3});  // static: never a contact
      player = &s.CreateObject("Player");
      player->SetLocalPosition({-5, 0, 0});
      // A kinematic body ignores gravity and pushes from the wall, so the player is exactly where
      // a test last put it.
      player->AddComponent<Rigidbody>().SetKinematic(true);
      player->AddComponent<CapsuleCollider>().InitHeight(1.5f);
      player->AddComponent<ContactLog>(journal, "player", &playerStays);
    });
  }
  TestWorld w;
  Journal journal;
  SceneObject* zone = nullptr;
  SceneObject* player = nullptr;
  int zoneStays = 0;
  int playerStays = 0;
};

TEST(Trigger, EnterEveryStepStayThenExitBothSides) {
  TriggerScene t;
  t.w.Frames(3);
  // The capsule's radius is 0.5, so its side is at -1.01 while the zone begins at -1.
  t.player->SetPosition({-1.51f, 0, 0});  // a centimetre short of the zone
  t.w.Frames(3);
  EXPECT_TRUE(t.journal.empty());
  t.player->SetPosition({0, 0, 0});
  // The step that finds the overlap sends only the enter, to the zone first and then to the body.
  // Stays start with the following step, one per frame, hence exactly 5 after five more frames.
  t.w.Frames(1);
  EXPECT_EQ(t.journal, (Journal{"zone.Enter(Player)", "player.Enter(Zone)"}));
  EXPECT_EQ(t.zoneStays, 0);
  t.w.Frames(5);
  EXPECT_EQ(t.zoneStays, 5);
  EXPECT_EQ(t.playerStays, 5);
  t.journal.clear();
  t.player->SetPosition({5, 0, 0});
  // Three frames pass but one exit per side is expected, and the stay count must remain at 5: the
  // step that ends the contact sends no stay.
  t.w.Frames(3);
  EXPECT_EQ(t.journal, (Journal{"zone.Exit(Player)", "player.Exit(Zone)"}));
  EXPECT_EQ(t.zoneStays, 5);
}

TEST(Trigger, EndingAnOverlapAnyWaySendsOneExit) {
  struct Case {
    std::string how;
    std::function<void(TriggerScene&)> end;
    Journal exits;
  };
  // An object that was deactivated or destroyed hears nothing itself, so only the other side gets
  // an exit. Disabling just a collider leaves both objects active, and both are told.
  const std::vector<Case> cases = {
      {"deactivate the body",
       [](TriggerScene& t) { t.player->SetActive(false); },
       {"zone.Exit(Player)"}},
      {"deactivate the zone",
       [](TriggerScene& t) { t.zone->SetActive(false); },
       {"player.Exit(Zone)"}},
      {"disable the zone's collider",
       [](TriggerScene& t) { t.zone->GetComponent<BoxCollider>()->SetEnabled(false); },
       {"zone.Exit(Player)", "player.Exit(Zone)"}},
      {"disable the body's collider",
       [](TriggerScene& t) { t.player->GetComponent<CapsuleCollider>()->SetEnabled(false); },
       {"zone.Exit(Player)", "player.Exit(Zone)"}},
      {"destroy the body",
       [](TriggerScene& t) {
         t.player->Destroy();
         t.w.Frames(1);
       },
       {"zone.Exit(Player)"}},
      {"destroy the zone",
       [](TriggerScene& t) {
         t.zone->Destroy();
         t.w.Frames(1);
       },
       {"player.Exit(Zone)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TriggerScene t;
    t.player->SetPosition({0, 0, 0});
    // The first frame brings the enter and the second a stay, so the contact is well established
    // before it is ended.
    t.w.Frames(2);
    t.journal.clear();
    c.end(t);
    EXPECT_EQ(t.journal, c.exits);  // at once, not a step later
    // Both counters are taken together after the end; any later growth would mean that a side
    // still believes in the contact.
    const int stays = t.zoneStays + t.playerStays;
    t.w.Frames(3);
    EXPECT_EQ(t.journal, c.exits);
    EXPECT_EQ(t.zoneStays + t.playerStays, stays);
  }
}

TEST(Trigger, BodyOnAnAncestorHearsItsCollidersContactsButNeverItsOwn) {
  TestWorld w;
  Journal journal;
  SceneObject* cart = nullptr;
  w.Start("Cart", [&](Scene& s) {
    auto& zone = Box(s, "Zone", {0, 0, 0}, {2, 2, 2});
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    zone.AddComponent<ContactLog>(journal, "zone");
    cart = &s.CreateObject("Cart");
    cart->SetLocalPosition({0, 0, -10});
    cart->AddComponent<Rigidbody>().SetKinematic(true);
    cart->AddComponent<ContactLog>(journal, "cart");
    auto& tail = cart->CreateChild("Tail");
    tail.SetLocalPosition({0, 0, -2});
    tail.AddComponent<SphereCollider>().radius = 0.5f;
    auto& bumper = cart->CreateChild("Bumper");
    bumper.SetLocalPosition({0, 0, 2});
    bumper.AddComponent<SphereCollider>().radius = 0.5f;
    bumper.AddComponent<ContactLog>(journal, "bumper");
    auto& sensor = cart->CreateChild("Sensor");  // the cart's own trigger, around its bumper
    // Bumper and sensor overlap from the start, both belonging to the cart's body. The journal
    // must still be empty after two frames, which shows that colliders of one body make no
    // contacts with each other.
    sensor.SetLocalPosition({0, 0, 2});
    sensor.AddComponent<BoxCollider>().isTrigger = true;
    sensor.AddComponent<ContactLog>(journal, "sensor");
  });
  w.Frames(2);
  EXPECT_TRUE(journal.empty());
  // With the cart at z = -2 the bumper and the sensor are centred at 0, inside the zone, while the
  // tail at -4 is clear of its edge at -1.
  cart->SetPosition({0, 0, -2});  // the bumper enters the zone, the tail stays out
  w.Frames(1);
  // For each collider the order is the zone, the collider's own object, then the object with the
  // body. The cart hears the zone twice because two of its colliders entered, and the sensor
  // counts although it is a trigger itself.
  EXPECT_EQ(journal, (Journal{"zone.Enter(Bumper)", "bumper.Enter(Zone)", "cart.Enter(Zone)",
                              "zone.Enter(Sensor)", "sensor.Enter(Zone)", "cart.Enter(Zone)"}));
}

TEST(Body, MadeNonKinematicFallsToTheFloorAndRests) {
  TestWorld w;
  SceneObject* lock = nullptr;
  w.Start("Lock", [&](Scene& s) {
    Floor(s);
    lock = &Box(s, "Padlock", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    lock->AddComponent<Rigidbody>().SetKinematic(true);
  });
  w.Seconds(1);
  // Compared exactly: while kinematic, the body may not drift at all under gravity.
  EXPECT_EQ(lock->Position(), (Vec3{0, 3, 0}));
  auto& body = *lock->GetComponent<Rigidbody>();
  body.SetKinematic(false);
  w.Seconds(2);
  EXPECT_NEAR(lock->Position().y, 0.25f, 0.02f);
  EXPECT_LT(body.Velocity().Length(), 0.05f);
  w.Seconds(3);
  // Sleep matters for the next step: a sleeping body is left out of the simulation, so moving it
  // by code has to wake it or it would hang at y = 1.
  EXPECT_TRUE(body.IsSleeping());
  lock->SetPosition({2, 1, 0});  // moved by code: the body goes with it and falls again
  w.Seconds(2);
  EXPECT_TRUE(ApproxEqual(lock->Position(), {2, 0.25f, 0}, 0.02f));
}

TEST(Body, DisablingTheColliderABodyRestsOnLetsItFall) {
  TestWorld w;
  SceneObject *shelf = nullptr, *book = nullptr;
  w.Start("Shelf", [&](Scene& s) {
    Floor(s);
    shelf = &Box(s, "Shelf", {0, 1, 0}, {2, 0.2f, 2});
    book = &Box(s, "Book", {0, 1.3f, 0}, {0.4f, 0.4f, 0.4f});
    book->AddComponent<Rigidbody>();
  });
  w.Seconds(4);
  // The case needs a sleeping book, since only then does it show that losing its support wakes it.
  // The shelf's top is at 1.1 and the book is 0.4 high, so it rests at 1.3 and later, on the
  // floor, at 0.2.
  ASSERT_TRUE(book->GetComponent<Rigidbody>()->IsSleeping());
  EXPECT_NEAR(book->Position().y, 1.3f, 0.02f);
  shelf->GetComponent<BoxCollider>()->SetEnabled(false);
  w.Seconds(2);
  EXPECT_NEAR(book->Position().y, 0.2f, 0.02f);
}

TEST(Body, KinematicDoorTurnedByCodeMovesItsColliderAndPushes) {
  TestWorld w;
  SceneObject *door = nullptr, *crate = nullptr;
  w.Start("Door", [&](Scene& s) {
    Floor(s);
    door = &s.CreateObject("Door");  // hinge at the object, leaf along +X
    door->SetLocalPosition({0, 1, 3});
    door->SetLayer(9);
    door->AddComponent<Rigidbody>().SetKinematic(true);
    auto& leaf = door->AddComponent<BoxCollider>();
    leaf.size = {1, 2, 0.1f};
    leaf.center = {0.5f, 0, 0};
    crate = &Box(s, "Crate", {0.6f, 0.2f, 3.45f}, {0.4f, 0.4f, 0.4f});
    crate->AddComponent<Rigidbody>();
  });
  w.Seconds(1);
  // Taken after a second of settling, so that the distance measured at the end comes from the
  // door's push.
  const Vec3 crateAt = crate->Position();
  ASSERT_EQ(HitName(w, {0.5f, 1, 0}, {0, 0, 1}, 10, LayerBit(9)), "Door");
  // Three degrees a frame give the crate contact with a moving leaf in many steps; one jump of 90
  // degrees could carry the leaf past it.
  for (int i = 1; i <= 30; ++i) {  // swing open by 90 degrees, away from the ray's origin
    door->SetLocalRotation(Quat::AngleAxis(-3.0f * static_cast<float>(i), Vec3::Up()));
    w.Frames(1);
  }
  // The leaf now runs along +z from the hinge, from z = 3 to 4. The old ray at x = 0.5 passes
  // beside it, and one along x at z = 3.5 meets it, so the collider has turned with its object.
  EXPECT_EQ(HitName(w, {0.5f, 1, 0}, {0, 0, 1}, 10, LayerBit(9)), "-");
  EXPECT_EQ(HitName(w, {-1, 1, 3.5f}, {1, 0, 0}, 10, LayerBit(9)), "Door");
  EXPECT_GT(Vec3::Distance(crate->Position(), crateAt), 0.2f);
}

TEST(Body, AKinematicBodyPushesOnlyWhereThereIsRoomAndHoldsUntilThereIs) {
  // A body stands in a corner, 0.2 from the wall at x = 1 and 0.5 from the one at z = 0.9; a
  // kinematic mover comes at it from the open side.
  struct Case {
    const char* what;
    Vec3 at;                                      // the mover's object (a hinge for the leaf)
    Vec3 size;                                    // its box
    Vec3 center;                                  // the box's place on the object
    std::function<void(SceneObject&, int)> move;  // its object in frame i
  };
  // The movers end where the body no longer fits. The slab's front face would stop at x = 0.7,
  // leaving 0.3 before the wall for a body 0.8 wide; the leaf's at 0.45, leaving 0.55.
  const Case cases[] = {
      {"a slab sliding at it",
       {-0.5f, 1, 0},
       {0.2f, 2, 1},
       {},
       [](SceneObject& o, int i) {
         o.SetPosition({std::min(0.6f, -0.5f + 0.02f * static_cast<float>(i)), 1, 0});
       }},
      // The leaf swings from along -x to along +z, its last quarter toward the wall at x = 1.
      {"a leaf hinged by the wall swinging at it",
       {0.4f, 1, -0.8f},
       {1.2f, 2, 0.1f},
       {-0.6f, 0, 0},
       [](SceneObject& o, int i) {
         o.SetRotation(Quat::AngleAxis(std::min(90.0f, 2.0f * static_cast<float>(i)), Vec3::Up()));
       }},
  };
  for (const Case& c : cases) {
    TestWorld w;
    SceneObject *mover = nullptr, *body = nullptr;
    w.Start("Squeeze", [&](Scene& s) {
      Floor(s);
      Box(s, "East", {1.2f, 1, 0}, {0.4f, 2, 4});
      Box(s, "North", {0, 1, 1.1f}, {4, 2, 0.4f});
      mover = &s.CreateObject("Mover");
      mover->SetLocalPosition(c.at);
      mover->AddComponent<Rigidbody>().SetKinematic(true);
      auto& box = mover->AddComponent<BoxCollider>();
      box.size = c.size;
      box.center = c.center;
      body = &s.CreateObject("Body");
      body->SetLocalPosition({0.4f, 0.9f, 0});
      // Keeps the capsule upright, so that its reach toward either wall is always its radius; the
      // depth computed below relies on this.
      body->AddComponent<Rigidbody>().freezeRotation = true;
      auto& capsule = body->AddComponent<CapsuleCollider>();
      capsule.radius = 0.4f;
      capsule.InitHeight(1.8f);
    });
    w.Frames(2);
    float deepest = 0;  // in either wall
    // The slab arrives after 55 frames and the leaf after 45, so for the rest of the 80 the object
    // stands at its goal while its body is held back.
    for (int i = 1; i <= 80; ++i) {
      c.move(*mover, i);
      w.Frames(1);
      const Vec3 p = body->Position();
      // How far the capsule's side is past the wall's face: a centre at x = 0.65 gives 0.65 + 0.4
      // - 1 = 0.05. Negative values, meaning clear of the wall, are dropped by the starting 0.
      deepest = std::max({deepest, p.x + 0.4f - 1, p.z + 0.4f - 0.9f});
    }
    // Thrown at a wall, a body settles up to 0.07 into it for a moment before it is pushed out.
    EXPECT_LT(deepest, 0.1f) << c.what << ": the body went into the wall";
    EXPECT_TRUE(mover->GetComponent<Rigidbody>()->IsBlocked()) << c.what;
    // Once the body is out of the way, the mover goes to where its object is.
    body->SetPosition({-3, 0.9f, -3});
    w.Frames(2);
    EXPECT_FALSE(mover->GetComponent<Rigidbody>()->IsBlocked()) << c.what;
    // The box's centre worked out from the object, not from the body. The ray straight down on it
    // finds the mover only if the collider has caught up with the object.
    const Vec3 middle = mover->Position() + mover->Rotation() * c.center;
    EXPECT_EQ(HitName(w, middle + Vec3{0, 5, 0}, {0, -1, 0}), "Mover") << c.what;
  }
}

TEST(Body, CapsuleHeightChangeResizesTheBody) {
  TestWorld w;
  SceneObject* player = nullptr;
  w.Start("Crouch", [&](Scene& s) {
    Floor(s);
    player = &s.CreateObject("Player");
    player->SetLocalPosition({0, 1.75f, 0});
    player->AddComponent<Rigidbody>().freezeRotation = true;
    player->AddComponent<CapsuleCollider>().InitHeight(3.5f);
  });
  // Looks sideways at height y, so it tells whether the capsule reaches that high.
  const auto at = [&](float y) { return HitName(w, {-3, y, 0}, {1, 0, 0}, 10); };
  w.Seconds(1);
  EXPECT_NEAR(player->Position().y, 1.75f, 0.02f);
  EXPECT_EQ(at(3.0f), "Player");
  // The centre stays at 1.75 at first, so the shorter capsule spans 1 to 2.5 and the ray at 3
  // misses it before any step has run. Then it drops until its centre is at 0.75.
  player->GetComponent<CapsuleCollider>()->SetHeight(1.5f);
  EXPECT_EQ(at(3.0f), "-");  // the next query already sees the new shape
  w.Seconds(1.5);
  EXPECT_NEAR(player->Position().y, 0.75f, 0.02f);
  EXPECT_EQ(at(1.2f), "Player");
  EXPECT_EQ(at(1.6f), "-");
  // Growing about a centre at 0.75 puts the lower end a whole unit below the floor's top. The body
  // has to be pushed up out of it to stand at 1.75 again, and the tolerance here is wider than
  // before.
  player->GetComponent<CapsuleCollider>()->SetHeight(3.5f);
  w.Seconds(2);
  EXPECT_NEAR(player->Position().y, 1.75f, 0.05f);
}

TEST(Body, SeveralCollidersMoveAsOneAndRaysTellThemApart) {
  TestWorld w;
  SceneObject* table = nullptr;
  w.Start("Table", [&](Scene& s) {
    Floor(s);
    table = &s.CreateObject("Table");
    table->SetLocalPosition({0, 3, 0});
    // The body's object has no collider of its own; the two children supply its shape and fall
    // with it.
    table->AddComponent<Rigidbody>().freezeRotation = true;
    auto& left = table->CreateChild("Left");
    left.SetLocalPosition({-1, 0, 0});
    left.SetLayer(5);
    left.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    auto& right = table->CreateChild("Right");
    right.SetLocalPosition({1, 0, 0});
    right.SetLayer(6);
    right.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
  });
  w.Seconds(2);
  EXPECT_NEAR(table->Position().y, 0.25f, 0.02f);
  EXPECT_EQ(HitName(w, {-5, 0.25f, 0}, {1, 0, 0}), "Left");
  // The same ray as above, but Left is on layer 5 and is passed over, although it belongs to the
  // same body as Right.
  EXPECT_EQ(HitName(w, {-5, 0.25f, 0}, {1, 0, 0}, 100, LayerBit(6)), "Right");
  EXPECT_EQ(HitName(w, {5, 0.25f, 0}, {-1, 0, 0}), "Right");
}

TEST(Body, BadShapesAndMassAreReportedNotFatal) {
  struct Case {
    std::string what;
    std::function<void(SceneObject&)> add;
    std::string line;
  };
  // The expected lines are matched with their numbers, so a report has to name the object and the
  // offending value, such as index 3 at position 2 where three vertices allow only 0 to 2.
  const std::vector<Case> cases = {
      {"box",
       [](SceneObject& o) {
         o.AddComponent<BoxCollider>().size = {-1, 1, 1};
       },
       "Physics: BoxCollider on \"Thing\" has an invalid size (-1, 1, 1); it takes no part in "
       "collisions"},
      {"sphere", [](SceneObject& o) { o.AddComponent<SphereCollider>().radius = 0; },
       "Physics: SphereCollider on \"Thing\" has an invalid radius 0; it takes no part in "
       "collisions"},
      {"capsule",
       [](SceneObject& o) {
         // NaN compares false with any number, so a plain test for a radius of zero or less would
         // let it through.
         o.AddComponent<CapsuleCollider>().radius = std::numeric_limits<float>::quiet_NaN();
       },
       "Physics: CapsuleCollider on \"Thing\" has an invalid radius NaN or height 2; it takes "
       "no part in collisions"},
      {"mesh indices",
       [](SceneObject& o) {
         auto& m = o.AddComponent<MeshCollider>();
         m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
         m.indices = {0, 1, 2, 0};
       },
       "Physics: MeshCollider on \"Thing\" has 4 indices, which is not a whole number of "
       "triangles; it takes no part in collisions"},
      {"mesh range",
       [](SceneObject& o) {
         auto& m = o.AddComponent<MeshCollider>();
         m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
         m.indices = {0, 1, 3};
       },
       "Physics: MeshCollider on \"Thing\" has index 3 at position 2, outside its 3 vertices; "
       "it takes no part in collisions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    w.Start("Bad", [&](Scene& s) {
      auto& thing = s.CreateObject("Thing");
      c.add(thing);
      auto& heavy = Box(s, "Weightless", {5, 3, 0}, {1, 1, 1});
      // Bullet takes a mass of 0 to mean a body that does not move; the substitute mass of 1 is
      // what lets this one fall.
      heavy.AddComponent<Rigidbody>().mass = 0;
    });
    w.Seconds(1);
    EXPECT_TRUE(w.log().Contains(c.line)) << (w.log().Lines().empty() ? "" : w.log().Lines()[0]);
    // The ray passes through x = y = 0.2, which lies within the unit triangle of the mesh cases as
    // well as near the centre of the others, so it would find a collider that had been built after
    // all.
    EXPECT_EQ(HitName(w, {0.2f, 0.2f, -5}, {0, 0, 1}), "-");
    EXPECT_TRUE(w.log().Contains(
        "Physics: Rigidbody on \"Weightless\" has mass 0; it is simulated with mass 1"));
    EXPECT_LT(w.scene().Find("Weightless")->Position().y, 0);  // it still falls (no floor)
  }
}

// A pile of boxes dropped on the floor, turned at odd angles.
void BuildPile(Scene& s) {
  Floor(s);
  // The places and angles come from the index alone, with no random source, so that two builds
  // start out identical.
  for (int i = 0; i < 12; ++i) {
    const float f = static_cast<float>(i);
    auto& b = Box(s, "B" + std::to_string(i), {0.3f * std::sin(f), 1 + 0.6f * f, 0.2f * f - 1},
                  {0.5f, 0.4f, 0.6f});
    b.SetLocalRotation(Quat::Euler(17 * f, 31 * f, 7 * f));
    b.AddComponent<Rigidbody>();
  }
}

// Seven floats for each root object, floor included, in the order of the scene's roots. The
// numbers are not rounded, so comparing two lists compares the runs bit for bit.
std::vector<float> PileState(Scene& s) {
  std::vector<float> out;
  for (const auto& o : s.Roots()) {
    const Vec3 p = o->Position();
    const Quat q = o->Rotation();
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return out;
}

TEST(World, SameInputsSameRunAcrossRuntimesAndSceneRestarts) {
  TestWorld a, b;
  a.Start("Pile", BuildPile);
  b.Start("Pile", BuildPile);
  a.Seconds(3);
  b.Seconds(3);
  const std::vector<float> first = PileState(a.scene());
  EXPECT_EQ(first, PileState(b.scene()));
  // A list that is empty or holds only zeros would make the comparisons pass without proving
  // anything.
  EXPECT_NE(first, (std::vector<float>(first.size(), 0)));

  a.engine().scenes->LoadScene("Pile");  // a restart replays the same run
  // The scene change takes this frame; the three seconds after it then correspond to those of the
  // first run.
  a.Frames(1);
  a.Seconds(3);
  EXPECT_EQ(PileState(a.scene()), first);
}

TEST(World, SceneChangeClearsTheWorld) {
  TestWorld w;
  // Registered up front, since the change of scene further down asks for it by name.
  w.runtime.RegisterScene("Empty", [](Scene&) {});
  w.Start("Walls", [](Scene& s) { Box(s, "Wall", {0, 0, 5}, {4, 4, 1}); });
  ASSERT_EQ(HitName(w, {0, 0, 0}, {0, 0, 1}), "Wall");
  w.engine().scenes->LoadScene("Empty");
  w.Frames(1);
  EXPECT_EQ(HitName(w, {0, 0, 0}, {0, 0, 1}), "-");
  // Going back shows that the scene's colliders are built anew and not only removed.
  w.engine().scenes->LoadScene("Walls");
  w.Frames(1);
  EXPECT_EQ(HitName(w, {0, 0, 0}, {0, 0, 1}), "Wall");
}

TEST(World, ABoxPileAtOneSpotBuildsWithoutTestingBoxAgainstBox) {
  // Static geometry never meets static geometry, so building the pile should test no pair of
  // its boxes (Bullet's own tree tested each box against every box before it: 5e9 pairs here).
  constexpr int kBoxes = 100000;
  TestWorld w;
  SceneObject* crate = nullptr;
  w.Start("Pile", [&](Scene& s) {
    Floor(s);
    for (int i = 0; i < kBoxes; ++i)
      Box(s, "Pile", {0, 0.5f, 0}, {1, 1, 1}).GetComponent<BoxCollider>()->navigationStatic = false;
    crate = &Box(s, "Crate", {3, 2, 0}, {0.5f, 0.5f, 0.5f});
    crate->AddComponent<Rigidbody>();
  });
  w.Seconds(1.5);
  // A cast to a reference throws if the engine runs another implementation, so the test fails
  // there and does not read a meaningless count.
  const auto& world = dynamic_cast<const PhysicsWorld&>(*w.engine().physics);
  // The small allowance is for the moving crate, which does have to be tested against the static
  // shapes near it.
  EXPECT_LT(world.BroadphasePairsTested(), 100u);
  EXPECT_NEAR(crate->Position().y, 0.25f, 0.02f);  // beside the pile, on the floor
  EXPECT_EQ(HitName(w, {-5, 0.5f, 0}, {1, 0, 0}), "Pile");

  // A shelf added in play goes into the built tree: rays and bodies meet it.
  Box(w.scene(), "Shelf", {3, 1, 0}, {1, 0.2f, 1});
  // Lifts the crate, by now at rest on the floor, above the new shelf. The shelf's top is at 1.1
  // and half the crate is 0.25, hence 1.35.
  crate->SetPosition({3, 2, 0});
  w.Seconds(1.5);
  EXPECT_NEAR(crate->Position().y, 1.35f, 0.02f);
  // At z = 0.4 the ray passes the crate, which reaches only to 0.25, and still meets the shelf,
  // which reaches to 0.5.
  EXPECT_EQ(HitName(w, {3, 5, 0.4f}, {0, -1, 0}), "Shelf");
}
}  // namespace
}  // namespace lh::test
