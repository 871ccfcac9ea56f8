/*
 * Turns the command line into a run of the game and an exit status. Main picks the command; for
 * run, a reader fills one RunOptions from the arguments, a second step refuses options that clash,
 * and Run builds the runtime from them, sets up the content, begins the recording and starts the
 * scene before Play hands control to the autoplayer, the monkey, the window, a script or the
 * clock. That order matters: recording needs the content set up and must see the first scene
 * begin. Status 2 stands for a command line or set-up that cannot be used, 1 for a run that
 * failed.
 */
#include "app/cli.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "app/autoplay.h"
#include "app/bake_navmesh.h"
#include "app/game_setup.h"
#include "app/house_map.h"
#include "app/loopback_sound.h"
#include "app/monkey.h"
#include "app/recording.h"
#include "app/replay_main.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "engine/core/runtime.h"
#include "engine/core/text_file.h"
#include "engine/desktop/desktop.h"
#include "engine/engine.h"
#include "engine/store/sqlite_store.h"

namespace lh::app {
namespace {

// The defaults named in this text are written by hand and come from RunOptions (10 seconds, seed
// 1, 60 frames per second, the splash scene), so a change there needs one here.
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
    "  replay FILE           play a recorded run again on the fixed clock and check that it\n"
    "                        ends as recorded (--window: show it, --speed X times real time;\n"
    "                        --until SECONDS; --screenshot FILE --at SECONDS with --window;\n"
    "                        --force: play a replay of other content or another version)\n"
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
    "  --still-after-revive S  with --autoplay, stand still for S game seconds after each revive\n"
    "                        and tell whether the enemy found the player meanwhile\n"
    "  --ads FILE            how the ad networks behave in this run (see "
    "content/settings/ads.json)\n"
    "  --monkey FRAMES       play at random for FRAMES frames, checking the game's rules\n"
    "  --record FILE         write a replay of the run as it plays (see docs/scripts.md)\n"
    "  --audio none|loopback with --headless: mix the sound through OpenAL's loopback device (no\n"
    "                        sound card) and tell its levels at the end (default none)\n"
    "\n"
    "Options of the window:\n"
    "  --size WxH            the window's size in pixels (default 1280x720; 720x1280 is a phone)\n"
    "  --screenshot FILE     save a PNG of the window ...\n"
    "  --at SECONDS          ... at this time of the game's clock (repeat both for more)\n"
    "  --mute                no sound (no audio device is opened)\n"
    "  --frame-stats         print the milliseconds and draw calls of every frame drawn\n"
    "  --draw-every N        with --autoplay, draw only every Nth frame (default 1)\n"
    "  --input touch|gamepad with --autoplay in the window, its hands: touches, clicks and keys\n"
    "                        (default), or a virtual game controller\n"
    "\n"
    "  --help                show this text\n"
    "  --version             show the version\n";

constexpr const char* kVersion = "lockhouse 0.1.0";
// "lockhouse " is 10 characters long, so the part compared is "0.1.0". The build stops when it
// differs from kGameVersion, which keeps the version shown and the game's own in step; another
// program name needs another offset.
static_assert(std::string_view(kVersion).substr(10) == kGameVersion);

// A script is pages of commands, not megabytes.
constexpr std::size_t kMaxScriptBytes = 1 << 20;

// What `lockhouse run` was asked for. The initial values are the defaults, and an option that is
// not given leaves its field alone. An empty text means "not given": Run and Play test for it to
// choose a default path or to skip that feature.
struct RunOptions {
  bool help = false;  // --help: show the usage and run nothing
  bool headless = false;
  double seconds = 10;
  std::uint64_t seed = 1;
  double fps = 60;
  bool timestamps = false;
  // When empty, Run takes the user's data folder, or a fresh store for the autoplayer.
  std::string store;
  std::string scene = "Splash";
  std::string script;
  std::string content;
  std::string ads;
  std::string record;  // the replay file to write
  bool autoplay = false;
  bool ghost = false;
  bool careless = false;
  // "--style careful" leaves `careless` false, just as no --style at all does. This flag tells the
  // two apart, so that --style without --autoplay can be refused either way.
  bool styleGiven = false;
  double stillAfterRevive = 0;  // game seconds the autoplayer stands still after each revive
  std::int64_t monkey = 0;      // frames of random play; 0: none
  int drawEvery = 1;            // the autoplayer's window draws every Nth frame
  bool gamepad = false;         // the autoplayer's window hands are a virtual game controller
  bool loopback = false;        // headless, mixed through the loopback device
  // The reader writes the window's options straight in here; Run later copies them and adds the
  // content folder and the F9 handler.
  desktop::WindowOptions window;
};

// The whole text has to be the number: "30" reads, while "30x" stops before the end and " 30" or
// an empty text does not start one, so all three fail. A value too large for T fails through `ec`.
// For floating-point types from_chars also accepts "inf" and "nan", which is why callers check
// std::isfinite themselves.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

// Reads the options of `lockhouse run` one at a time, each with its value, and says what is
// wrong with one that does not read.
class RunOptionReader {
 public:
  // Keeps references to the arguments and the options and a borrowed stream, so all of them must
  // outlive the reader. ParseRun makes it as a local for a single pass.
  RunOptionReader(const std::vector<std::string>& args, RunOptions& o, std::FILE* err)
      : args_(args), o_(o), err_(err) {}

