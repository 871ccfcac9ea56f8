/*
 * Integer preferences are held in a map in memory and written through to a SQLite table, one
 * upsert for each change. Opening sorts a failure into a Trouble, which decides whether the file
 * is moved aside for a fresh one or the run goes on from memory alone. Reads first ask SQLite
 * whether another connection has committed and reload the map if so. Once saving stops, the
 * handles are closed and null, and the same methods then work on the map only. InstallStore ties
 * the store to the runtime and turns a stop into a notice for the player.
 */
#include "engine/store/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "engine/core/runtime.h"

namespace lh {
namespace fs = std::filesystem;

namespace {

// What the player sees while the store plays on from memory.
constexpr const char* kNotice = "Progress is not being saved";

}  // namespace

// A variable that is set but empty counts as unset. With neither variable usable the path is
// relative, so the file lands in the working directory.
fs::path SqlitePreferenceStore::DefaultPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return fs::path(xdg) / "lockhouse" / "preferences.sqlite";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "lockhouse" / "preferences.sqlite";
  return fs::path("lockhouse-preferences.sqlite");
}

SqlitePreferenceStore::SqlitePreferenceStore(fs::path path, Log& log,
                                             std::chrono::milliseconds busyWait)
    : path_(std::move(path)), log_(log), busyWait_(busyWait) {
  // No handle is opened here, so SetInt and DeleteAll change only the map, and notSaving_ stays
  // empty so that no notice is raised.
  if (path_ == ":memory:") return;  // a store that keeps nothing, by choice
  std::error_code ec;
  // An error here is not reported on its own; a folder that is still missing makes Open fail, and
  // that failure is handled below.
  if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
  std::string why;
  Trouble trouble = Open(why);
  // Only a file that exists can be moved aside. The handle is closed before the rename, and Open
  // runs a second time on the now free path.
  if (trouble == Trouble::kNotAStore && fs::exists(path_, ec)) {
    Close();
    values_.clear();
    // MoveAside has already called StopSaving when it returns false.
    if (!MoveAside(why)) return;
    trouble = Open(why);
  }
  switch (trouble) {
    case Trouble::kNone:
      return;
    case Trouble::kReadOnly:
      // Values that Load read before the write check stay in the map, so saved progress can still
      // be read in this run.
      StopSaving("is read-only");
      return;
    case Trouble::kBusy:
      // Whatever was read of it may be half of it: this run starts from nothing instead.
      values_.clear();
      StopSaving("is in use by another program (" + why + ")");
      return;
    case Trouble::kForeign:
      values_.clear();
      StopSaving("is another program's database, not the game's store (" + why + ")");
      return;
    // kNotAStore gets here when nothing was there to move aside or when the second Open failed as
    // well.
    case Trouble::kNotAStore:
    case Trouble::kUnusable:
      StopSaving("cannot be opened (" + why + ")");
      return;
  }
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  Close();
}

SqlitePreferenceStore::Trouble SqlitePreferenceStore::Fail(std::string& why) const {
  why = db_ ? sqlite3_errmsg(db_) : "out of memory";
  // The low byte is the primary result code, so extended codes fall into the same cases: 517, a
  // form of SQLITE_BUSY, gives 517 & 0xff = 5, which is SQLITE_BUSY.
  switch ((db_ ? sqlite3_errcode(db_) : SQLITE_NOMEM) & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Trouble::kBusy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return Trouble::kNotAStore;
    case SQLITE_READONLY:
      return Trouble::kReadOnly;
    case SQLITE_CANTOPEN: {
      // A folder in the file's place is not a store; a file that cannot be read may be one.
      std::error_code ec;
      return fs::is_directory(path_, ec) ? Trouble::kNotAStore : Trouble::kUnusable;
    }
    default:
      return Trouble::kUnusable;
  }
}

SqlitePreferenceStore::Trouble SqlitePreferenceStore::Open(std::string& why) {
  // SQLite usually hands back a handle even when opening fails. Fail takes the message from it,
  // and it still has to go through Close.
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK)
    return Fail(why);
  // Set before the first statement, because CheckOurs already reads the file and may meet another
  // program's lock.
  sqlite3_busy_timeout(db_, static_cast<int>(busyWait_.count()));
  // This comes before the schema is run, so that no table is created in a database belonging to
  // another program.
  if (const Trouble t = CheckOurs(why); t != Trouble::kNone) return t;
  const char* schema =
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT "
      "NULL);";
  if (sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(why);
  // A file can open and still be damaged further in: check it once, at start.
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
    return Fail(why);
  Trouble trouble = Trouble::kNone;
  if (sqlite3_step(check) != SQLITE_ROW) {
    trouble = Fail(why);
  } else if (const auto* text = sqlite3_column_text(check, 0);
             !text || std::string(reinterpret_cast<const char*>(text)) != "ok") {
    // The text belongs to the statement, so it is copied into why before the finalize below.
    why = text ? reinterpret_cast<const char*>(text) : "integrity check failed";
    trouble = Trouble::kNotAStore;
  }
  sqlite3_finalize(check);
  if (trouble != Trouble::kNone) return trouble;
  if (const Trouble t = Load(why); t != Trouble::kNone) return t;
  // Asked only after Load, so that a read-only file still supplies its values.
  if (sqlite3_db_readonly(db_, "main") == 1) return Trouble::kReadOnly;
  if (sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &version_, nullptr) != SQLITE_OK)
    return Fail(why);
  dataVersion_ = DataVersion();
  // ON CONFLICT(key) needs a unique constraint on key. A table with the right columns but no such
  // constraint passes CheckOurs and fails here, when the statement is prepared.
  if (sqlite3_prepare_v2(db_,
                         "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, &set_, nullptr) != SQLITE_OK) {
    why = std::string("its table is not one the game can write: ") + sqlite3_errmsg(db_);
    return Trouble::kUnusable;
  }
  return Trouble::kNone;
}

