// The whole game, headless: how many seconds of play one CPU second simulates (target: 1000 × real
// time), and the heap allocations of a steady-state frame of a level in play (target: 0).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/autoplay.h"
#include "app/autoplay_hands.h"
#include "app/game_setup.h"
#include "app/monkey.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "bench/alloc_counter.h"
#include "characters/player_handler.h"
#include "engine/core/runtime.h"
#include "engine/engine.h"
#include "level/game_manager.h"
#include "platform/input.h"

namespace lh {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A runtime with the game's content, started at the splash.
std::unique_ptr<Runtime> Game() {
  auto runtime = std::make_unique<Runtime>(RuntimeConfig{}, InstallEngineServices);
  std::string why;
  if (!app::SetUpGame(*runtime, app::DefaultContentDir(), why) || !runtime->StartScene("Splash"))
    return nullptr;
  return runtime;
}

bool RunScript(Runtime& runtime, const std::string& text, const std::string& name) {
  std::string why;
  const auto script = app::ParseScript(text, name, why);
  if (!script) return false;
  app::ScriptRunner runner(runtime, stderr);
  return runner.Run(*script);
}

// The level played through, all eleven tasks, from a fresh start each time.
void BM_ElevenTasksScript(benchmark::State& state) {
  const std::string text = ReadFile(LOCKHOUSE_SOURCE_DIR "/tests/scripts/eleven_tasks.txt");
  double simulated = 0;
  for (auto _ : state) {
    auto runtime = Game();
    if (!runtime || !RunScript(*runtime, text, "eleven_tasks.txt")) {
      state.SkipWithError("the script did not run");
      return;
    }
    simulated += runtime->GetClock().RealTime();
  }
  state.counters["game_s_per_cpu_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ElevenTasksScript)->Unit(benchmark::kMillisecond);

// The autoplayer from the splash to the way out (enemy mode, seed 1), a fresh runtime and store
// each time: one whole headless run of the game.
void BM_Autoplay(benchmark::State& state) {
  std::vector<app::AutoplayLeg> road;
  std::string why;
  if (!app::ReadAutoplayRoad(app::DefaultContentDir() / "settings" / "autoplay.json", road, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  double simulated = 0;
  for (auto _ : state) {
    auto runtime = Game();
    if (!runtime) {
      state.SkipWithError("the game did not start");
      return;
    }
    app::ControllerHands hands(*runtime);
    app::Autoplayer player(*runtime, hands, app::AutoplayOptions{}, road);
    if (!player.Play(20 * 60).won) {
      state.SkipWithError("the autoplayer did not win");
      return;
    }
    simulated += runtime->GetClock().RealTime();
  }
  state.counters["game_s_per_cpu_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Autoplay)->Unit(benchmark::kMillisecond);

// Random play from the splash (menus, levels, pauses, restarts).
void BM_MonkeyPlay(benchmark::State& state) {
  double simulated = 0;
  for (auto _ : state) {
    auto runtime = Game();
    if (!runtime || !app::RunMonkey(*runtime, 20000, 1).ok) {
      state.SkipWithError("the monkey did not run clean");
      return;
    }
    simulated += runtime->GetClock().RealTime();
  }
  state.counters["game_s_per_cpu_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MonkeyPlay)->Unit(benchmark::kMillisecond);

// One frame of the level in play: the player walks and turns about the hall, the enemy hunts.
void BM_GamePlayFrame(benchmark::State& state) {
  auto runtime = Game();
  const char* start =
      "wait 4.5\npress PlayButton\npress EnemyModeButton\npress LevelButton0\nwait 0.5\n"
      "press ObjectiveOKButton\nwait 1\n";
  GameManager* game = nullptr;
  if (!runtime || !RunScript(*runtime, start, "start") || !(game = GameManager::instance()) ||
      !game->playerHandler) {
    state.SkipWithError("the level did not start");
    return;
  }
  auto* controller = game->playerHandler->Object().GetComponent<RigidbodyFirstPersonController>();
  controller->SetMoveInput({0.3f, 1});
  const auto step = [&] {
    controller->AddLookInput({0.5f, 0});
    runtime->Frame();
  };
  // The first minutes of play grow the routine frame pools and the scheduler's lists to their
  // high-water marks (about twenty allocations in the first 20 000 frames); after that a frame
  // allocates nothing.
  const std::uint64_t warm = bench::Allocations();
  for (int i = 0; i < 20000; ++i) step();
  state.counters["warmup_allocs"] = static_cast<double>(bench::Allocations() - warm);
  const std::uint64_t before = bench::Allocations();
  std::int64_t frames = 0;
  for (auto _ : state) {
    step();
    ++frames;
  }
  const std::uint64_t allocs = bench::Allocations() - before;
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
  state.counters["game_over"] = game->isGameOver ? 1 : 0;
}
BENCHMARK(BM_GamePlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lh
