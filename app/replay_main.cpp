/*
 * Plays a recorded run again and judges whether it came out the same. The arguments and the
 * replay's header are checked first; then a runtime is built from the header's seed, screen size,
 * frame rate, store and ad settings, and the recorded steps are fed to it, either flat out or
 * paced against real time for a window. A tally watches meanwhile, and its account of the end is
 * compared with the recorded one. The order matters: the store is filled before the game is set
 * up, and the ad settings and the tally are in place before the first scene starts.
 */
#include "app/replay_main.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/game_setup.h"
#include "app/recording.h"
#include "engine/ads/ad_networks.h"
#include "engine/desktop/desktop.h"
#include "engine/engine.h"
#include "engine/replay/replay_file.h"
#include "engine/replay/tape_player.h"

namespace lh::app {
namespace {

namespace fs = std::filesystem;

// The initial values hold for options that are not given. The speed, the sound and the screenshots
// matter only with the window.
struct ReplayOptions {
  fs::path file;
  // Empty means the default content folder, which ReplayMain fills in.
  fs::path content;
  bool window = false;
  double speed = 1;   // in the window: times real time (0: as fast as it draws)
  double until = -1;  // stop at this time of the game's clock (real seconds); < 0: at the end
  // Lets a replay of another game version or other content play; an unreadable file or header is
  // refused all the same.
  bool force = false;
  bool sound = true;
  std::vector<desktop::Screenshot> screenshots;
};

// Takes the whole text or nothing: from_chars stops at the first character it cannot use, so "12x"
// leaves p short of the end and fails. It does accept "inf" and "nan", which isfinite then
// refuses. After a failure `out` may already hold a new value, so callers must not use it.
bool Number(const std::string& text, double& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size() && std::isfinite(out);
}

// On false the reason is already on `err` and the options may be half filled; ReplayMain then
// returns 2 without using them.
bool Parse(const std::vector<std::string>& args, ReplayOptions& o, std::FILE* err) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&](const char* flag) -> const std::string* {
      if (i + 1 >= args.size()) {
        std::fprintf(err, "lockhouse replay: %s needs a value\n", flag);
        return nullptr;
      }
      // Moves the loop's own index past the value, so that the next turn does not read it as an
      // argument of its own. The value is taken even when it begins with a dash.
      return &args[++i];
    };
    const auto seconds = [&](const char* flag, double& out) {
      const std::string* v = value(flag);
      if (!v) return false;
      // Refusing negative times keeps the -1 in `until` free to mean that no time was given.
      if (!Number(*v, out) || out < 0) {
        std::fprintf(err, "lockhouse replay: %s wants seconds >= 0, not \"%s\"\n", flag,
                     v->c_str());
        return false;
      }
      return true;
    };
    if (a == "--window") {
      o.window = true;
    } else if (a == "--force") {
      o.force = true;
    } else if (a == "--mute") {
      o.sound = false;
    } else if (a == "--until") {
      if (!seconds("--until", o.until)) return false;
    } else if (a == "--speed") {
      const std::string* v = value("--speed");
      if (!v) return false;
      if (!Number(*v, o.speed) || o.speed < 0 || o.speed > 100) {
        std::fprintf(err,
                     "lockhouse replay: --speed wants times real time from 0 (as fast as it "
                     "draws) to 100, not \"%s\"\n",
                     v->c_str());
        return false;
      }
    } else if (a == "--content") {
      const std::string* v = value("--content");
      if (!v) return false;
      o.content = *v;
    } else if (a == "--screenshot") {
      const std::string* v = value("--screenshot");
      if (!v) return false;
      o.screenshots.push_back({*v, 0});
    } else if (a == "--at") {
      // The time belongs to the latest screenshot: "--screenshot a.png --at 2 --screenshot b.png"
      // takes a.png at 2 s and leaves b.png at 0.
      if (o.screenshots.empty()) {
        std::fprintf(err, "lockhouse replay: --at goes after a --screenshot\n");
        return false;
      }
      if (!seconds("--at", o.screenshots.back().at)) return false;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(err, "lockhouse replay: unknown option \"%s\" (see lockhouse --help)\n",
                   a.c_str());
      return false;
    } else if (o.file.empty()) {
      o.file = a;
    } else {
      std::fprintf(err, "lockhouse replay: one replay at a time, not \"%s\" too\n", a.c_str());
      return false;
    }
  }
  if (o.file.empty()) {
    std::fprintf(err, "lockhouse replay: which replay? (lockhouse replay FILE)\n");
    return false;
  }
  // Checked after the loop, so that --window may come before or after the --screenshot that needs
  // it.
  if (!o.screenshots.empty() && !o.window) {
    std::fprintf(err, "lockhouse replay: screenshots need the window; add --window\n");
    return false;
  }
  if (o.window && !desktop::DisplayAvailable()) {
    std::fprintf(err, "lockhouse replay: there is no display for a window; leave out --window\n");
    return false;
  }
  return true;
}

