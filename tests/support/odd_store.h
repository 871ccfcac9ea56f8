#pragma once
// A preference store file whose table holds blobs, not whole numbers (a STRICT table): it opens
// and reads, and refuses every write the game makes.

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace lh::test {

// Makes the file at `path` afresh; `rows` is SQL run after the table is made. False when SQLite
// could not make it.
inline bool MakeStoreOfBlobs(const std::filesystem::path& path, const std::string& rows = "") {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  sqlite3* db = nullptr;
  const std::string sql =
      "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) STRICT;" +
      rows;
  const bool made = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return made;
}

}  // namespace lh::test