  // False means that the reason has already been printed. Options are applied as they are met, so
  // a repeated one overrides its earlier value, except --screenshot, which adds a picture.
  bool ReadAll() {
    // Starts at 1 because args_[0] is the word "run" itself.
    for (i_ = 1; i_ < args_.size(); ++i_) {
      const std::string& a = args_[i_];
      if (a == "--help" || a == "-h") {
        // Help ends the reading at once: a bad option after it goes unnoticed, while one before it
        // has already failed.
        o_.help = true;
        return true;
      }
      if (ReadSwitch(a)) continue;
      bool known = true;
      // Two different failures come back from here. A false result is a known option with a bad
      // value, already reported; a true result with `known` cleared is a name nobody recognised,
      // reported below.
      if (!ReadValued(a, known)) return false;
      if (!known) {
        std::fprintf(err_, "lockhouse run: unknown option \"%s\" (see lockhouse --help)\n",
                     a.c_str());
        return false;
      }
    }
    return true;
  }

 private:
  // The options without a value; false for any other.
  bool ReadSwitch(const std::string& a) {
    if (a == "--headless")
      o_.headless = true;
    else if (a == "--timestamps")
      o_.timestamps = true;
    else if (a == "--autoplay")
      o_.autoplay = true;
    else if (a == "--mute")
      o_.window.sound = false;
    else if (a == "--frame-stats")
      o_.window.stats = true;
    else
      return false;
    return true;
  }

  // The options with a value: numbers, words, files and the window's.
  bool ReadValued(const std::string& a, bool& known) {
    // Stays true through all the branches below; only falling past the last of them clears it.
    known = true;
    if (a == "--seconds")
      return Number(a, o_.seconds,
                    "wants a number of seconds from 0 to " +
                        std::to_string(static_cast<long long>(kMaxRunSeconds)),
                    [](double v) { return std::isfinite(v) && v >= 0 && v <= kMaxRunSeconds; });
    if (a == "--fps")
      return Number(a, o_.fps, "wants a number from 1 to 1000",
                    [](double v) { return std::isfinite(v) && v >= 1 && v <= 1000; });
    if (a == "--seed")
      return Number(a, o_.seed, "wants a whole number >= 0", [](std::uint64_t) { return true; });
    if (a == "--monkey")
      return Number(a, o_.monkey, "wants a number of frames >= 1",
                    [](std::int64_t v) { return v >= 1; });
    if (a == "--draw-every")
      return Number(a, o_.drawEvery, "wants a number of frames >= 1", [](int v) { return v >= 1; });
    if (a == "--still-after-revive")
      return Number(a, o_.stillAfterRevive, "wants a number of seconds from 0 to 600",
                    [](double v) { return std::isfinite(v) && v >= 0 && v <= 600; });
    if (a == "--store") {
      if (!Text(a, o_.store)) return false;
      if (!o_.store.empty()) return true;
      // Not the player's own store by accident.
      std::fprintf(err_, "lockhouse run: --store wants a file name, not an empty text\n");
      return false;
    }
    if (a == "--scene") return Text(a, o_.scene);
    if (a == "--script") return Text(a, o_.script);
    if (a == "--content") return Text(a, o_.content);
    if (a == "--ads") return Text(a, o_.ads);
    if (a == "--record") return Text(a, o_.record);
    if (a == "--mode") return Either(a, "enemy", "ghost", o_.ghost);
    if (a == "--style") {
      // Set before the value is read, which is harmless: a bad value ends the run anyway.
      o_.styleGiven = true;
      return Either(a, "careful", "careless", o_.careless);
    }
    if (a == "--input") return Either(a, "touch", "gamepad", o_.gamepad);
    if (a == "--audio") return Either(a, "none", "loopback", o_.loopback);
    if (a == "--size") return Size();
    if (a == "--screenshot") return Screenshot();
    if (a == "--at") return ScreenshotTime();
    known = false;
    return true;
  }

