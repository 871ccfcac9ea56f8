// Milliseconds per rendered frame in the desktop window at 1280 × 720, and draw calls per frame:
// an empty frame (a camera and nothing to see: what a frame costs before the house), the menu,
// and the busiest views the house really has. Those are found by sweeping the autoplayer's road
// through the house (enemy mode, seed 1, the opening cut scene included): every tenth frame of
// the level is drawn three times and the three slowest views, at least two seconds apart, are
// kept; each is then measured on its own at each quality of the settings (fast, balanced, fine),
// the road replayed to that frame (LOCKHOUSE_BENCH_VIEWS, frames of the level separated by commas,
// measures those instead of sweeping). Needs a display; CI and docs/performance.md use Xvfb with
// Mesa's software renderer, held to two cores as a laptop without a graphics card:
//   LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 taskset -c 13,14 xvfb-run -a -s "-screen 0
//   1280x720x24"
//     build/release/bench/lockhouse_bench --benchmark_filter=Render   (one line)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/autoplay_hands.h"
#include "app/game_setup.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "engine/desktop/desktop.h"
#include "engine/engine.h"
#include "platform/input.h"
#include "ui/game_settings.h"
#include "ui/preference_keys.h"

namespace lh {
namespace {

RuntimeConfig WindowConfig() {
  RuntimeConfig config;
  config.screenWidth = 1280;
  config.screenHeight = 720;
  config.headless = true;  // the bench draws when it wants to, not every frame
  return config;
}

desktop::WindowOptions Quiet() {
  desktop::WindowOptions options;
  options.sound = false;
  return options;
}

void Measure(benchmark::State& state, desktop::Window& window) {
  desktop::FrameStats stats;
  for (auto _ : state) stats = window.Draw();
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["meshes"] = stats.meshes;
}

void RenderScene(benchmark::State& state, const char* scene, const char* script) {
  if (!desktop::DisplayAvailable()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  Runtime runtime(WindowConfig(), InstallEngineServices);
  std::string why;
  if (!app::SetUpGame(runtime, app::DefaultContentDir(), why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  if (!runtime.StartScene(scene)) {
    state.SkipWithError("the scene does not start");
    return;
  }
  desktop::WithWindow(runtime, Quiet(), stderr, [&](desktop::Window& window) {
    const auto parsed = app::ParseScript(script, "bench", why);
    app::ScriptRunner runner(runtime, stderr);
    if (!parsed || !runner.Run(*parsed)) {
      state.SkipWithError("the bench's script fails");
      return 1;
    }
    Measure(state, window);
    return 0;
  });
}

// A camera looking into an empty scene: the clears, the scaled blit, the swap.
void BM_RenderEmptyFrame(benchmark::State& state) {
  if (!desktop::DisplayAvailable()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  Runtime runtime(WindowConfig(), InstallEngineServices);
  runtime.RegisterScene("Empty", [](Scene& s) { s.CreateObject("Camera").AddComponent<Camera>(); });
  if (!runtime.StartScene("Empty")) {
    state.SkipWithError("the scene does not start");
    return;
  }
  desktop::WithWindow(runtime, Quiet(), stderr, [&](desktop::Window& window) {
    runtime.Frame();
    Measure(state, window);
    return 0;
  });
}

void BM_RenderMenu(benchmark::State& state) {
  RenderScene(state, "MainMenu", "wait 1\n");
}

// Plays the road from the splash with a window open; `at` sees each frame of the level. The
// house is drawn at `quality`, set in the store as the settings panel keeps it.
bool PlayTheRoad(const std::function<bool(desktop::Window&, std::int64_t)>& at, std::string& why,
                 int quality = PlayerSettings{}.quality) {
  Runtime runtime(WindowConfig(), InstallEngineServices);
  std::vector<app::AutoplayLeg> road;
  runtime.Engine().preferences->SetInt(prefs::kDrawQuality, quality);
  if (!app::SetUpGame(runtime, app::DefaultContentDir(), why) ||
      !app::ReadAutoplayRoad(app::DefaultContentDir() / "settings" / "autoplay.json", road, why))
    return false;
  if (!runtime.StartScene("Splash")) {
    why = "the splash does not start";
    return false;
  }
  const int rc = desktop::WithWindow(runtime, Quiet(), stderr, [&](desktop::Window& window) {
    app::WatchedHands hands(runtime, [&](std::int64_t frame) { return at(window, frame); });
    app::Autoplayer player(runtime, hands, {false, app::AutoplayStyle::kCareless, 1}, road);
    player.Play(20 * 60);
    return 0;
  });
  if (rc != 0) why = "the window does not open";
  return rc == 0;
}

struct View {
  std::int64_t frame;
  double ms;
  int drawCalls;
};

// The slowest views of the road, slowest first (found once a run).
const std::vector<View>& BusiestViews(std::string& why) {
  static std::vector<View> busiest;
  static bool swept = false;
  if (swept) return busiest;
  swept = true;
  if (const char* at = std::getenv("LOCKHOUSE_BENCH_VIEWS")) {
    // Frames of the level given (separated by commas): measure those instead of sweeping.
    for (const char* p = at; *p;) {
      char* end = nullptr;
      const long long f = std::strtoll(p, &end, 10);
      if (end == p) break;
      busiest.push_back({f, 0, 0});
      p = *end == ',' ? end + 1 : end;
    }
    return busiest;
  }
  std::vector<View> all;
  const bool played = PlayTheRoad(
      [&](desktop::Window& window, std::int64_t frame) {
        if (frame % 10 != 0) return true;
        View v{frame, 1e9, 0};
        for (int i = 0; i < 3; ++i) {
          const auto t0 = std::chrono::steady_clock::now();
          v.drawCalls = window.Draw().drawCalls;
          v.ms = std::min(
              v.ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count());
        }
        all.push_back(v);
        return true;
      },
      why);
  if (!played) return busiest;
  std::sort(all.begin(), all.end(), [](const View& a, const View& b) { return a.ms > b.ms; });
  for (const View& v : all) {
    const bool apart = std::none_of(busiest.begin(), busiest.end(), [&](const View& b) {
      return std::abs(b.frame - v.frame) < 120;
    });
    if (apart) busiest.push_back(v);
    if (busiest.size() == 3) break;
  }
  for (const View& v : busiest)
    std::fprintf(stderr, "busiest view: frame %lld of the level, %.2f ms, %d draw calls\n",
                 static_cast<long long>(v.frame), v.ms, v.drawCalls);
  return busiest;
}

void BM_RenderBusiestView(benchmark::State& state) {
  if (!desktop::DisplayAvailable()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  std::string why;
  const std::vector<View>& views = BusiestViews(why);
  const auto rank = static_cast<std::size_t>(state.range(0));
  if (rank >= views.size()) {
    state.SkipWithError(why.empty() ? "the road has fewer views" : why.c_str());
    return;
  }
  const View& view = views[rank];
  const int quality = static_cast<int>(state.range(1));
  bool measured = false;
  PlayTheRoad(
      [&](desktop::Window& window, std::int64_t frame) {
        if (measured) return false;
        if (frame < view.frame) return true;
        Measure(state, window);
        state.counters["level_frame"] = static_cast<double>(frame);
        measured = true;
        return false;
      },
      why, quality);
  if (!measured) state.SkipWithError(why.empty() ? "the road ended before the view" : why.c_str());
}

}  // namespace
}  // namespace lh

BENCHMARK(lh::BM_RenderEmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(lh::BM_RenderMenu)->Unit(benchmark::kMillisecond)->UseRealTime();
// The busiest views at each quality of the settings: fast, balanced (the default), fine.
BENCHMARK(lh::BM_RenderBusiestView)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->ArgNames({"view", "quality"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(300);
