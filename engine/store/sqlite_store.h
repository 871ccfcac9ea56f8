#pragma once
// The saved preference store, one SQLite file. The values are held in memory and every read is
// answered from there, so a read always sees every write of the run; each write is also its own
// committed transaction on the file, on disk before the call returns. Before it answers a read the
// store asks the file whether another program (another game on the same store) has committed a
// change since; if so it reads the file again, so a credit the other game wrote is counted on.
//
// A row the game did not write (a value that is not a whole number of 32 bits: a text, a blob, a
// larger number) is named once in the log, reads as absent, and is left in the file as it is: the
// game's writes to that key stay in memory for the run. A database of another program (tables,
// but no store table with a key and a value) is refused: neither moved nor changed, and the run
// plays on from memory.
//
// When the file cannot take the run's progress (it is read-only, another program holds it
// locked, the disk is full, it cannot be read), the run plays on from memory: one log line says
// why, the file is left as it was, and OnStopSaving's call lets the front end tell the player. A
// file that is not a store (or is damaged) is moved aside, never deleted, and a fresh store is
// started in its place. A file that is merely busy is waited for a little and then left alone.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/services.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lh {

class SqlitePreferenceStore final : public PreferenceStore {
 public:
  // `busyWait`: how long the store waits for a lock another program holds, at start and at each
  // write, before it plays on from memory. The path ":memory:" keeps nothing, by choice.
  SqlitePreferenceStore(std::filesystem::path path, Log& log,
                        std::chrono::milliseconds busyWait = std::chrono::seconds(2));
  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  int GetInt(std::string_view key, int fallback = 0) const override;
  void SetInt(std::string_view key, int value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteAll() override;

  const std::filesystem::path& Path() const { return path_; }
  // Every key and its value, as the run sees them now.
  const std::map<std::string, int, std::less<>>& Values() const { return values_; }
  // Where a damaged file was moved, if one was.
  const std::filesystem::path& MovedAside() const { return movedAside_; }
  // Why the run's progress is not being written to the file; empty while it is.
  const std::string& NotSaving() const { return notSaving_; }
  // `call` runs once, when progress stops being saved (at once, if it is not being saved).
  void OnStopSaving(std::function<void()> call);

  // The default file: $XDG_DATA_HOME/lockhouse, else ~/.local/share/lockhouse.
  static std::filesystem::path DefaultPath();

 private:
  // What stands between the store and its file.
  enum class Trouble { kNone, kBusy, kReadOnly, kNotAStore, kForeign, kUnusable };

  Trouble Open(std::string& why);
  Trouble Fail(std::string& why) const;
  Trouble Load(std::string& why) const;
  // Is the file one of the game's stores, or an empty file to make one in?
  Trouble CheckOurs(std::string& why);
  // Reads the file again when another connection changed it since the last look.
  void Refresh() const;
  std::int64_t DataVersion() const;
  void Close();
  bool MoveAside(const std::string& why);
  // Closes the file (and its locks) and plays on from memory; says why once.
  void StopSaving(const std::string& why);

  std::filesystem::path path_;
  std::filesystem::path movedAside_;
  Log& log_;
  std::chrono::milliseconds busyWait_;
  mutable std::map<std::string, int, std::less<>> values_;
  // Keys whose rows hold something other than a 32-bit whole number, as the file has them now;
  // `named_` the ones the log has named.
  mutable std::set<std::string, std::less<>> odd_;
  mutable std::set<std::string, std::less<>> named_;
  mutable std::int64_t dataVersion_ = 0;
  std::string notSaving_;
  std::function<void()> onStopSaving_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* version_ = nullptr;
};

class Runtime;

// Opens the runtime's store: its config's storePath, or one in memory that forgets when the path
// is empty. The runtime owns it; when it stops saving, the application's notice says so.
void InstallStore(Runtime& runtime);

}  // namespace lh
