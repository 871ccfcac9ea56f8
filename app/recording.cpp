/*
 * Ties a played run to a replay: a header with what is needed to start the same run again, and an
 * end record to compare it by. Recording::Begin opens the sinks, adds a RunTally to the runtime
 * and hands the header to the tape recorder; the tally then watches the log and the game frame by
 * frame, and Finish closes the tape with its totals. ReadRunStart is the way back from a header to
 * a RunStart. Content and log lines are both boiled down to 64-bit FNV-1a digests.
 */
#include "app/recording.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <ctime>
#include <fstream>
#include <vector>

#include "engine/store/sqlite_store.h"
#include "level/game_manager.h"
#include "platform/scene_object.h"
#include "ui/ui_manager.h"

namespace lh::app {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// The hash is carried in `h`, so pieces mixed one after another count as one run of bytes. The
// cast keeps bytes above 127 from being sign-extended, which would give other digests where char
// is signed.
void Mix(std::uint64_t& h, std::string_view bytes) {
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= kFnvPrime;
  }
}

std::string Hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

bool Shown(const Ref<SceneObject>& o) {
  return o && o->ActiveInHierarchy();
}

std::string UtcNow(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The text must fit in 31 characters: strftime leaves the buffer undefined when it does not.
  char text[32];
  std::strftime(text, sizeof text, format, &utc);
  return text;
}

}  // namespace

std::string ContentKey(const fs::path& content) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(content, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), content, ec);
    // `rel` is compared whole, so only the two folders at the top are passed over; a
    // "levels/sounds" would still be hashed.
    if (it->is_directory() && (rel == "sounds" || rel == "navmesh")) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files.push_back(rel);
  }
  // Directory iteration has no fixed order, and the hash depends on order.
  std::sort(files.begin(), files.end());
  std::uint64_t h = 14695981039346656037ull;
  for (const fs::path& rel : files) {
    Mix(h, rel.generic_string());
    // The zero byte parts name from bytes: without it, file "a" holding "bc" would hash like file
    // "ab" holding "c". The length is given because a plain "\0" literal would make an empty view.
    Mix(h, std::string_view("\0", 1));
    std::ifstream in(content / rel, std::ios::binary);
    char buffer[1 << 14];
    // The last short block fails the read but still has a count: 20000 bytes come as 16384, then
    // 3616, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
      Mix(h, std::string_view(buffer, static_cast<std::size_t>(in.gcount())));
    Mix(h, std::string_view("\0", 1));
  }
  return Hex(h);
}

// The keys here must match those ReadRunStart asks for, except "recorded", which it does not read.
nlohmann::json HeaderOf(const RunStart& s) {
  nlohmann::json h;
  h["game"] = s.game;
  h["content"] = s.content;
  h["seed"] = s.seed;
  h["fps"] = s.fps;
  h["scene"] = s.scene;
  h["width"] = s.width;
  h["height"] = s.height;
  h["ads"] = s.ads;
  h["store"] = s.store;
  h["player"] = s.player;
  h["recorded"] = UtcNow("%Y-%m-%dT%H:%M:%SZ");
  return h;
}

// Every field is checked before the first is stored, so on false `s` is untouched and `error`
// names the first bad field.
bool ReadRunStart(const nlohmann::json& h, RunStart& s, std::string& error) {
  const auto field = [&](const char* key, auto check, const char* what) {
    const auto it = h.find(key);
    if (it == h.end() || !check(*it)) {
      error = std::string("the header's \"") + key + "\" is " +
              (it == h.end() ? std::string("missing") : "not " + std::string(what));
      return false;
    }
    return true;
  };
  const auto text = [](const nlohmann::json& j) { return j.is_string(); };
  const auto whole = [](const nlohmann::json& j) { return j.is_number_unsigned(); };
  const auto size = [](const nlohmann::json& j) {
    return j.is_number_integer() && j.get<std::int64_t>() >= 64 && j.get<std::int64_t>() <= 8192;
  };
  const auto fps = [](const nlohmann::json& j) {
    return j.is_number() && std::isfinite(j.get<double>()) && j.get<double>() >= 1 &&
           j.get<double>() <= 1000;
  };
  // get<int> does not check the range, so 2147483648 is refused here.
  const auto store = [](const nlohmann::json& j) {
    if (!j.is_object()) return false;
    for (const auto& [k, v] : j.items())
      if (!v.is_number_integer() || v.get<std::int64_t>() < INT32_MIN ||
          v.get<std::int64_t>() > INT32_MAX)
        return false;
    return true;
  };
  if (!field("game", text, "a version") || !field("content", text, "a key") ||
      !field("seed", whole, "a whole number >= 0") || !field("fps", fps, "from 1 to 1000") ||
      !field("scene", text, "a scene's name") || !field("width", size, "from 64 to 8192") ||
      !field("height", size, "from 64 to 8192") || !field("ads", text, "text") ||
      !field("store", store, "an object of whole numbers") || !field("player", text, "text"))
    return false;
  s.game = h["game"].get<std::string>();
  s.content = h["content"].get<std::string>();
  s.seed = h["seed"].get<std::uint64_t>();
  s.fps = h["fps"].get<double>();
  s.scene = h["scene"].get<std::string>();
  s.width = h["width"].get<int>();
  s.height = h["height"].get<int>();
  s.ads = h["ads"].get<std::string>();
  s.store.clear();
  for (const auto& [k, v] : h["store"].items()) s.store[k] = v.get<int>();
  s.player = h["player"].get<std::string>();
  return true;
}

