#pragma once
// The saved preference store, one SQLite file. Each write is its own committed transaction, so it
// is on disk before the call returns. A file that is not a readable store is moved aside (never
// deleted) and a fresh store is started in its place. A store the user may read but not write is
// read, and the run plays on a copy of it in memory.

#include <filesystem>
#include <string>

#include "platform/services.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lh {

class SqlitePreferenceStore final : public PreferenceStore {
 public:
  SqlitePreferenceStore(std::filesystem::path path, Log& log);
  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  int GetInt(std::string_view key, int fallback = 0) const override;
  void SetInt(std::string_view key, int value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteAll() override;

  const std::filesystem::path& Path() const { return path_; }
  // Where a damaged file was moved, if one was.
  const std::filesystem::path& MovedAside() const { return movedAside_; }

  // The default file: $XDG_DATA_HOME/lockhouse, else ~/.local/share/lockhouse.
  static std::filesystem::path DefaultPath();

 private:
  bool Open(std::string& why);
  void Close();
  void MoveAside(const std::string& why);
  void OpenInMemory();
  void KeepReadOnlyInMemory();

  std::filesystem::path path_;
  std::filesystem::path movedAside_;
  Log& log_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
};

class Runtime;

// Opens the runtime's store: its config's storePath, or one in memory that forgets when the path
// is empty. The runtime owns it.
void InstallStore(Runtime& runtime);

}  // namespace lh