SqlitePreferenceStore::Trouble SqlitePreferenceStore::CheckOurs(std::string& why) {
  // Tables, and none of them the store's with a key and a value: another program's database.
  sqlite3_stmt* tables = nullptr;
  // A new, empty file has 0 tables and passes. A file with 3 tables and no preferences among them
  // gives 3 and 0, which is foreign; one whose preferences table has both columns gives 2 and
  // passes.
  if (sqlite3_prepare_v2(db_,
                         "SELECT count(*), "
                         "(SELECT count(*) FROM pragma_table_info('preferences') "
                         "WHERE name IN ('key', 'value')) "
                         "FROM sqlite_schema WHERE type = 'table'",
                         -1, &tables, nullptr) != SQLITE_OK)
    return Fail(why);
  Trouble trouble = Trouble::kNone;
  if (sqlite3_step(tables) != SQLITE_ROW) {
    trouble = Fail(why);
  } else if (sqlite3_column_int(tables, 0) > 0 && sqlite3_column_int(tables, 1) != 2) {
    why = "it holds " + std::to_string(sqlite3_column_int(tables, 0)) +
          " table(s) and no preferences table with a key and a value";
    trouble = Trouble::kForeign;
  }
  sqlite3_finalize(tables);
  return trouble;
}

// Rows are gathered in local containers and replace values_ and odd_ only after the last row was
// read, so a failure halfway leaves the earlier values whole.
SqlitePreferenceStore::Trouble SqlitePreferenceStore::Load(std::string& why) const {
  sqlite3_stmt* all = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, value, typeof(value) FROM preferences", -1, &all,
                         nullptr) != SQLITE_OK)
    return Fail(why);
  std::map<std::string, int, std::less<>> values;
  std::set<std::string, std::less<>> odd;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(all)) == SQLITE_ROW) {
    if (sqlite3_column_type(all, 0) != SQLITE_TEXT) continue;  // not a key the game can ask for
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
    // The byte count is used rather than a terminator, so a key with a zero byte inside keeps its
    // full length.
    std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(all, 0)));
    const sqlite3_int64 v = sqlite3_column_int64(all, 1);
    // SQLite integers have 64 bits: 2147483647 is accepted, while 2147483648 is an integer too but
    // goes to the odd keys.
    if (sqlite3_column_type(all, 1) == SQLITE_INTEGER && v >= INT32_MIN && v <= INT32_MAX) {
      values[std::move(key)] = static_cast<int>(v);
      continue;
    }
    // A row the game did not write: it reads as absent and is left as it is.
    if (named_.insert(key).second) {
      const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(all, 2));
      const std::string what = sqlite3_column_type(all, 1) == SQLITE_INTEGER
                                   ? "the number " + std::to_string(v) + ", beyond 32 bits"
                                   : std::string("a value of type ") + (type ? type : "?");
      log_.Write("Preference store \"" + path_.string() + "\": \"" + key + "\" holds " + what +
                 ", not a 32-bit whole number; it reads as absent and is left as it is");
    }
    odd.insert(std::move(key));
  }
  // Any end other than SQLITE_DONE means that rows may be missing. Fail reads the error before the
  // statement is finalized.
  const Trouble trouble = step == SQLITE_DONE ? Trouble::kNone : Fail(why);
  sqlite3_finalize(all);
  if (trouble != Trouble::kNone) return trouble;
  // Keys the file holds in a form the game does not write keep what this run gave them.
  for (const std::string& key : odd)
    if (const auto it = values_.find(key); it != values_.end()) values.insert(*it);
  values_ = std::move(values);
  odd_ = std::move(odd);
  return Trouble::kNone;
}

// The number changes when another connection commits, not for this connection's own writes. If it
// can't be read, the last known number is returned, which Refresh takes as no change. The closing
// reset ends the read, so no lock is held between calls.
std::int64_t SqlitePreferenceStore::DataVersion() const {
  sqlite3_reset(version_);
  const std::int64_t v =
      sqlite3_step(version_) == SQLITE_ROW ? sqlite3_column_int64(version_, 0) : dataVersion_;
  sqlite3_reset(version_);
  return v;
}

