#include "app/cli.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "app/autoplay.h"
#include "app/bake_navmesh.h"
#include "app/game_setup.h"
#include "app/house_map.h"
#include "app/monkey.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "engine/core/runtime.h"
#include "engine/core/text_file.h"
#include "engine/desktop/desktop.h"
#include "engine/engine.h"
#include "engine/store/sqlite_store.h"

namespace lh::app {
namespace {

constexpr const char* kUsage =
    "Usage: lockhouse <command> [options]\n"
    "\n"
    "A first-person horror escape: get out of the house before it gets you.\n"
    "\n"
    "Commands:\n"
    "  run                   play in a window (lockhouse alone does the same)\n"
    "  run --headless        play without a window, on a fixed clock\n"
    "  bake-navmesh          bake the scenes' navigation meshes into the content folder\n"
    "                        (--content DIR: another folder; --check: only say which are out\n"
    "                        of date; the build runs it)\n"
    "  house-map FILE        draw the house's two floors from above into a PNG: its walkable\n"
    "                        mesh, gates, patrol points and revive points (--content DIR)\n"
    "\n"
    "Options of run:\n"
    "  --scene NAME          start in this scene (default: the splash scene)\n"
    "  --script FILE         run a script of commands (see docs/scripts.md)\n"
    "  --seconds N           without a script, stop after N seconds of real time (default 10)\n"
    "  --seed N              seed of the game's randomness (default 1)\n"
    "  --fps N               frames per second of the fixed clock (default 60)\n"
    "  --store PATH          the saved-progress file (default: the user's data folder)\n"
    "  --content DIR         the folder of scene files (default: the game's own)\n"
    "  --timestamps          put the real time before each log line\n"
    "  --autoplay            play by itself from the splash to the way out (a fresh store);\n"
    "                        in the window through its touches, clicks and keys\n"
    "  --mode enemy|ghost    the mode the autoplayer chooses (default enemy)\n"
    "  --style careful|careless  how the autoplayer plays (default careful: it keeps out of\n"
    "                        the enemy's way; careless: the shortest road, whatever comes)\n"
    "  --ads FILE            how the ad networks behave in this run (see "
    "content/settings/ads.json)\n"
    "  --monkey FRAMES       play at random for FRAMES frames, checking the game's rules\n"
    "\n"
    "Options of the window:\n"
    "  --size WxH            the window's size in pixels (default 1280x720; 720x1280 is a phone)\n"
    "  --screenshot FILE     save a PNG of the window ...\n"
    "  --at SECONDS          ... at this time of the game's clock (repeat both for more)\n"
    "  --mute                no sound\n"
    "  --frame-stats         print the milliseconds and draw calls of every frame drawn\n"
    "  --draw-every N        with --autoplay, draw only every Nth frame (default 1)\n"
    "  --input touch|gamepad with --autoplay in the window, its hands: touches, clicks and keys\n"
    "                        (default), or a virtual game controller\n"
    "\n"
    "  --help                show this text\n"
    "  --version             show the version\n";

constexpr const char* kVersion = "lockhouse 0.1.0";

// A script is pages of commands, not megabytes.
constexpr std::size_t kMaxScriptBytes = 1 << 20;

struct RunOptions {
  bool help = false;  // --help: show the usage and run nothing
  bool headless = false;
  double seconds = 10;
  std::uint64_t seed = 1;
  double fps = 60;
  bool timestamps = false;
  std::string store;
  std::string scene = "Splash";
  std::string script;
  std::string content;
  std::string ads;
  bool autoplay = false;
  bool ghost = false;
  bool careless = false;
  bool styleGiven = false;
  std::int64_t monkey = 0;  // frames of random play; 0: none
  int drawEvery = 1;        // the autoplayer's window draws every Nth frame
  bool gamepad = false;     // the autoplayer's window hands are a virtual game controller
  desktop::WindowOptions window;
};

template <class T>
bool ParseNumber(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

bool ParseRun(const std::vector<std::string>& args, RunOptions& o, std::FILE* err) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&](const char* flag) -> const std::string* {
      if (i + 1 >= args.size()) {
        std::fprintf(err, "lockhouse run: %s needs a value\n", flag);
        return nullptr;
      }
      return &args[++i];
    };
    const auto text = [&](const char* flag, std::string& out) {
      const std::string* v = value(flag);
      if (v) out = *v;
      return v != nullptr;
    };
    // An option that is one of two words; `isSecond` says which.
    const auto either = [&](const char* flag, const char* first, const char* second,
                            bool& isSecond) {
      std::string word;
      if (!text(flag, word)) return false;
      if (word != first && word != second) {
        std::fprintf(err, "lockhouse run: %s is %s or %s, not \"%s\"\n", flag, first, second,
                     word.c_str());
        return false;
      }
      isSecond = word == second;
      return true;
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
      return true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--timestamps") {
      o.timestamps = true;
    } else if (a == "--seconds") {
      const std::string* v = value("--seconds");
      if (!v) return false;
      if (!ParseNumber(*v, o.seconds) || !std::isfinite(o.seconds) || o.seconds < 0 ||
          o.seconds > kMaxRunSeconds) {
        std::fprintf(err,
                     "lockhouse run: --seconds wants a number of seconds from 0 to %.0f, not "
                     "\"%s\"\n",
                     kMaxRunSeconds, v->c_str());
        return false;
      }
    } else if (a == "--fps") {
      const std::string* v = value("--fps");
      if (!v) return false;
      if (!ParseNumber(*v, o.fps) || !std::isfinite(o.fps) || o.fps < 1 || o.fps > 1000) {
        std::fprintf(err, "lockhouse run: --fps wants a number from 1 to 1000, not \"%s\"\n",
                     v->c_str());
        return false;
      }
    } else if (a == "--seed") {
      const std::string* v = value("--seed");
      if (!v) return false;
      if (!ParseNumber(*v, o.seed)) {
        std::fprintf(err, "lockhouse run: --seed wants a whole number >= 0, not \"%s\"\n",
                     v->c_str());
        return false;
      }
    } else if (a == "--monkey") {
      const std::string* v = value("--monkey");
      if (!v) return false;
      if (!ParseNumber(*v, o.monkey) || o.monkey < 1) {
        std::fprintf(err, "lockhouse run: --monkey wants a number of frames >= 1, not \"%s\"\n",
                     v->c_str());
        return false;
      }
    } else if (a == "--store") {
      if (!text("--store", o.store)) return false;
    } else if (a == "--scene") {
      if (!text("--scene", o.scene)) return false;
    } else if (a == "--script") {
      if (!text("--script", o.script)) return false;
    } else if (a == "--content") {
      if (!text("--content", o.content)) return false;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--mode") {
      if (!either("--mode", "enemy", "ghost", o.ghost)) return false;
    } else if (a == "--style") {
      if (!either("--style", "careful", "careless", o.careless)) return false;
      o.styleGiven = true;
    } else if (a == "--ads") {
      if (!text("--ads", o.ads)) return false;
    } else if (a == "--size") {
      const std::string* v = value("--size");
      if (!v) return false;
      std::string why;
      if (!desktop::ParseSize(*v, o.window.width, o.window.height, why)) {
        std::fprintf(err, "lockhouse run: %s\n", why.c_str());
        return false;
      }
    } else if (a == "--screenshot") {
      std::string file;
      if (!text("--screenshot", file)) return false;
      o.window.screenshots.push_back({file, 0});
    } else if (a == "--at") {
      const std::string* v = value("--at");
      if (!v) return false;
      double at = 0;
      if (o.window.screenshots.empty() || !ParseNumber(*v, at) || !std::isfinite(at) || at < 0) {
        std::fprintf(err,
                     "lockhouse run: --at wants seconds >= 0 after a --screenshot, not \"%s\"\n",
                     v->c_str());
        return false;
      }
      o.window.screenshots.back().at = at;
    } else if (a == "--draw-every") {
      const std::string* v = value("--draw-every");
      if (!v) return false;
      if (!ParseNumber(*v, o.drawEvery) || o.drawEvery < 1) {
        std::fprintf(err, "lockhouse run: --draw-every wants a number of frames >= 1, not \"%s\"\n",
                     v->c_str());
        return false;
      }
    } else if (a == "--input") {
      if (!either("--input", "touch", "gamepad", o.gamepad)) return false;
    } else if (a == "--mute") {
      o.window.sound = false;
    } else if (a == "--frame-stats") {
      o.window.stats = true;
    } else {
      std::fprintf(err, "lockhouse run: unknown option \"%s\" (see lockhouse --help)\n", a.c_str());
      return false;
    }
  }
  if (o.headless && !o.window.screenshots.empty()) {
    std::fprintf(err, "lockhouse run: screenshots need the window; leave out --headless\n");
    return false;
  }
  if (!o.headless && !desktop::DisplayAvailable()) {
    std::fprintf(err, "lockhouse run: there is no display for a window; add --headless\n");
    return false;
  }
  if (o.gamepad && (!o.autoplay || o.headless)) {
    std::fprintf(err, "lockhouse run: --input goes with --autoplay in the window\n");
    return false;
  }
  if (o.drawEvery != 1 && (!o.autoplay || o.headless)) {
    std::fprintf(err, "lockhouse run: --draw-every goes with --autoplay in the window\n");
    return false;
  }
  if (o.styleGiven && !o.autoplay) {
    std::fprintf(err, "lockhouse run: --style goes with --autoplay\n");
    return false;
  }
  if (o.monkey > 0 && !o.script.empty()) {
    std::fprintf(err, "lockhouse run: --monkey and --script do not go together\n");
    return false;
  }
  return true;
}

