#include "engine/store/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "engine/core/runtime.h"

namespace lh {
namespace fs = std::filesystem;

fs::path SqlitePreferenceStore::DefaultPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return fs::path(xdg) / "lockhouse" / "preferences.sqlite";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "lockhouse" / "preferences.sqlite";
  return fs::path("lockhouse-preferences.sqlite");
}

SqlitePreferenceStore::SqlitePreferenceStore(fs::path path, Log& log)
    : path_(std::move(path)), log_(log) {
  std::error_code ec;
  if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
  std::string why;
  if (Open(why)) {
    if (sqlite3_db_readonly(db_, "main") == 1) KeepReadOnlyInMemory();
    return;
  }
  Close();
  if (fs::exists(path_, ec)) {
    MoveAside(why);
    if (Open(why)) return;
    Close();
  }
  log_.Write("Preference store \"" + path_.string() + "\" cannot be opened (" + why +
             "); progress will not be kept after this run");
  OpenInMemory();
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  Close();
}

bool SqlitePreferenceStore::Open(std::string& why) {
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  char* err = nullptr;
  const char* schema =
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT "
      "NULL);";
  if (sqlite3_exec(db_, schema, nullptr, nullptr, &err) != SQLITE_OK) {
    why = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    return false;
  }
  // A file can open and still be damaged further in: check it once, at start.
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db_);
    return false;
  }
  bool ok = sqlite3_step(check) == SQLITE_ROW;
  if (ok) {
    const auto* text = sqlite3_column_text(check, 0);
    ok = text && std::string(reinterpret_cast<const char*>(text)) == "ok";
    if (!ok) why = text ? reinterpret_cast<const char*>(text) : "integrity check failed";
  } else {
    why = sqlite3_errmsg(db_);
  }
  sqlite3_finalize(check);
  if (!ok) return false;
  if (sqlite3_prepare_v2(db_, "SELECT value FROM preferences WHERE key = ?1", -1, &get_, nullptr) !=
          SQLITE_OK ||
      sqlite3_prepare_v2(db_,
                         "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, &set_, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

void SqlitePreferenceStore::Close() {
  sqlite3_finalize(get_);
  sqlite3_finalize(set_);
  get_ = set_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void SqlitePreferenceStore::MoveAside(const std::string& why) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char stamp[32];
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  fs::path target;
  std::error_code ec;
  for (int n = 0;; ++n) {
    target = path_;
    target += ".damaged-" + std::string(stamp) + (n ? "-" + std::to_string(n) : "");
    if (!fs::exists(target, ec)) break;
  }
  fs::rename(path_, target, ec);
  for (const char* side : {"-journal", "-wal", "-shm"}) {
    fs::path extra = path_;
    extra += side;
    fs::path extraTarget = target;
    extraTarget += side;
    std::error_code ignored;
    if (fs::exists(extra, ignored)) fs::rename(extra, extraTarget, ignored);
  }
  if (ec) {
    log_.Write("Preference store \"" + path_.string() + "\" is damaged (" + why +
               ") and could not be moved aside: " + ec.message());
    return;
  }
  movedAside_ = target;
  log_.Write("Preference store \"" + path_.string() + "\" is damaged (" + why +
             "); moved it to \"" + target.string() + "\" and started a fresh store");
}

void SqlitePreferenceStore::KeepReadOnlyInMemory() {
  // Progress is read from the file, and this run plays on a copy of it in memory.
  sqlite3* file = db_;
  db_ = nullptr;
  sqlite3_finalize(get_);
  sqlite3_finalize(set_);
  get_ = set_ = nullptr;
  OpenInMemory();
  bool copied = false;
  if (db_) {
    sqlite3_backup* copy = sqlite3_backup_init(db_, "main", file, "main");
    if (copy) {
      // Statements prepared on the copy see its new tables again on their next step.
      copied = sqlite3_backup_step(copy, -1) == SQLITE_DONE;
      sqlite3_backup_finish(copy);
    }
  }
  sqlite3_close(file);
  log_.Write("Preference store \"" + path_.string() + "\" is read-only" +
             (copied ? "" : " and could not be read") +
             "; progress will not be kept after this run");
}

void SqlitePreferenceStore::OpenInMemory() {
  std::string why;
  const fs::path keep = path_;
  path_ = ":memory:";
  if (!Open(why)) Close();
  path_ = keep;
}

int SqlitePreferenceStore::GetInt(std::string_view key, int fallback) const {
  if (!get_) return fallback;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int result = fallback;
  if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(get_, 0);
    if (v >= INT32_MIN && v <= INT32_MAX) result = static_cast<int>(v);
  }
  sqlite3_reset(get_);
  return result;
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
  if (!get_) return false;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  const bool found = sqlite3_step(get_) == SQLITE_ROW;
  sqlite3_reset(get_);
  return found;
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value) {
  if (!set_) return;
  sqlite3_reset(set_);
  sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(set_, 2, value);
  if (sqlite3_step(set_) != SQLITE_DONE)
    log_.Write("Preference \"" + std::string(key) + "\" was not saved: " + sqlite3_errmsg(db_));
  sqlite3_reset(set_);
}

void SqlitePreferenceStore::DeleteAll() {
  if (!db_) return;
  char* err = nullptr;
  if (sqlite3_exec(db_, "DELETE FROM preferences", nullptr, nullptr, &err) != SQLITE_OK) {
    log_.Write(std::string("Preferences were not cleared: ") + (err ? err : "unknown error"));
    sqlite3_free(err);
  }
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
  runtime.MutableServices().preferences = &holder.store;
}

}  // namespace lh