void SqlitePreferenceStore::Refresh() const {
  if (!version_) return;
  const std::int64_t now = DataVersion();
  if (now == dataVersion_) return;
  // Recorded before loading, so a failed reload is logged once per change and not at every read.
  dataVersion_ = now;
  std::string why;
  if (Load(why) != Trouble::kNone)
    log_.Write("Preference store \"" + path_.string() + "\" changed and could not be read again (" +
               why + "); the values read before are kept");
}

// Statements go first, since sqlite3_close refuses while any remain. Nulling the pointers lets
// Close run again, as when the destructor follows StopSaving.
void SqlitePreferenceStore::Close() {
  sqlite3_finalize(set_);
  set_ = nullptr;
  sqlite3_finalize(version_);
  version_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqlitePreferenceStore::MoveAside(const std::string& why) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char stamp[32];
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  fs::path target;
  std::error_code ec;
  // The first name tried has only the time stamp; if it is taken, -1, -2 and so on are added until
  // one is free.
  for (int n = 0;; ++n) {
    target = path_;
    target += ".damaged-" + std::string(stamp) + (n ? "-" + std::to_string(n) : "");
    if (!fs::exists(target, ec)) break;
  }
  fs::rename(path_, target, ec);
  if (ec) {
    StopSaving("is damaged (" + why + ") and could not be moved aside: " + ec.message());
    return false;
  }
  // SQLite finds these by the database's name. They move under the matching new name, because a
  // journal left behind could be applied to the fresh file.
  for (const char* side : {"-journal", "-wal", "-shm"}) {
    fs::path extra = path_;
    extra += side;
    fs::path extraTarget = target;
    extraTarget += side;
    std::error_code ignored;
    if (fs::exists(extra, ignored)) fs::rename(extra, extraTarget, ignored);
  }
  movedAside_ = target;
  log_.Write("Preference store \"" + path_.string() + "\" is damaged (" + why +
             "); moved it to \"" + target.string() + "\" and started a fresh store");
  return true;
}

void SqlitePreferenceStore::StopSaving(const std::string& why) {
  // Only the first reason is kept, logged and announced.
  if (!notSaving_.empty()) return;
  Close();
  notSaving_ = why;
  log_.Write("Preference store \"" + path_.string() + "\" " + why +
             "; the file is left as it is, and progress will not be kept after this run");
  if (onStopSaving_) onStopSaving_();
}

void SqlitePreferenceStore::OnStopSaving(std::function<void()> call) {
  onStopSaving_ = std::move(call);
  // The constructor may have stopped saving before any callback could be set, so a late one is
  // called at once.
  if (!notSaving_.empty() && onStopSaving_) onStopSaving_();
}

int SqlitePreferenceStore::GetInt(std::string_view key, int fallback) const {
  Refresh();
  const auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
  Refresh();
  return values_.find(key) != values_.end();
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value) {
  if (const auto it = values_.find(key); it != values_.end())
    it->second = value;
  else
    values_.emplace(std::string(key), value);
  // A key whose row has an odd form changes only in the map; Load carries that value over when it
  // reloads.
  if (!set_ || odd_.count(key)) return;
  sqlite3_reset(set_);
  // The key need not end in a zero byte, so its length is passed, and SQLITE_TRANSIENT makes
  // SQLite take its own copy.
  sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(set_, 2, value);
  if (sqlite3_step(set_) == SQLITE_DONE) {
    sqlite3_reset(set_);
    return;
  }
  std::string why;
  // The error is read before StopSaving closes the handle that holds it.
  const Trouble trouble = Fail(why);
  StopSaving(trouble == Trouble::kBusy ? "is in use by another program (" + why + ")"
                                       : "could not be written (" + why + ")");
}

void SqlitePreferenceStore::DeleteAll() {
  values_.clear();
  if (!set_) return;
  // Rows the game did not write stay.
  if (sqlite3_exec(db_,
                   "DELETE FROM preferences WHERE typeof(key) = 'text' AND typeof(value) = "
                   "'integer' AND value BETWEEN -2147483648 AND 2147483647",
                   nullptr, nullptr, nullptr) == SQLITE_OK) {
    dataVersion_ = DataVersion();
    std::string why;
    Load(why);  // the odd rows it keeps
    return;
  }
  std::string why;
  Fail(why);
  StopSaving("could not be cleared (" + why + ")");
}

namespace {

// Keeps the store for as long as the runtime lives; it has no per-frame work.
class StoreHolder final : public System {
 public:
  StoreHolder(const std::filesystem::path& path, Log& log)
      : store(path.empty() ? std::filesystem::path(":memory:") : path, log) {}
  SqlitePreferenceStore store;
};

}  // namespace

void InstallStore(Runtime& runtime) {
  auto& holder = runtime.AddSystem<StoreHolder>(runtime.Config().storePath, runtime.GetLog());
  // The pointer leads into the holder, so the service is usable only while the runtime keeps that
  // system.
  runtime.MutableServices().preferences = &holder.store;
  holder.store.OnStopSaving([&app = runtime.App()] { app.SetNotice(kNotice); });
}

}  // namespace lh
