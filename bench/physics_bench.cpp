// The physics world in a house-sized scene: an 80 × 80 m floor, 300 wall boxes, 20 small bodies
// (kicked about every 0.75 s so that they never rest, or left to rest), 10 trigger volumes on the
// round of a kinematic capsule that walks a 15 m circle, and the game's ray load (one view probe a
// frame plus 17 sight rays a second).
//
//   BM_PhysicsRayEngine / BM_PhysicsRayBullet: one ray through Physics::Raycast, and the same
//     closest-hit query on bare Bullet (btCollisionWorld::rayTest), over the same 256 rays in
//     the same world. Target: the engine's ray under 1.2 × Bullet's.
//   BM_PhysicsHouseFrame/1 (/0): one whole engine frame (Runtime::Frame) of the house with the
//     bodies moving (resting).
// Both report heap allocations (Bullet's own included) per ray or per steady-state frame.
//   BM_PhysicsStartColocatedBoxes/N: a scene of N boxes at one spot started (its colliders
//     built) and stepped once. Target: linear in N.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/core/runtime.h"
#include "engine/engine.h"
#include "engine/physics/physics_world.h"

namespace lh {
namespace {

constexpr float kTau = 6.2831853f;
constexpr float kRound = 15;  // radius of the capsule's walk

// Bullet's heap blocks go through operator new, so the allocation counter sees them too.
void CountBulletAllocations() {
  RouteBulletAllocations(
      +[](std::size_t n) -> void* { return ::operator new(n); },
      +[](void* p) { ::operator delete(p); });
}

std::uint32_t Next(std::uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}
float Unit(std::uint32_t& seed) {
  return static_cast<float>(Next(seed)) / 16777216.0f;
}

// Kicks its body in a new direction every 0.75 s.
struct Kicker : Component {
  int phase = 0;
  int frame = 0;
  std::uint32_t seed = 1;
  void Update() override {
    if (++frame % 45 != phase) return;
    const float a = Unit(seed) * kTau;
    GetComponent<Rigidbody>()->AddImpulse({2 * std::cos(a), 1, 2 * std::sin(a)});
  }
};

// Walks the capsule round its circle and casts the game's rays from it.
struct Walker : Component {
  float angle = 0;
  int frame = 0;
  int hits = 0;
  int contacts = 0;
  void Update() override {
    angle += 2.0f / kRound / 60.0f;  // 2 m/s
    SceneObject& o = Object();
    o.SetPosition({kRound * std::cos(angle), 1, kRound * std::sin(angle)});
    o.SetRotation(Quat::AngleAxis(-angle / kTau * 360.0f, Vec3::Up()));
    ++frame;
    const int rays = 1 + (frame % 4 == 0) + (frame % 30 == 0);  // 60 + 15 + 2 a second
    for (int i = 0; i < rays; ++i) {
      RaycastHit hit;
      const Vec3 dir = Quat::AngleAxis(20.0f * static_cast<float>(i), Vec3::Up()) * o.Forward();
      if (Engine().physics->Raycast(o.Position() + Vec3{0, 0.6f, 0}, dir, 10, kAllLayers, hit))
        ++hits;
    }
  }
  void OnTriggerEnter(SceneObject&) override { ++contacts; }
  void OnTriggerStay(SceneObject&) override { ++contacts; }
  void OnTriggerExit(SceneObject&) override { ++contacts; }
};

void BuildHouse(Scene& s, bool kicked) {
  auto& floor = s.CreateObject("Floor");
  floor.SetLocalPosition({0, -0.5f, 0});
  floor.AddComponent<BoxCollider>().size = {80, 1, 80};
  for (int i = 0; i < 300; ++i) {
    auto& wall = s.CreateObject("Wall" + std::to_string(i));
    const float x = -37 + static_cast<float>(i % 15) * 5.3f;
    const float z = -37 + static_cast<float>(i / 15) * 3.9f;
    wall.SetLocalPosition({x, 1.5f, z});
    wall.AddComponent<BoxCollider>().size = i % 2 ? Vec3{3, 3, 0.2f} : Vec3{0.2f, 3, 3};
  }
  for (int i = 0; i < 20; ++i) {
    const float a = static_cast<float>(i) * kTau / 20;
    auto& item = s.CreateObject("Item" + std::to_string(i));
    item.SetLocalPosition({8 * std::cos(a), 0.25f, 8 * std::sin(a)});
    item.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    item.AddComponent<Rigidbody>();
    if (!kicked) continue;
    auto& kick = item.AddComponent<Kicker>();
    kick.phase = (i * 7) % 45;
    kick.seed = static_cast<std::uint32_t>(i + 1);
  }
  for (int i = 0; i < 10; ++i) {
    const float a = static_cast<float>(i) * kTau / 10;
    auto& zone = s.CreateObject("Zone" + std::to_string(i));
    zone.SetLocalPosition({kRound * std::cos(a), 1.5f, kRound * std::sin(a)});
    auto& box = zone.AddComponent<BoxCollider>();
    box.size = {3, 3, 3};
    box.isTrigger = true;
  }
  auto& walker = s.CreateObject("Walker");
  walker.SetLocalPosition({kRound, 1, 0});
  walker.AddComponent<Rigidbody>().SetKinematic(true);
  walker.AddComponent<CapsuleCollider>().InitHeight(1.8f);
  walker.AddComponent<Walker>();
}

struct Ray {
  Vec3 origin, dir;
};

std::vector<Ray> SampleRays() {
  std::vector<Ray> rays;
  std::uint32_t seed = 7;
  for (int i = 0; i < 256; ++i) {
    const float a = Unit(seed) * kTau;
    rays.push_back({{Unit(seed) * 70 - 35, 0.3f + Unit(seed) * 2, Unit(seed) * 70 - 35},
                    {std::cos(a), Unit(seed) * 0.2f - 0.1f, std::sin(a)}});
  }
  return rays;
}

void RayBenchmark(benchmark::State& state, bool engine) {
  CountBulletAllocations();
  Runtime runtime({}, InstallEngineServices);
  runtime.RegisterScene("House", [](Scene& s) { BuildHouse(s, true); });
  runtime.StartScene("House");
  runtime.RunFrames(120);
  auto& world = dynamic_cast<PhysicsWorld&>(*runtime.Engine().physics);
  const std::vector<Ray> rays = SampleRays();
  for (const Ray& r : rays) {  // both ways must see the same world
    RaycastHit h;
    if (world.Raycast(r.origin, r.dir, 20, kAllLayers, h) !=
        world.RaycastBulletOnly(r.origin, r.dir, 20)) {
      state.SkipWithError("the engine's ray and Bullet's disagree");
      return;
    }
  }
  std::size_t next = 0;
  std::int64_t hits = 0, casts = 0;
  const std::uint64_t before = bench::Allocations();
  for (auto _ : state) {
    const Ray& r = rays[next];
    next = (next + 1) % rays.size();
    bool hit;
    if (engine) {
      RaycastHit h;
      hit = world.Raycast(r.origin, r.dir, 20, kAllLayers, h);
    } else {
      hit = world.RaycastBulletOnly(r.origin, r.dir, 20);
    }
    benchmark::DoNotOptimize(hit);
    hits += hit;
    ++casts;
  }
  const std::uint64_t allocs = bench::Allocations() - before;
  state.counters["hit_rate"] = casts ? static_cast<double>(hits) / static_cast<double>(casts) : 0;
  state.counters["allocs_per_ray"] =
      casts ? static_cast<double>(allocs) / static_cast<double>(casts) : 0;
}

void BM_PhysicsRayEngine(benchmark::State& state) {
  RayBenchmark(state, true);
}
void BM_PhysicsRayBullet(benchmark::State& state) {
  RayBenchmark(state, false);
}
BENCHMARK(BM_PhysicsRayEngine)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PhysicsRayBullet)->Unit(benchmark::kNanosecond);

void BM_PhysicsHouseFrame(benchmark::State& state) {
  CountBulletAllocations();
  Runtime runtime({}, InstallEngineServices);
  const bool kicked = state.range(0) != 0;
  runtime.RegisterScene("House", [kicked](Scene& s) { BuildHouse(s, kicked); });
  runtime.StartScene("House");
  runtime.RunFrames(1200);  // warm up: two rounds of the walk, every pool at its working size
  const auto* walker = runtime.ActiveScene()->Find("Walker")->GetComponent<Walker>();
  const int contactsBefore = walker->contacts;
  const std::uint64_t before = bench::Allocations();
  std::int64_t frames = 0;
  for (auto _ : state) {
    runtime.Frame();
    ++frames;
  }
  const std::uint64_t allocs = bench::Allocations() - before;
  int awake = 0;
  for (const auto& o : runtime.ActiveScene()->Roots())
    if (const auto* rb = o->GetComponent<Rigidbody>();
        rb && !rb->IsKinematic() && !rb->IsSleeping())
      ++awake;
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
  state.counters["contacts_per_frame"] =
      frames ? static_cast<double>(walker->contacts - contactsBefore) / static_cast<double>(frames)
             : 0;
  state.counters["awake_bodies"] = awake;
}
// 1: the items are kicked about and never rest; 0: they rest (asleep) where they fell.
BENCHMARK(BM_PhysicsHouseFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A scene of N unit boxes all at one spot (each overlaps every other: the worst case for a tree
// of bounds), started and stepped once. The boxes shape no navigation mesh, so this is the build
// of the physics world alone; `pairs_tested` counts the pairs of bounds its broad phase met.
void BM_PhysicsStartColocatedBoxes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::uint64_t pairs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto runtime = std::make_unique<Runtime>(RuntimeConfig{}, InstallEngineServices);
    runtime->RegisterScene("Pile", [n](Scene& s) {
      for (int i = 0; i < n; ++i)
        s.CreateObject("Box").AddComponent<BoxCollider>().navigationStatic = false;
    });
    state.ResumeTiming();
    runtime->StartScene("Pile");
    runtime->RunFrames(1);
    state.PauseTiming();  // the scene's end is not its start
    pairs = dynamic_cast<PhysicsWorld&>(*runtime->Engine().physics).BroadphasePairsTested();
    runtime.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
  state.counters["pairs_tested"] = static_cast<double>(pairs);
}
BENCHMARK(BM_PhysicsStartColocatedBoxes)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace lh