  // Takes the argument after the option and moves i_ onto it, so that ReadAll's own step then
  // passes over both. With "run --fps 30 --mute", i_ is 1 at --fps, becomes 2 here for "30", and
  // the loop goes on at 3 with --mute. The next argument is taken whatever it looks like. The
  // pointer leads into args_; null means that the list ended and the error is printed.
  const std::string* Value(const std::string& flag) {
    if (i_ + 1 >= args_.size()) {
      std::fprintf(err_, "lockhouse run: %s needs a value\n", flag.c_str());
      return nullptr;
    }
    return &args_[++i_];
  }

  bool Text(const std::string& flag, std::string& out) {
    const std::string* v = Value(flag);
    if (v) out = *v;
    return v != nullptr;
  }

  // An option that is one of two words; `isSecond` says which.
  bool Either(const std::string& flag, const char* first, const char* second, bool& isSecond) {
    // The word goes into a local first, so that `isSecond` changes only for one of the two allowed
    // words.
    std::string word;
    if (!Text(flag, word)) return false;
    if (word != first && word != second) {
      std::fprintf(err_, "lockhouse run: %s is %s or %s, not \"%s\"\n", flag.c_str(), first, second,
                   word.c_str());
      return false;
    }
    isSecond = word == second;
    return true;
  }

  // A number that `valid` takes; else says that the option `wants` one.
  template <class T, class Valid>
  bool Number(const std::string& flag, T& out, const std::string& wants, Valid valid) {
    const std::string* v = Value(flag);
    if (!v) return false;
    // `valid` sees the number only after it has been read in full, and the read has by then stored
    // it in `out`. A number that is refused may therefore stay there, so the options must not be
    // used after a false result.
    if (!ParseNumber(*v, out) || !valid(out)) {
      std::fprintf(err_, "lockhouse run: %s %s, not \"%s\"\n", flag.c_str(), wants.c_str(),
                   v->c_str());
      return false;
    }
    return true;
  }

  bool Size() {
    const std::string* v = Value("--size");
    if (!v) return false;
    std::string why;
    if (desktop::ParseSize(*v, o_.window.width, o_.window.height, why)) return true;
    std::fprintf(err_, "lockhouse run: %s\n", why.c_str());
    return false;
  }

  bool Screenshot() {
    std::string file;
    if (!Text("--screenshot", file)) return false;
    // The time stays 0 until an --at follows, so a picture without one is asked for at the start
    // of the clock.
    o_.window.screenshots.push_back({file, 0});
    return true;
  }

  // The time of the last --screenshot.
  bool ScreenshotTime() {
    // Read into a local, since there may be no screenshot yet to hold it; the check below refuses
    // that case before back() is reached.
    double at = 0;
    if (!Number("--at", at,
                "wants seconds from 0 to " +
                    std::to_string(static_cast<long long>(kMaxRunSeconds)) +
                    " after a --screenshot",
                [&](double v) {
                  return !o_.window.screenshots.empty() && std::isfinite(v) && v >= 0 &&
                         v <= kMaxRunSeconds;
                }))
      return false;
    // Pairs each time with the picture named last: "--screenshot a.png --at 2 --screenshot b.png
    // --at 5" gives a.png 2 seconds and b.png 5. A second --at without a new picture replaces the
    // first.
    o_.window.screenshots.back().at = at;
    return true;
  }

