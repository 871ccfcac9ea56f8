// The routine scheduler under a crowd: 10 000 routines waiting at once, most of them restarting
// themselves the way the enemy's sight loops and the music do. Reports the cost of one frame and
// the heap allocations of a steady-state frame (target: 0).

#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/core/runtime.h"
#include "engine/engine.h"

namespace lh {
namespace {

struct Looper : Component {
  float period = 0.05f;
  int cycles = 0;
  TimedRoutine Loop() {
    co_await WaitForSeconds{period};
    ++cycles;
    StartRoutine(Loop(), "Loop");  // a fresh copy of itself, as the game's loops do
  }
  TimedRoutine Cycle() {
    const WaitForSeconds step{period};  // one wait object, awaited again and again
    for (;;) {
      co_await step;
      co_await NextFrame{};
      ++cycles;
    }
  }
};

void BM_RoutineFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Runtime runtime({}, InstallEngineServices);
  runtime.RegisterScene("Crowd", [&](Scene& s) {
    for (int i = 0; i < count / 10; ++i) {
      auto& o = s.CreateObject("L" + std::to_string(i));
      for (int k = 0; k < 10; ++k) {
        auto& l = o.AddComponent<Looper>();
        l.period = 0.05f + 0.01f * static_cast<float>(k);
      }
    }
  });
  runtime.StartScene("Crowd");
  int n = 0;
  for (Component* c : runtime.ActiveScene()->CreatedComponents()) {
    auto* l = static_cast<Looper*>(c);
    if (n++ % 2)
      l->StartRoutine(l->Loop(), "Loop");
    else
      l->StartRoutine(l->Cycle(), "Cycle");
  }
  runtime.RunFrames(120);  // warm up: every pool and list at its working size
  const std::uint64_t before = bench::Allocations();
  std::int64_t frames = 0;
  for (auto _ : state) {
    runtime.Frame();
    ++frames;
  }
  const std::uint64_t allocs = bench::Allocations() - before;
  state.counters["routines"] = static_cast<double>(runtime.Scheduler().RunningCount());
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_RoutineFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lh