int Run(const RunOptions& o, std::FILE* out, std::FILE* err) {
  std::optional<Script> script;
  if (!o.script.empty()) {
    std::string text, why;
    if (!ReadTextFile(o.script, kMaxScriptBytes, text, why)) {
      std::fprintf(err, "lockhouse run: cannot read the script \"%s\": %s\n", o.script.c_str(),
                   why.c_str());
      return 2;
    }
    script = ParseScript(text, o.script, why);
    if (!script) {
      std::fprintf(err, "lockhouse run: %s\n", why.c_str());
      return 2;
    }
  }
  RuntimeConfig config;
  config.seed = o.seed;
  config.headless = o.headless;
  if (!o.headless) {
    config.screenWidth = o.window.width;
    config.screenHeight = o.window.height;
  }
  config.logEcho = out;
  config.frameStep = 1.0 / o.fps;
  config.fixedStep = 1.0 / 60.0;
  config.storePath =
      o.store.empty() ? SqlitePreferenceStore::DefaultPath() : std::filesystem::path(o.store);
  // The autoplayer starts from a fresh store of its own unless it is given one.
  if (o.autoplay && o.store.empty()) config.storePath.clear();
  Runtime runtime(config, InstallEngineServices);
  if (o.timestamps) {
    runtime.GetLog().SetEchoPrefix([&runtime] {
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "[%.3f] ", runtime.GetClock().RealTime());
      return std::string(stamp);
    });
  }
  std::string why;
  if (!SetUpGame(runtime,
                 o.content.empty() ? DefaultContentDir() : std::filesystem::path(o.content), why)) {
    std::fprintf(err, "lockhouse run: %s\n", why.c_str());
    return 2;
  }
  if (!o.ads.empty() && !ApplyAdSettings(runtime, o.ads, why)) {
    std::fprintf(err, "lockhouse run: %s\n", why.c_str());
    return 2;
  }
  if (!runtime.HasScene(o.scene)) {
    std::fprintf(err, "lockhouse run: there is no scene \"%s\"\n", o.scene.c_str());
    return 2;
  }
  if (!runtime.StartScene(o.scene)) return 1;
  if (o.autoplay) {
    std::vector<AutoplayLeg> road;
    const std::filesystem::path roadFile =
        (o.content.empty() ? DefaultContentDir() : std::filesystem::path(o.content)) / "settings" /
        "autoplay.json";
    if (!ReadAutoplayRoad(roadFile, road, why)) {
      std::fprintf(err, "lockhouse run: %s\n", why.c_str());
      return 2;
    }
    AutoplayOptions options;
    options.ghost = o.ghost;
    options.style = o.careless ? AutoplayStyle::kCareless : AutoplayStyle::kCareful;
    options.seed = o.seed;
    const auto play = [&](AutoplayHands& hands) {
      Autoplayer player(runtime, hands, options, std::move(road));
      const AutoplayResult r = player.Play(20 * 60);
      std::fprintf(out,
                   "Autoplay: mode %s, seed %llu, %s, game time %.1f s, catches %d, revives %d, "
                   "enemy awake %.1f s, seen %d, continue %d\n",
                   o.ghost ? "ghost" : "enemy", static_cast<unsigned long long>(o.seed),
                   r.won ? "won" : "not won", r.gameSeconds, r.catches, r.revives,
                   r.enemyAwakeSeconds, r.detections, r.continues);
      return r.won ? 0 : 1;
    };
    if (o.headless) {
      ControllerHands hands(runtime);
      return play(hands);
    }
    // In the window the autoplayer plays through its events, as a person would.
    desktop::WindowOptions window = o.window;
    window.content = o.content.empty() ? DefaultContentDir() : std::filesystem::path(o.content);
    return desktop::WithWindow(runtime, window, err, [&](desktop::Window& w) {
      if (o.gamepad) {
        std::string noPad;
        if (!w.PlugVirtualPad(noPad)) {
          std::fprintf(err, "lockhouse run: no virtual game controller: %s\n", noPad.c_str());
          return 2;
        }
        PadHands hands(w, o.drawEvery);
        return play(hands);
      }
      WindowHands hands(w, o.drawEvery);
      return play(hands);
    });
  }
  if (o.monkey > 0) return MonkeyMain(runtime, o.monkey, o.seed, out, err);
  if (!o.headless) {
    desktop::WindowOptions window = o.window;
    window.content = o.content.empty() ? DefaultContentDir() : std::filesystem::path(o.content);
    return desktop::WithWindow(runtime, window, err, [&](desktop::Window& w) {
      if (!script) return w.Loop(true);
      ScriptRunner runner(runtime, err);
      return runner.Run(*script) ? 0 : 1;
    });
  }
  if (script) {
    ScriptRunner runner(runtime, err);
    if (!runner.Run(*script)) return 1;
  } else {
    runtime.RunSeconds(o.seconds);
  }
  return 0;
}

}  // namespace

int Main(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  if (args.empty()) {
    if (!desktop::DisplayAvailable()) {
      std::fputs(kUsage, err);
      return 2;
    }
    return Main({"run"}, out, err);
  }
  const std::string& cmd = args[0];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::fputs(kUsage, out);
    return 0;
  }
  if (cmd == "--version") {
    std::fprintf(out, "%s\n", kVersion);
    return 0;
  }
  if (cmd == "bake-navmesh")
    return BakeNavMeshMain(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  if (cmd == "house-map")
    return HouseMapMain(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  if (cmd == "run") {
    RunOptions o;
    if (!ParseRun(args, o, err)) return 2;
    if (o.help) {
      std::fputs(kUsage, out);
      return 0;
    }
    return Run(o, out, err);
  }
  std::fprintf(err, "lockhouse: unknown command \"%s\" (see lockhouse --help)\n", cmd.c_str());
  return 2;
}

}  // namespace lh::app