  const std::vector<std::string>& args_;
  RunOptions& o_;
  std::FILE* err_;
  std::size_t i_ = 1;
};

// Options that each read but do not go together, or need what is not there.
bool OptionsGoTogether(const RunOptions& o, std::FILE* err) {
  // Only the first clash in the chain is told. Most tests compare values rather than what was
  // typed, so "--input touch" or "--draw-every 1", being the defaults, pass without --autoplay.
  const char* wrong = nullptr;
  if (o.headless && !o.window.screenshots.empty())
    wrong = "screenshots need the window; leave out --headless";
  else if (!o.headless && !desktop::DisplayAvailable())
    wrong = "there is no display for a window; add --headless";
  else if (o.gamepad && (!o.autoplay || o.headless))
    wrong = "--input goes with --autoplay in the window";
  else if (o.drawEvery != 1 && (!o.autoplay || o.headless))
    wrong = "--draw-every goes with --autoplay in the window";
  else if (o.styleGiven && !o.autoplay)
    wrong = "--style goes with --autoplay";
  else if (o.stillAfterRevive > 0 && !o.autoplay)
    wrong = "--still-after-revive goes with --autoplay";
  else if (o.loopback && !o.headless)
    wrong = "--audio loopback mixes a --headless run (the window plays on the audio device)";
  else if (o.monkey > 0 && !o.script.empty())
    wrong = "--monkey and --script do not go together";
  else if (!o.record.empty() && (o.monkey > 0 || !o.script.empty()))
    wrong =
        "--record goes with a player's run (the window, --autoplay); a script or a seed replays "
        "by itself";
  if (wrong) std::fprintf(err, "lockhouse run: %s\n", wrong);
  return wrong == nullptr;
}

bool ParseRun(const std::vector<std::string>& args, RunOptions& o, std::FILE* err) {
  RunOptionReader reader(args, o, err);
  if (!reader.ReadAll()) return false;
  // Asking for help skips the checks on combinations, so the usage also shows where there is no
  // display for a window.
  return o.help || OptionsGoTogether(o, err);
}

// Plays the run that has begun: the autoplayer, the monkey, the window, a script, or the clock.
int Play(Runtime& runtime, const RunOptions& o, const std::optional<Script>& script,
         const desktop::WindowOptions& window, std::FILE* out, std::FILE* err) {
  // The order of the branches decides who plays: the autoplayer comes before the monkey, and both
  // before the window, a script or the clock. The result is the process's exit status.
  std::string why;
  if (o.autoplay) {
    std::vector<AutoplayLeg> road;
    // Read from `window.content` even in a headless run; Run fills that field in for both.
    const std::filesystem::path roadFile = window.content / "settings" / "autoplay.json";
    if (!ReadAutoplayRoad(roadFile, road, why)) {
      std::fprintf(err, "lockhouse run: %s\n", why.c_str());
      return 2;
    }
    AutoplayOptions options;
    options.ghost = o.ghost;
    options.style = o.careless ? AutoplayStyle::kCareless : AutoplayStyle::kCareful;
    options.seed = o.seed;
    options.stillAfterRevive = o.stillAfterRevive;
    // Shared by the three kinds of hands. It moves the road out into the player, so it can serve
    // one play only; each path below calls it once and returns.
    const auto play = [&](AutoplayHands& hands) {
      Autoplayer player(runtime, hands, options, std::move(road));
      const AutoplayResult r = player.Play(20 * 60);
      std::fprintf(out,
                   "Autoplay: mode %s, seed %llu, %s, game time %.1f s, catches %d, revives %d, "
                   "enemy awake %.1f s, seen %d, continue %d\n",
                   o.ghost ? "ghost" : "enemy", static_cast<unsigned long long>(o.seed),
                   r.won ? "won" : "not won", r.gameSeconds, r.catches, r.revives,
                   r.enemyAwakeSeconds, r.detections, r.continues);
      if (!r.broken.empty())
        std::fprintf(err, "lockhouse run: autoplay stopped: %s\n", r.broken.c_str());
      // Success takes both a win and no broken rule or obstacle reported; a run that merely ends
      // gives 1.
      return r.won && r.broken.empty() ? 0 : 1;
    };
    if (o.headless) {
      ControllerHands hands(runtime);
      return play(hands);
    }
    // In the window the autoplayer plays through its events, as a person would.
    return desktop::WithWindow(runtime, window, err, [&](desktop::Window& w) {
      if (o.gamepad) {
        std::string noPad;
        // The pad is plugged in before its hands are made, so that they have a device to work
        // through; without one the run ends here with 2.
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
    return desktop::WithWindow(runtime, window, err, [&](desktop::Window& w) {
      // Without a script the window's own loop runs, and its result becomes the status.
      if (!script) return w.Loop(true);
      ScriptRunner runner(runtime, err);
      return runner.Run(*script) ? 0 : 1;
    });
  }
  if (script) {
    ScriptRunner runner(runtime, err);
    if (!runner.Run(*script)) return 1;
  } else {
    // Only a headless run with neither script, autoplayer nor monkey gets here, so --seconds has
    // no effect on the others.
    runtime.RunSeconds(o.seconds);
  }
  return 0;
}

int Run(const RunOptions& o, std::FILE* out, std::FILE* err) {
  // The script is read and parsed before the runtime exists, so a mistake in it is told before any
  // content is loaded or store opened.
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
  // A headless run keeps the configuration's own screen size; the recording below takes the size
  // from `config`, so it gets the right one in both cases.
  if (!o.headless) {
    config.screenWidth = o.window.width;
    config.screenHeight = o.window.height;
  }
  config.logEcho = out;
  // The reader has held fps between 1 and 1000, so the division is sound. Only the frame's length
  // follows --fps: at 120 a frame lasts 1/120 s, while the fixed step stays at 1/60 s.
  config.frameStep = 1.0 / o.fps;
  config.fixedStep = 1.0 / 60.0;
  config.storePath =
      o.store.empty() ? SqlitePreferenceStore::DefaultPath() : std::filesystem::path(o.store);
  // The autoplayer starts from a fresh store of its own unless it is given one.
  if (o.autoplay && o.store.empty()) config.storePath.clear();
  Runtime runtime(config, InstallEngineServices);
  if (o.timestamps) {
    // Set before the game is set up, so that the log lines of the set-up carry the time too. A
    // real time of 12.3456 gives "[12.346] "; snprintf cuts a longer stamp off at the buffer's
    // end.
    runtime.GetLog().SetEchoPrefix([&runtime] {
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "[%.3f] ", runtime.GetClock().RealTime());
      return std::string(stamp);
    });
  }
  std::string why;
  const std::filesystem::path content =
      o.content.empty() ? DefaultContentDir() : std::filesystem::path(o.content);
  if (!SetUpGame(runtime, content, why)) {
    std::fprintf(err, "lockhouse run: %s\n", why.c_str());
    return 2;
  }
  if (!o.ads.empty() && !ApplyAdSettings(runtime, o.ads, why)) {
    std::fprintf(err, "lockhouse run: %s\n", why.c_str());
    return 2;
  }
  // Has to come after SetUpGame, since the scenes are known to the runtime only once the content
  // has been registered.
  if (!runtime.HasScene(o.scene)) {
    std::fprintf(err, "lockhouse run: there is no scene \"%s\"\n", o.scene.c_str());
    return 2;
  }
  // The window keeps its session in memory for a fault or F9 (the flight recorder); --record
  // writes the run to a file as it goes. Both begin before the first scene does.
  std::unique_ptr<FlightRecorder> flight;
  // For a person's or the autoplayer's session in the window; the monkey and scripts go without,
  // since a seed or a script can play them again. It is declared before `recording`, which is
  // given a bare pointer to it and so must be destroyed first.
  if (!o.headless && o.monkey == 0 && !script) flight = std::make_unique<FlightRecorder>(err);
  Recording recording;
  // One recording serves both uses: with only the flight recorder the file name passed to Begin is
  // empty, with only --record the recorder pointer is null.
  if (!o.record.empty() || flight) {
    RunStart start;
    start.content = ContentKey(content);
    start.seed = o.seed;
    start.fps = o.fps;
    start.scene = o.scene;
    start.width = config.screenWidth;
    start.height = config.screenHeight;
    // The text of the ads file goes into the replay, not its path, so that the replay does not
    // depend on the file still being there. It shares the scripts' size limit.
    if (!o.ads.empty() && !ReadTextFile(o.ads, kMaxScriptBytes, start.ads, why)) {
      std::fprintf(err, "lockhouse run: cannot read \"%s\": %s\n", o.ads.c_str(), why.c_str());
      return 2;
    }
    // Taken before the first scene starts, while the store still holds what the run begins from.
    start.store = StoreValues(runtime);
    // Builds a readable label, such as "headless, autoplay enemy careful" or "the window, autoplay
    // ghost careless by pad"; a person's run is just "the window".
    start.player =
        std::string(o.headless ? "headless" : "the window") +
        (o.autoplay ? std::string(", autoplay ") + (o.ghost ? "ghost " : "enemy ") +
                          (o.careless ? "careless" : "careful") + (o.gamepad ? " by pad" : "")
                    : "");
    if (!recording.Begin(runtime, start, o.record, flight.get(), why)) {
      std::fprintf(err, "lockhouse run: %s\n", why.c_str());
      return 2;
    }
  }
  // A copy, because the options are const here while the content folder and the F9 handler still
  // have to be added.
  desktop::WindowOptions window = o.window;
  window.content = content;
  if (flight) {
    flight->WriteOnFault(FlightRecorderFile(config.storePath, "fault"));
    // Holds `flight` and `config` by reference. Both are locals of this function and outlive Play,
    // the only user of `window`.
    window.keepReplay = [&flight, &config, err] {
      const std::filesystem::path file = FlightRecorderFile(config.storePath, "f9");
      std::string error;
      if (flight->Save(file, error))
        std::fprintf(err, "lockhouse: F9: the flight recorder wrote this session's replay to %s\n",
                     file.c_str());
      else
        std::fprintf(err, "lockhouse: F9: %s\n", error.c_str());
    };
  }
  // The mix's line comes last, however the run ends.
  struct SoundLine {
    app::LoopbackSound* sound;
    std::FILE* out;
    // Runs at each return below, including the one for a scene that does not start. As the last
    // local declared, soundLine is destroyed first, while the runtime that `sound` was added to
    // still exists. A null `sound` means that no mix was asked for, and nothing is printed.
    ~SoundLine() {
      if (sound) sound->Tell(out);
    }
  } soundLine{o.loopback ? &runtime.AddSystem<app::LoopbackSound>(runtime, err) : nullptr, out};
  if (!runtime.StartScene(o.scene)) return 1;
  const int rc = Play(runtime, o, script, window, out, err);
  // Only for --record; the flight recorder alone leaves no line and no file here. The tally is
  // printed before Finish closes the recording.
  if (!o.record.empty()) {
    std::fprintf(out, "%s\n", recording.Tally()->Line().c_str());
    recording.Finish(err);
  }
  return rc;
}

}  // namespace

// `args` leaves out the program's name. An empty list becomes "run" when there is a display;
// otherwise the usage goes to `err` with status 2, since nothing could be played. The same text
// goes to `out` with 0 when it was asked for.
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
  // These commands get only the arguments after their own name, whereas run keeps its name in the
  // list and its reader skips it.
  if (cmd == "bake-navmesh")
    return BakeNavMeshMain(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  if (cmd == "replay")
    return ReplayMain(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  if (cmd == "house-map")
    return HouseMapMain(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  if (cmd == "run") {
    RunOptions o;
    // The reason has already been printed by the time this fails.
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
