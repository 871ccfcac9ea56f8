// Navigation in a house-sized layout: two floors of 20 m × 14 m joined by stairs, eleven rooms,
// fourteen doorways with a gate each (four of them closed), furniture. Reports the bake of the
// mesh, and one engine frame with one agent walking between the floors: plain walking, and
// walking with a new request every 0.1 s the way the enemy's chase asks.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/core/runtime.h"
#include "engine/engine.h"
#include "engine/navigation/navigation_system.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace lh {
namespace {

class HouseBuilder {
 public:
  explicit HouseBuilder(Scene& s) : s_(s) {}

  void Box(Vec3 center, Vec3 size) {
    auto& o = s_.CreateObject("Box" + std::to_string(count_++));
    o.SetLocalPosition(center);
    o.AddComponent<BoxCollider>().size = size;
  }
  // A wall 3 m high along x (alongX) or z from `from` to `to`, with 1.1 m doorways centred at
  // `doors`; each doorway gets a gate.
  void Wall(float floorY, bool alongX, float at, float from, float to,
            const std::vector<float>& doors) {
    float start = from;
    const auto piece = [&](float a, float b) {
      if (b - a < 0.01f) return;
      const float mid = (a + b) / 2, len = b - a;
      if (alongX)
        Box({mid, floorY + 1.5f, at}, {len, 3, 0.2f});
      else
        Box({at, floorY + 1.5f, mid}, {0.2f, 3, len});
    };
    for (float d : doors) {
      piece(start, d - 0.55f);
      start = d + 0.55f;
      auto& o = s_.CreateObject("Door" + std::to_string(count_++));
      o.SetLocalPosition(alongX ? Vec3{d, floorY + 1, at} : Vec3{at, floorY + 1, d});
      if (!alongX) o.SetLocalRotation(Quat::AngleAxis(90, Vec3::Up()));
      auto& gate = o.AddComponent<NavGate>();
      gate.size = {1.1f, 2, 0.3f};
      gate.closedAtStart = gates_++ % 4 == 3;
    }
    piece(start, to);
  }

  void Build() {
    constexpr float kUp = 3.2f;
    // Ground floor, outer walls.
    Box({0, -0.1f, 0}, {20, 0.2f, 14});
    Wall(0, true, -7, -10, 10, {});
    Wall(0, true, 7, -10, 10, {});
    Wall(0, false, -10, -7, 7, {});
    Wall(0, false, 10, -7, 7, {});
    // A hall along the south side with the stairs, rooms to the north.
    Wall(0, true, -4, -10, 10, {-7, -1, 5});
    Wall(0, true, 1.5f, -10, 10, {-6, 6});
    Wall(0, false, 0, -4, 7, {-1.5f, 4});
    // Stairs up along +x in the hall: 16 steps of 0.2 m from x = 2 to x = 8.
    for (int i = 0; i < 16; ++i) {
      const float h = 0.2f * static_cast<float>(i + 1);
      Box({2 + 0.375f * (static_cast<float>(i) + 0.5f), h / 2, -6}, {0.375f, h, 1.6f});
    }
    // Upper floor with the stairwell left open.
    Box({0, kUp - 0.1f, 1}, {20, 0.2f, 12});     // z from -5 to 7
    Box({-4, kUp - 0.1f, -6}, {12, 0.2f, 2});    // x from -10 to 2
    Box({9, kUp - 0.1f, -6}, {2, 0.2f, 2});      // the landing, x from 8 to 10
    Box({5, kUp + 0.5f, -5.05f}, {6, 1, 0.1f});  // the stairwell railing
    Wall(kUp, true, -7, -10, 10, {});
    Wall(kUp, true, 7, -10, 10, {});
    Wall(kUp, false, -10, -7, 7, {});
    Wall(kUp, false, 10, -7, 7, {});
    Wall(kUp, true, 1, -10, 10, {-8, -3, 3, 8});
    Wall(kUp, false, -5, 1, 7, {4});
    Wall(kUp, false, 5, 1, 7, {4});
    Wall(kUp, false, 0, 1, 7, {});
    Wall(kUp, false, 0, -5, 1, {-2});
    // Furniture.
    const Vec3 pieces[][2] = {
        {{-8, 0.4f, 5}, {1.6f, 0.8f, 1}},      {{-4, 0.25f, 5.5f}, {2, 0.5f, 1.6f}},
        {{3, 0.4f, 4}, {1.2f, 0.8f, 2}},       {{8, 0.5f, -1}, {1, 1, 2}},
        {{-6, 0.4f, -1}, {1.5f, 0.8f, 1}},     {{-8, kUp + 0.25f, 4}, {2, 0.5f, 1.6f}},
        {{2, kUp + 0.4f, 5}, {1.2f, 0.8f, 1}}, {{7, kUp + 0.25f, 4}, {2, 0.5f, 1.6f}},
        {{-7, kUp + 0.5f, -3}, {1, 1, 2}},     {{6, kUp + 0.4f, -2}, {1.5f, 0.8f, 1}},
    };
    for (const auto& p : pieces) Box(p[0], p[1]);
  }

 private:
  Scene& s_;
  int count_ = 0;
  int gates_ = 0;
};

constexpr Vec3 kDownstairs{-8.5f, 0, 5.5f};
constexpr Vec3 kUpstairs{8.5f, 3.2f, 5.5f};

void BuildHouse(Scene& s) {
  HouseBuilder(s).Build();
}

void BM_NavBakeHouse(benchmark::State& state) {
  Runtime runtime({}, InstallEngineServices);
  runtime.RegisterScene("House", BuildHouse);
  runtime.StartScene("House");
  auto& nav = dynamic_cast<NavigationSystem&>(*runtime.Engine().navigation);
  const bool cached = state.range(0) != 0;
  for (auto _ : state) {
    if (!cached) nav.ForgetCachedMesh();
    nav.Bake();
    benchmark::DoNotOptimize(nav.HasMesh());
  }
  state.counters["path_m"] = nav.PathLength(kDownstairs, kUpstairs);
}
// 0: baked afresh; 1: the scene started again with the same geometry (the mesh is reused).
BENCHMARK(BM_NavBakeHouse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// state.range(0): frames between requests; 0 asks only when the agent has arrived.
void BM_NavAgentFrame(benchmark::State& state) {
  const int every = static_cast<int>(state.range(0));
  Runtime runtime({}, InstallEngineServices);
  NavAgent* agent = nullptr;
  runtime.RegisterScene("House", [&](Scene& s) {
    BuildHouse(s);
    auto& o = s.CreateObject("Enemy");
    o.SetLocalPosition(kDownstairs);
    agent = &o.AddComponent<NavAgent>();
    agent->SetAutoBraking(false);
  });
  runtime.StartScene("House");
  bool up = true;
  const auto ask = [&] { agent->SetDestination(up ? kUpstairs : kDownstairs); };
  ask();
  runtime.RunFrames(60);
  std::int64_t frames = 0, trips = 0;
  const std::uint64_t before = bench::Allocations();
  for (auto _ : state) {
    if (!agent->PathPending() && !agent->HasPath()) {
      up = !up;
      ++trips;
      ask();
    } else if (every > 0 && frames % every == 0) {
      ask();
    }
    runtime.Frame();
    ++frames;
  }
  const std::uint64_t allocs = bench::Allocations() - before;
  state.counters["trips"] = static_cast<double>(trips);
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_NavAgentFrame)->Arg(0)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lh
