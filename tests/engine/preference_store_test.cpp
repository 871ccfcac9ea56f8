// The saved store: values survive the process, damaged files are kept aside.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/log.h"
#include "engine/sqlite_store.h"
#include "tests/support/temp_dir.h"

namespace lh::test {
namespace {

// Walks one key through missing, set, overwritten and cleared.
TEST(PreferenceStore, ReadsFallbackWritesAndClears) {
  TempDir dir;
  MemoryLog log;
  SqlitePreferenceStore store(dir / "prefs.sqlite", log);
  EXPECT_EQ(store.GetInt("PlayerCash"), 0);
  // The fallback belongs to the call and is not stored: HasKey still answers false after it.
  EXPECT_EQ(store.GetInt("PlayerCash", 7), 7);
  EXPECT_FALSE(store.HasKey("PlayerCash"));
  store.SetInt("PlayerCash", 250);
  store.SetInt("PlayerCash", -3);
  // A key with a quote and a whole statement in it must stay plain data, or the reads below would
  // find no table.
  store.SetInt("Key with 'quotes'; DROP TABLE preferences; --", 1);
  EXPECT_EQ(store.GetInt("PlayerCash", 7), -3);
  EXPECT_EQ(store.GetInt("Key with 'quotes'; DROP TABLE preferences; --"), 1);
  store.DeleteAll();
  EXPECT_EQ(store.GetInt("PlayerCash", 9), 9);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(PreferenceStore, WriteSurvivesAnAbruptEndOfTheProcess) {
  TempDir dir;
  const auto path = dir / "prefs.sqlite";
  // Forked before the parent opens a store, since an SQLite connection must not be carried across
  // a fork.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    MemoryLog log;
    auto* store = new SqlitePreferenceStore(path, log);  // never closed: the process just ends
    store->SetInt("TotalUnlockedLevels", 4);
    // _exit runs no destructors or exit handlers, and keeps the child from going on with the
    // parent's tests.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  MemoryLog log;
  SqlitePreferenceStore reopened(path, log);
  EXPECT_EQ(reopened.GetInt("TotalUnlockedLevels"), 4);
}

TEST(PreferenceStore, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  // Lengths are given because two of the texts hold zero bytes, where a plain literal would end.
  const std::vector<std::pair<const char*, std::string>> damage = {
      {"not a database", std::string("this is not a store at all, just text\n", 39)},
      {"truncated header", std::string("SQLite format 3\0\x10\x00", 19)},
      {"random bytes", std::string(8192, '\x5a')},
  };
  for (const auto& [what, bytes] : damage) {
    TempDir dir;
    const auto path = dir / "prefs.sqlite";
    { std::ofstream(path, std::ios::binary) << bytes; }
    // The temporary stream above is closed by now, so the store meets the complete file.
    MemoryLog log;
    SqlitePreferenceStore store(path, log);
    ASSERT_FALSE(store.MovedAside().empty()) << what;
    EXPECT_TRUE(std::filesystem::exists(store.MovedAside())) << what;
    std::ifstream kept(store.MovedAside(), std::ios::binary);
    const std::string keptBytes((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(keptBytes, bytes) << what << ": the damaged file is kept as it was";
    ASSERT_EQ(log.Lines().size(), 1u) << what;
    EXPECT_NE(log.Lines()[0].find("moved it to"), std::string::npos) << log.Lines()[0];
    store.SetInt("Once", 1);
    EXPECT_EQ(store.GetInt("Once"), 1) << what;
  }
}

TEST(PreferenceStore, UnopenablePathKeepsTheGameRunning) {
  TempDir dir;
  // A regular file cannot hold a directory, so the path fails whatever rights the user has.
  const auto blocker = dir / "file";
  { std::ofstream(blocker) << "x"; }
  MemoryLog log;
  SqlitePreferenceStore store(blocker / "sub" / "prefs.sqlite", log);  // parent is a file
  store.SetInt("Ghost", 1);
  EXPECT_EQ(store.GetInt("Ghost"), 1);  // kept for this run only
  // Stops here when nothing was logged, as back() needs a line.
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_NE(log.Lines().back().find("will not be kept"), std::string::npos);
}

}  // namespace
}  // namespace lh::test
