// The saved store: values survive the process, damaged files are kept aside.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"
#include "tests/support/temp_dir.h"

namespace lh::test {
namespace {

TEST(PreferenceStore, ReadsFallbackWritesAndClears) {
  TempDir dir;
  MemoryLog log;
  SqlitePreferenceStore store(dir / "prefs.sqlite", log);
  EXPECT_EQ(store.GetInt("PlayerCash"), 0);
  EXPECT_EQ(store.GetInt("PlayerCash", 7), 7);
  EXPECT_FALSE(store.HasKey("PlayerCash"));
  store.SetInt("PlayerCash", 250);
  store.SetInt("PlayerCash", -3);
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
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    MemoryLog log;
    auto* store = new SqlitePreferenceStore(path, log);  // never closed: the process just ends
    store->SetInt("TotalUnlockedLevels", 4);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  MemoryLog log;
  SqlitePreferenceStore reopened(path, log);
  EXPECT_EQ(reopened.GetInt("TotalUnlockedLevels"), 4);
}

// A writer process is killed at a random moment, again and again: every time the store opens
// clean, each key holds a value that was written to it, and the last write reported done is there.
TEST(PreferenceStore, SurvivesBeingKilledMidWrite) {
  constexpr int kSlots = 8;
  constexpr int kRounds = 200;
  TempDir dir;
  const auto path = dir / "prefs.sqlite";
  std::mt19937 rng(20261223);
  std::uniform_int_distribution<int> delayUs(0, 15000);
  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Each round goes on from the values the killed rounds left behind.
    int start = 0;
    {
      MemoryLog log;
      SqlitePreferenceStore store(path, log);
      start = store.GetInt("next");
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      MemoryLog log;
      SqlitePreferenceStore store(path, log);
      for (int i = start;; ++i) {
        store.SetInt("slot" + std::to_string(i % kSlots), i);
        store.SetInt("next", i + 1);
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
      }
    }
    close(fds[1]);
    usleep(static_cast<useconds_t>(delayUs(rng)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer ended on its own";
    int last = start - 1;
    for (int done = 0; read(fds[0], &done, sizeof done) == sizeof done;) last = done;
    close(fds[0]);

    MemoryLog log;
    SqlitePreferenceStore store(path, log);
    ASSERT_TRUE(log.Lines().empty()) << "round " << round << ": " << log.Lines().front();
    ASSERT_TRUE(store.MovedAside().empty()) << "round " << round;
    // The write after the last one reported may or may not have landed; nothing else may differ.
    const int next = store.GetInt("next", -1);
    ASSERT_TRUE(next == last + 1 || next == last + 2 || (last < 0 && next == -1))
        << "round " << round << ": last reported " << last << ", next " << next;
    for (int slot = 0; slot < kSlots; ++slot) {
      const std::string key = "slot" + std::to_string(slot);
      int newest = -1;  // the newest write to this slot that certainly finished
      for (int i = last; i >= 0 && i > last - kSlots; --i)
        if (i % kSlots == slot) newest = i;
      const int got = store.GetInt(key, -1);
      const bool inFlight = (last + 1) % kSlots == slot && got == last + 1;
      EXPECT_TRUE(got == newest || inFlight)
          << "round " << round << ": " << key << " = " << got << ", expected " << newest
          << " (last reported " << last << ")";
    }
  }
}

TEST(PreferenceStore, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  const std::vector<std::pair<const char*, std::string>> damage = {
      {"not a database", std::string("this is not a store at all, just text\n", 39)},
      {"truncated header", std::string("SQLite format 3\0\x10\x00", 19)},
      {"random bytes", std::string(8192, '\x5a')},
  };
  for (const auto& [what, bytes] : damage) {
    TempDir dir;
    const auto path = dir / "prefs.sqlite";
    { std::ofstream(path, std::ios::binary) << bytes; }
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

TEST(PreferenceStore, DirectoryAtThePathIsMovedAside) {
  TempDir dir;
  const auto path = dir / "prefs.sqlite";
  std::filesystem::create_directory(path);
  { std::ofstream(path / "inside.txt") << "kept"; }
  MemoryLog log;
  SqlitePreferenceStore store(path, log);
  ASSERT_FALSE(store.MovedAside().empty());
  EXPECT_TRUE(std::filesystem::exists(store.MovedAside() / "inside.txt"));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("moved it to"), std::string::npos) << log.Lines()[0];
  store.SetInt("Once", 1);
  EXPECT_EQ(store.GetInt("Once"), 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

// Permission bits do not stop root, so the store is opened by a child process that runs as an
// ordinary user. It prints what it saw; the parent checks it.
struct PermissionCase {
  const char* what;
  std::filesystem::perms mode;
  bool movedAside;      // the file is put aside and a fresh store started
  int readBack;         // what "TotalUnlockedLevels" reads after the store opens
  const char* logPart;  // in the first log line
};

TEST(PreferenceStore, FileWithoutPermissionKeepsTheGameRunning) {
  using std::filesystem::perms;
  const PermissionCase cases[] = {
      {"no permission at all", perms::none, true, 0, "moved it to"},
      {"read-only", perms::owner_read, false, 6, "read-only"},
  };
  constexpr uid_t kNobody = 65534;
  for (const auto& c : cases) {
    TempDir dir;
    const auto path = dir / "prefs.sqlite";
    {
      MemoryLog log;
      SqlitePreferenceStore store(path, log);
      store.SetInt("TotalUnlockedLevels", 6);
    }
    std::filesystem::permissions(path, c.mode);
    if (getuid() == 0) {
      ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      if (getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(4);
      MemoryLog log;
      SqlitePreferenceStore store(path, log);
      const int before = store.GetInt("TotalUnlockedLevels");
      store.SetInt("TotalUnlockedLevels", 7);
      store.SetInt("TotalUnlockedLevels", 8);
      std::string report = std::to_string(before) + "\n" +
                           std::to_string(store.GetInt("TotalUnlockedLevels")) + "\n" +
                           store.MovedAside().string() + "\n" + std::to_string(log.Lines().size()) +
                           "\n" + (log.Lines().empty() ? "" : log.Lines()[0]) + "\n";
      if (write(fds[1], report.data(), report.size()) < 0) _exit(3);
      _exit(0);
    }
    close(fds[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, std::size_t(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": " << status;
    std::istringstream lines(report);
    std::string before, after, moved, count, first;
    std::getline(lines, before);
    std::getline(lines, after);
    std::getline(lines, moved);
    std::getline(lines, count);
    std::getline(lines, first);
    EXPECT_EQ(before, std::to_string(c.readBack)) << c.what;
    EXPECT_EQ(moved.empty(), !c.movedAside) << c.what << ": " << moved;
    EXPECT_EQ(after, "8") << c.what << ": this run's writes are read back";
    if (c.movedAside) {
      EXPECT_TRUE(std::filesystem::exists(moved)) << c.what << ": the old file is kept";
    } else {
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
      MemoryLog log;
      EXPECT_EQ(SqlitePreferenceStore(path, log).GetInt("TotalUnlockedLevels"), 6)
          << c.what << ": the file itself is left as it was";
    }
    EXPECT_EQ(count, "1") << c.what << ": one clear line, not one a write; first: " << first;
    EXPECT_NE(first.find(c.logPart), std::string::npos) << c.what << ": " << first;
  }
}

TEST(PreferenceStore, UnopenablePathKeepsTheGameRunning) {
  TempDir dir;
  const auto blocker = dir / "file";
  { std::ofstream(blocker) << "x"; }
  MemoryLog log;
  SqlitePreferenceStore store(blocker / "sub" / "prefs.sqlite", log);  // parent is a file
  store.SetInt("Ghost", 1);
  EXPECT_EQ(store.GetInt("Ghost"), 1);  // kept for this run only
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_NE(log.Lines().back().find("will not be kept"), std::string::npos);
}

}  // namespace
}  // namespace lh::test