std::map<std::string, int> StoreValues(Runtime& runtime) {
  std::map<std::string, int> out;
  if (const auto* store = dynamic_cast<SqlitePreferenceStore*>(runtime.Engine().preferences))
    for (const auto& [k, v] : store->Values()) out[k] = v;
  return out;
}

RunTally::RunTally(Runtime& runtime) : runtime_(runtime), logSeen_(runtime.GetLog().Written()) {}

void RunTally::ReadLog() {
  const MemoryLog& log = runtime_.GetLog();
  // `logSeen_` is a running line number; if it stands at 100 and the oldest line kept is 120,
  // reading goes on at 120.
  for (logSeen_ = std::max(logSeen_, log.FirstKept()); logSeen_ < log.Written(); ++logSeen_) {
    const std::string& line = log.Line(logSeen_);
    if (line.rfind("Autoplay: ", 0) == 0) continue;  // the autoplayer's notes, not the game's
    Mix(digest_, line);
    Mix(digest_, "\n");
    ++lines_;
    // Catches are counted by this exact log text, so rewording the message would stop the count.
    if (line == "Attacking Player") ++catches_;
  }
}

void RunTally::FrameStep() { Observe(); }

// May run more than once in a frame: log lines are read once, and a revive counts only on a change
// of state.
void RunTally::Observe() {
  ReadLog();
  const GameManager* game = GameManager::instance();
  if (!game) return;
  tasks_ = game->currentTaskNumber;
  totalTasks_ = game->totalTask;
  const UIManager* ui = UIManager::instance();
  const bool won = ui && Shown(ui->wonDialogue);
  const bool caught = game->isGameOver && !won && tasks_ < totalTasks_;
  // Compares with the last look, so it must come before `caught_` is overwritten: caught, then
  // neither caught nor won, is one revive.
  if (caught_ && !caught && !won) ++revives_;
  caught_ = caught;
  state_ = won ? "won" : ui && Shown(ui->failDialogue) ? "lost" : caught ? "caught" : "not over";
}

std::string RunTally::Line() {
  Observe();  // the frame's routines and end ran after its systems
  char text[160];
  std::snprintf(text, sizeof text,
                "Run: tasks %d of %d, catches %d, revives %d, %s, game time %.1f s", tasks_,
                totalTasks_, catches_, revives_, state_.c_str(), runtime_.GetClock().Time());
  return text;
}

nlohmann::json RunTally::End() {
  nlohmann::json e;
  // Comes first because Line() observes once more, bringing the line count and digest below up to
  // date.
  e["summary"] = Line();
  e["logLines"] = lines_;
  e["logDigest"] = Hex(digest_);
  e["store"] = StoreValues(runtime_);
  return e;
}

// The sinks are passed as bare pointers, so `flight` must outlive the recording. A file that
// cannot be opened returns before the recorder is made, and Finish then does nothing.
bool Recording::Begin(Runtime& runtime, const RunStart& start, const fs::path& file,
                      FlightRecorder* flight, std::string& error) {
  std::vector<TapeSink*> sinks;
  if (!file.empty()) {
    file_ = std::make_unique<ReplayFileSink>();
    if (!file_->Open(file, error)) return false;
    sinks.push_back(file_.get());
  }
  if (flight) sinks.push_back(flight);
  tally_ = &runtime.AddSystem<RunTally>(runtime);
  recorder_ = std::make_unique<TapeRecorder>(runtime, HeaderOf(start), std::move(sinks));
  return true;
}

void Recording::Finish(std::FILE* note) {
  if (!recorder_) return;
  recorder_->Finish(tally_->End());
  if (!file_) return;
  // Asked only after the recorder has finished, so a failure in writing the end record is noticed
  // too.
  if (!file_->Good())
    std::fprintf(note, "lockhouse: the replay \"%s\" could not be written whole\n",
                 file_->Path().c_str());
  else
    std::fprintf(note, "lockhouse: recorded %lld steps into %s\n",
                 static_cast<long long>(recorder_->Steps()), file_->Path().c_str());
}

fs::path FlightRecorderFile(const fs::path& store, const char* why) {
  const fs::path dir = store.empty() || store == ":memory:"
                           ? SqlitePreferenceStore::DefaultPath().parent_path()
                           : store.parent_path();
  std::error_code ec;
  // A bare file name as the store has no parent folder; the result is then relative to the working
  // directory.
  if (!dir.empty()) fs::create_directories(dir, ec);
  return dir / ("lockhouse-" + std::string(why) + "-" + UtcNow("%Y%m%dT%H%M%SZ") + ".replay");
}

}  // namespace lh::app
