#include "app/cli.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "engine/runtime.h"
#include "engine/sqlite_store.h"

namespace lh::app {
namespace {

constexpr const char* kUsage =
    "Usage: lockhouse <command> [options]\n"
    "\n"
    "A first-person horror escape: get out of the house before it gets you.\n"
    "\n"
    "Commands:\n"
    "  run --headless        play without a window, on a fixed 60 Hz clock\n"
    "\n"
    "Options of run:\n"
    "  --seconds N           stop after N seconds of real time (default 10)\n"
    "  --seed N              seed of the game's randomness (default 1)\n"
    "  --store PATH          the saved-progress file (default: the user's data folder)\n"
    "\n"
    "  --help                show this text\n"
    "  --version             show the version\n";

constexpr const char* kVersion = "lockhouse 0.1.0";

struct RunOptions {
  bool headless = false;
  double seconds = 10;
  std::uint64_t seed = 1;
  std::string store;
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
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--seconds") {
      const std::string* v = value("--seconds");
      if (!v) return false;
      if (!ParseNumber(*v, o.seconds) || !std::isfinite(o.seconds) || o.seconds < 0) {
        std::fprintf(err, "lockhouse run: --seconds wants a number of seconds >= 0, not \"%s\"\n",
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
    } else if (a == "--store") {
      const std::string* v = value("--store");
      if (!v) return false;
      o.store = *v;
    } else {
      std::fprintf(err, "lockhouse run: unknown option \"%s\" (see lockhouse --help)\n", a.c_str());
      return false;
    }
  }
  if (!o.headless) {
    std::fprintf(err, "lockhouse run: this build plays headless only; add --headless\n");
    return false;
  }
  return true;
}

int Run(const RunOptions& o, std::FILE* out) {
  RuntimeConfig config;
  config.seed = o.seed;
  config.headless = true;
  config.logEcho = out;
  config.storePath =
      o.store.empty() ? SqlitePreferenceStore::DefaultPath() : std::filesystem::path(o.store);
  Runtime runtime(config);
  runtime.RegisterScene("Empty", [](Scene&) {});
  if (!runtime.StartScene("Empty")) return 1;
  runtime.RunSeconds(o.seconds);
  std::fprintf(out, "Ran %lld frames (%s s of game time)\n",
               static_cast<long long>(runtime.GetClock().FrameCount()),
               std::to_string(runtime.GetClock().Time()).c_str());
  return 0;
}

}  // namespace

int Main(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  if (args.empty()) {
    std::fputs(kUsage, err);
    return 2;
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
  if (cmd == "run") {
    RunOptions o;
    if (!ParseRun(args, o, err)) return 2;
    return Run(o, out);
  }
  std::fprintf(err, "lockhouse: unknown command \"%s\" (see lockhouse --help)\n", cmd.c_str());
  return 2;
}

}  // namespace lh::app
