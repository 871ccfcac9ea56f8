// Milliseconds per rendered frame in the desktop window, and draw calls per frame: the menu, and
// the busiest room of the house (the stair hall with the enemy in view, the hall's bulbs, the
// doors and the furniture). Needs a display; CI and docs/performance.md use Xvfb with Mesa's
// software renderer:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24"
//     build/release/bench/lockhouse_bench --benchmark_filter=Render   (one line)

#include <benchmark/benchmark.h>

#include "app/game_setup.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "engine/desktop/desktop.h"
#include "engine/engine.h"
#include "ui/preference_keys.h"

namespace {

void RenderScene(benchmark::State& state, const char* scene, const char* script) {
  if (!lh::desktop::DisplayAvailable()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  lh::RuntimeConfig config;
  config.screenWidth = 1280;
  config.screenHeight = 720;
  config.headless = true;
  lh::Runtime runtime(config, lh::InstallEngineServices);
  std::string why;
  if (!lh::app::SetUpGame(runtime, lh::app::DefaultContentDir(), why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  runtime.Engine().preferences->SetInt(lh::prefs::kCutSceneStart, 1);  // straight into the house
  if (!runtime.StartScene(scene)) {
    state.SkipWithError("the scene does not start");
    return;
  }
  lh::desktop::WindowOptions options;
  options.sound = false;
  lh::desktop::WithWindow(runtime, options, stderr, [&](lh::desktop::Window& window) {
    const auto parsed = lh::app::ParseScript(script, "bench", why);
    lh::app::ScriptRunner runner(runtime, stderr);
    if (!parsed || !runner.Run(*parsed)) {
      state.SkipWithError("the bench's script fails");
      return 1;
    }
    lh::desktop::FrameStats stats;
    for (auto _ : state) stats = window.Draw();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["meshes"] = stats.meshes;
    return 0;
  });
}

void BM_RenderMenu(benchmark::State& state) {
  RenderScene(state, "MainMenu", "wait 1\n");
}
void BM_RenderBusiestRoom(benchmark::State& state) {
  RenderScene(state, "GamePlay", "wait 1\npress ObjectiveOKButton\nteleport Enemy\nframes 2\n");
}

}  // namespace

BENCHMARK(BM_RenderMenu)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderBusiestRoom)->Unit(benchmark::kMillisecond)->UseRealTime();