// What differs between how the replay ended and how the recording did; empty: nothing.
std::string Differences(const nlohmann::json& recorded, const nlohmann::json& now) {
  std::string out;
  // A key that a side lacks reads as null: lacking on both sides it is no difference, lacking on
  // one it is reported as null against the other's value.
  const auto differ = [&](const char* key, const char* what) {
    if (recorded.value(key, nlohmann::json()) != now.value(key, nlohmann::json()))
      out += std::string("\n  ") + what + ": recorded " +
             recorded.value(key, nlohmann::json()).dump() + ", replayed " +
             now.value(key, nlohmann::json()).dump();
  };
  differ("steps", "steps");
  differ("summary", "summary");
  differ("logLines", "lines of the game's log");
  differ("logDigest", "the game's log (digest)");
  differ("store", "the store at the end");
  return out;
}

}  // namespace

int ReplayMain(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  ReplayOptions o;
  if (!Parse(args, o, err)) return 2;
  Replay replay;
  std::string why;
  if (!ReadReplayFile(o.file, replay, why)) {
    std::fprintf(err, "lockhouse replay: %s\n", why.c_str());
    return 2;
  }
  RunStart start;
  if (!ReadRunStart(replay.header, start, why)) {
    std::fprintf(err, "lockhouse replay: %s: %s\n", o.file.c_str(), why.c_str());
    return 2;
  }
  const fs::path content = o.content.empty() ? DefaultContentDir() : o.content;
  if (start.game != kGameVersion && !o.force) {
    std::fprintf(err,
                 "lockhouse replay: %s was recorded by lockhouse %s and this is %s: it may play "
                 "another game (--force plays it anyway)\n",
                 o.file.c_str(), start.game.c_str(), kGameVersion);
    return 2;
  }
  if (const std::string key = ContentKey(content); key != start.content && !o.force) {
    std::fprintf(err,
                 "lockhouse replay: %s was recorded with other content (key %s; \"%s\" has %s): "
                 "it would play another game (--force plays it anyway)\n",
                 o.file.c_str(), start.content.c_str(), content.c_str(), key.c_str());
    return 2;
  }

  RuntimeConfig config;
  config.seed = start.seed;
  config.headless = true;
  config.screenWidth = start.width;
  config.screenHeight = start.height;
  config.logEcho = out;
  config.frameStep = 1.0 / start.fps;
  // Stays at 1/60 s whatever the recorded frame rate: a run of 30 frames a second has frames of
  // 1/30 s, each as long as two fixed steps.
  config.fixedStep = 1.0 / 60.0;
  // The run's own store, in memory: a replay never touches the player's saved progress.
  Runtime runtime(config, InstallEngineServices);
  // The recorded values must be in the store before SetUpGame, so that anything read from it
  // during setup or later finds what the recorded run began with.
  for (const auto& [key, value] : start.store) runtime.Engine().preferences->SetInt(key, value);
  if (!SetUpGame(runtime, content, why)) {
    std::fprintf(err, "lockhouse replay: %s\n", why.c_str());
    return 2;
  }
  if (!start.ads.empty()) {
    SimulatedAdNetworks* sim = SimulatedAdNetworks::Of(runtime.Engine());
    AdSettings settings = sim ? sim->Settings() : AdSettings{};
    if (sim && !ParseAdSettings(start.ads, o.file.string() + " (ads)", settings, why)) {
      std::fprintf(err, "lockhouse replay: %s\n", why.c_str());
      return 2;
    }
    if (sim) sim->Configure(std::move(settings));
  }
  if (!runtime.HasScene(start.scene)) {
    std::fprintf(err, "lockhouse replay: %s starts in the scene \"%s\", which is not there\n",
                 o.file.c_str(), start.scene.c_str());
    return 2;
  }
  // Added before the scene starts, so that the tally can watch from the first frame; the recorded
  // summary and log digest cover the run from there too.
  RunTally& tally = runtime.AddSystem<RunTally>(runtime);
  if (!runtime.StartScene(start.scene)) return 1;

  TapePlayer player(runtime, replay);
  // Asked before each step, so "--until 0" plays none. Without the 1e-9, a clock that rounding
  // left a hair under the mark would let one step too many through.
  const auto more = [&] {
    return !player.Done() && !runtime.QuitRequested() &&
           !(o.until >= 0 && runtime.GetClock().RealTime() + 1e-9 >= o.until);
  };
  bool diverged = false;
  const auto step = [&] {
    if (player.Step(why)) return true;
    std::fprintf(err, "lockhouse replay: %s went another way than recorded at %s\n", o.file.c_str(),
                 why.c_str());
    diverged = true;
    return false;
  };
  if (o.window) {
    desktop::WindowOptions window;
    window.width = start.width;
    window.height = start.height;
    window.content = content;
    window.sound = o.sound;
    window.watch = true;
    window.screenshots = o.screenshots;
    // The function given here returns 0 even when the replay diverged, so another status comes
    // from WithWindow itself; divergence is told by the flag below.
    const int rc = desktop::WithWindow(runtime, window, err, [&](desktop::Window& w) {
      using Clock = std::chrono::steady_clock;
      const auto began = Clock::now();
      const double frame = config.frameStep;
      std::size_t shownAt = 0;
      while (more() && !w.Closed()) {
        if (!step()) break;
        const std::size_t steps = player.Next();
        // When the steps played so far should be over, in real seconds since the start: at 60
        // frames a second and speed 2, step 120 is due at 1 s. Speed 0 makes it 0, so the loop
        // counts as behind, does not sleep and shows every fifth step.
        const double due = o.speed > 0 ? static_cast<double>(steps) * frame / o.speed : 0;
        const double now = std::chrono::duration<double>(Clock::now() - began).count();
        // On time it shows every step; behind, at least every fifth.
        if (now < due || steps - shownAt >= 5) {
          w.Show();
          shownAt = steps;
        }
        // The clock is read again because Show may have taken time; sleeping by the earlier
        // reading would add that time to the wait.
        const double ahead = due - std::chrono::duration<double>(Clock::now() - began).count();
        if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
      }
      return 0;
    });
    if (rc != 0) return rc;
  } else {
    while (more() && step()) {
    }
  }
  std::fprintf(out, "%s\n", tally.Line().c_str());
  if (diverged) return 1;
  const double at = runtime.GetClock().RealTime();
  // Stopped short, by --until or a closed window for example, there is no end to compare, and that
  // counts as success.
  if (!player.Done()) {
    std::fprintf(out, "Replay: stopped at %.2f s after %zu of %zu steps\n", at, player.Next(),
                 replay.steps.size());
    return 0;
  }
  if (!replay.end) {
    std::fprintf(out,
                 "Replay: the recording was cut off after step %zu (%.2f s); played to there\n",
                 player.Next(), at);
    return 0;
  }
  nlohmann::json now = tally.End();
  // The tally does not count steps, so the player's count is added under the key that Differences
  // looks up.
  now["steps"] = player.Next();
  const std::string differences = Differences(*replay.end, now);
  if (!differences.empty()) {
    std::fprintf(out, "Replay: another end than recorded:%s\n", differences.c_str());
    return 1;
  }
  std::fprintf(out, "Replay: the same end as recorded (%zu steps, %.2f s)\n", player.Next(), at);
  return 0;
}

}  // namespace lh::app
