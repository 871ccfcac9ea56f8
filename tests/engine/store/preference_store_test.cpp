// The saved store: values survive the process, damaged files are kept aside.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/store/sqlite_store.h"
#include "tests/support/odd_store.h"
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

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process and returns what it reported. Permission bits do not stop root,
// so with `asNobody` the child runs as an ordinary user (when the test runs as root).
std::string InChild(bool asNobody, const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no child";
  if (child == 0) {
    close(fds[0]);
    if (asNobody && getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(4);
    const std::string report = body();
    if (write(fds[1], report.data(), report.size()) < 0) _exit(3);
    _exit(0);
  }
  close(fds[1]);
  std::string report;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, std::size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the child ended with status " + std::to_string(status);
  return report;
}

void GiveToNobody(const TempDir& dir, const std::filesystem::path& file) {
  if (getuid() != 0) return;
  ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
}

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// What a store showed of itself after a few writes: one line each.
struct Seen {
  std::string before;     // "TotalUnlockedLevels" when it opened
  std::string after;      // "Ghost" after two writes to it
  std::string moved;      // where the file went, if it was moved aside
  std::string notSaving;  // NotSaving()
  std::string notices;    // how often OnStopSaving called
  std::string lines;      // how many log lines
  std::string first;      // the first of them

  static std::string Report(const std::filesystem::path& path,
                            const std::function<void()>& afterOpen = {}) {
    MemoryLog log;
    SqlitePreferenceStore store(path, log, std::chrono::milliseconds(100));
    int notices = 0;
    store.OnStopSaving([&notices] { ++notices; });
    const int before = store.GetInt("TotalUnlockedLevels");
    if (afterOpen) afterOpen();
    store.SetInt("Ghost", 1);
    store.SetInt("Ghost", 2);
    std::string why = store.NotSaving();
    for (char& c : why)
      if (c == '\n') c = ' ';
    return std::to_string(before) + "\n" + std::to_string(store.GetInt("Ghost")) + "\n" +
           store.MovedAside().string() + "\n" + why + "\n" + std::to_string(notices) + "\n" +
           std::to_string(log.Lines().size()) + "\n" + (log.Lines().empty() ? "" : log.Lines()[0]) +
           "\n";
  }
  static Seen Parse(const std::string& report) {
    Seen s;
    std::istringstream lines(report);
    for (std::string* field :
         {&s.before, &s.after, &s.moved, &s.notSaving, &s.notices, &s.lines, &s.first})
      std::getline(lines, *field);
    if (s.lines.empty()) s.first = report;  // the child's own failure
    return s;
  }
};

// Another program holding the store locked in a write of its own, until it is let go.
class Locker {
 public:
  explicit Locker(const std::filesystem::path& path) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready_[0]);
      close(release_[1]);
      sqlite3* db = nullptr;
      const bool held =
          sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
          sqlite3_exec(db, "BEGIN EXCLUSIVE; INSERT INTO preferences VALUES ('Locker', 1);",
                       nullptr, nullptr, nullptr) == SQLITE_OK;
      const char answer = held ? 'y' : 'n';
      if (write(ready_[1], &answer, 1) != 1) _exit(3);
      char go = 0;
      if (read(release_[0], &go, 1) < 0) _exit(3);  // until let go, or the parent ends
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      _exit(0);
    }
    close(ready_[1]);
    close(release_[0]);
    char answer = 'n';
    locked_ = read(ready_[0], &answer, 1) == 1 && answer == 'y';
  }
  ~Locker() {
    close(release_[1]);
    close(ready_[0]);
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
  }
  Locker(const Locker&) = delete;
  Locker& operator=(const Locker&) = delete;
  bool Locked() const { return locked_; }

 private:
  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool locked_ = false;
};

// A store with "TotalUnlockedLevels" 6 and "Ghost" 0, as a run left it.
void SavedStore(const std::filesystem::path& path) {
  MemoryLog log;
  SqlitePreferenceStore store(path, log);
  store.SetInt("TotalUnlockedLevels", 6);
  store.SetInt("Ghost", 0);
}

struct PermissionCase {
  const char* what;
  std::filesystem::perms mode;
  int readBack;         // what "TotalUnlockedLevels" reads after the store opens
  const char* logPart;  // in the only log line
};

// A file the player may not write, or not even read, is not damaged: the run plays on from
// memory, with what could be read, and the file is left where and as it is.
TEST(PreferenceStore, FileWithoutPermissionKeepsTheGameRunning) {
  using std::filesystem::perms;
  const PermissionCase cases[] = {
      {"no permission at all", perms::none, 0, "cannot be opened"},
      {"read-only", perms::owner_read, 6, "read-only"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto path = dir / "prefs.sqlite";
    SavedStore(path);
    const std::string bytes = Bytes(path);
    std::filesystem::permissions(path, c.mode);
    GiveToNobody(dir, path);
    const Seen seen = Seen::Parse(InChild(true, [&] { return Seen::Report(path); }));
    EXPECT_EQ(seen.before, std::to_string(c.readBack)) << c.what << ": " << seen.first;
    EXPECT_EQ(seen.after, "2") << c.what << ": this run's writes are read back";
    EXPECT_EQ(seen.moved, "") << c.what << ": a file that may be a good store stays";
    EXPECT_EQ(seen.lines, "1") << c.what << ": one clear line, not one a write: " << seen.first;
    EXPECT_NE(seen.first.find(c.logPart), std::string::npos) << c.what << ": " << seen.first;
    EXPECT_EQ(seen.notices, "1") << c.what;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    EXPECT_TRUE(Bytes(path) == bytes) << c.what << ": the file is left as it was";
  }
}

struct WriteFailureCase {
  const char* what;
  bool asNobody;
  std::function<void(const TempDir&, const std::filesystem::path&)> prepare;  // before the run
  std::function<void()> afterOpen;  // in the run, once the store is open
  int readBack;                     // "TotalUnlockedLevels" at the start of the run
  const char* logPart;
};

// Writes the file refuses are kept for the run all the same: every later read sees them, the
// player is told once, and the file keeps what it had.
TEST(PreferenceStore, WritesTheFileRefusesAreKeptForTheRun) {
  std::unique_ptr<Locker> locker;
  std::filesystem::path lockedPath;
  const WriteFailureCase cases[] = {
      {"a full disk (no room for one more byte)",
       false,
       {},
       [] {
         std::signal(SIGXFSZ, SIG_IGN);
         const rlimit none{0, 0};
         setrlimit(RLIMIT_FSIZE, &none);
       },
       6,
       "could not be written"},
      {"a read-only folder",
       true,
       [](const TempDir& dir, const std::filesystem::path& path) {
         GiveToNobody(dir, path);
         std::filesystem::permissions(
             dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
       },
       {},
       6,
       "could not be written"},
      {"a table of other column types",
       false,
       [](const TempDir&, const std::filesystem::path& path) {
         ASSERT_TRUE(MakeStoreOfBlobs(path));
       },
       {},
       0,
       "could not be written"},
      {"another program's lock, taken after the start", false,
       [&lockedPath](const TempDir&, const std::filesystem::path& path) { lockedPath = path; },
       [&locker, &lockedPath] { locker = std::make_unique<Locker>(lockedPath); }, 6,
       "in use by another program"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto path = dir / "prefs.sqlite";
    SavedStore(path);
    if (c.prepare) c.prepare(dir, path);
    const std::string bytes = Bytes(path);
    const Seen seen = Seen::Parse(InChild(c.asNobody, [&] {
      const std::string report = Seen::Report(path, c.afterOpen);
      locker.reset();
      return report;
    }));
    EXPECT_EQ(seen.before, std::to_string(c.readBack)) << c.what << ": " << seen.first;
    EXPECT_EQ(seen.after, "2") << c.what << ": the run's last write is what it reads";
    EXPECT_EQ(seen.moved, "") << c.what;
    EXPECT_FALSE(seen.notSaving.empty()) << c.what;
    EXPECT_EQ(seen.notices, "1") << c.what << ": the player is told once";
    EXPECT_EQ(seen.lines, "1") << c.what << ": one line, not one a write: " << seen.first;
    EXPECT_NE(seen.first.find(c.logPart), std::string::npos) << c.what << ": " << seen.first;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_TRUE(Bytes(path) == bytes) << c.what << ": the file is left as it was";
  }
}

// Busy is not damaged: a store another program holds locked at the start is waited for a little,
// then left alone (its journal too), and the run plays on from memory.
TEST(PreferenceStore, StoreLockedByAnotherProgramIsLeftAlone) {
  TempDir dir;
  const auto path = dir / "prefs.sqlite";
  SavedStore(path);
  {
    Locker locker(path);
    ASSERT_TRUE(locker.Locked());
    const std::string journal = Bytes(path.string() + "-journal");
    ASSERT_FALSE(journal.empty()) << "the other program's write has a journal";
    const Seen seen = Seen::Parse(Seen::Report(path));
    EXPECT_EQ(seen.moved, "");
    EXPECT_EQ(seen.after, "2");
    EXPECT_EQ(seen.notices, "1");
    EXPECT_EQ(seen.lines, "1") << seen.first;
    EXPECT_NE(seen.first.find("in use by another program"), std::string::npos) << seen.first;
    EXPECT_TRUE(Bytes(path.string() + "-journal") == journal) << "the journal is where it was";
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().string().find(".damaged"), std::string::npos) << entry.path();
  }
  // Let go, the store is as it was before the locked run.
  MemoryLog log;
  SqlitePreferenceStore store(path, log);
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  EXPECT_EQ(store.GetInt("TotalUnlockedLevels"), 6);
  EXPECT_EQ(store.GetInt("Ghost"), 0);
  EXPECT_FALSE(store.HasKey("Locker"));
  EXPECT_TRUE(store.NotSaving().empty());
}

// Two games on one store: each sees what the other committed before it answers a read, so a
// credit paid by one and then by the other is counted twice, whichever order they read in.
TEST(PreferenceStore, TwoGamesOnOneStoreBothCount) {
  TempDir dir;
  const auto path = dir / "prefs.sqlite";
  MemoryLog logA, logB;
  SqlitePreferenceStore a(path, logA), b(path, logB);
  const auto credit = [](PreferenceStore& store, int cash) {
    store.SetInt("PlayerCash", store.GetInt("PlayerCash") + cash);
  };
  credit(a, 100);
  credit(b, 100);
  credit(a, 5);
  EXPECT_EQ(a.GetInt("PlayerCash"), 205);
  EXPECT_EQ(b.GetInt("PlayerCash"), 205);
  // A key the other game made, and one it cleared.
  b.SetInt("Ghost", 1);
  EXPECT_TRUE(a.HasKey("Ghost"));
  a.DeleteAll();
  EXPECT_FALSE(b.HasKey("Ghost"));
  EXPECT_EQ(b.GetInt("PlayerCash", -1), -1);
  MemoryLog log;
  b.SetInt("PlayerCash", 7);
  EXPECT_EQ(SqlitePreferenceStore(path, log).GetInt("PlayerCash"), 7);
  EXPECT_TRUE(logA.Lines().empty() && logB.Lines().empty() && log.Lines().empty());
}

std::string Sql(const std::filesystem::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK)
    sqlite3_exec(
        db, sql.c_str(),
        [](void* to, int n, char** values, char**) {
          for (int i = 0; i < n; ++i)
            *static_cast<std::string*>(to) += std::string(values[i] ? values[i] : "NULL") + ";";
          return 0;
        },
        &out, nullptr);
  sqlite3_close(db);
  return out;
}

bool Mentions(const MemoryLog& log, const std::string& part) {
  for (const std::string& line : log.Lines())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Values the game never writes (a text, a number beyond 32 bits, a fraction, a blob) are named
// in the log, read as absent, and stay in the file through the game's writes and its clearing.
TEST(PreferenceStore, ValuesThatAreNotThirtyTwoBitNumbersAreNamedAndLeft) {
  TempDir dir;
  const auto path = dir / "prefs.sqlite";
  SavedStore(path);
  Sql(path,
      "INSERT INTO preferences VALUES ('PlayerCash', 'lots'), ('Big', 4294967296), "
      "('Half', 0.5), ('Blob', x'01')");
  const std::string odd =
      "SELECT key, value FROM preferences WHERE key != 'TotalUnlockedLevels' "
      "AND key != 'Ghost' ORDER BY key";
  const std::string before = Sql(path, odd);
  MemoryLog log;
  {
    SqlitePreferenceStore store(path, log);
    EXPECT_EQ(store.GetInt("TotalUnlockedLevels"), 6);
    for (const char* key : {"PlayerCash", "Big", "Half", "Blob"}) {
      EXPECT_FALSE(store.HasKey(key)) << key;
      EXPECT_TRUE(Mentions(log, std::string("\"") + key + "\" holds")) << key;
    }
    EXPECT_TRUE(Mentions(log, "\"Big\" holds the number 4294967296, beyond 32 bits"));
    EXPECT_TRUE(Mentions(log, "\"PlayerCash\" holds a value of type text"));
    EXPECT_EQ(log.Lines().size(), 4u);
    store.SetInt("PlayerCash", 50);  // the run keeps it; the file keeps its own
    EXPECT_EQ(store.GetInt("PlayerCash"), 50);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("TotalUnlockedLevels"));
    EXPECT_TRUE(store.NotSaving().empty());
  }
  EXPECT_EQ(Sql(path, odd), before);
  EXPECT_EQ(log.Lines().size(), 4u) << log.Lines().back();
}

// Another program's database given as the store is refused: not moved, not changed (no table
// added), and the run plays on from memory with one line that says why.
TEST(PreferenceStore, AnotherProgramsDatabaseIsRefusedAndLeftAsItIs) {
  const char* foreign[] = {
      "CREATE TABLE contacts (name TEXT, phone TEXT); INSERT INTO contacts VALUES ('a', '1');",
      "CREATE TABLE preferences (name TEXT, colour TEXT);",
  };
  for (const char* sql : foreign) {
    TempDir dir;
    const auto path = dir / "other.sqlite";
    Sql(path, sql);
    const std::string bytes = Bytes(path);
    MemoryLog log;
    {
      SqlitePreferenceStore store(path, log);
      store.SetInt("Ghost", 1);
      EXPECT_EQ(store.GetInt("Ghost"), 1) << sql;
      EXPECT_TRUE(store.MovedAside().empty()) << sql;
      EXPECT_FALSE(store.NotSaving().empty()) << sql;
    }
    ASSERT_EQ(log.Lines().size(), 1u) << sql;
    EXPECT_NE(log.Lines()[0].find("another program's database"), std::string::npos)
        << log.Lines()[0];
    EXPECT_TRUE(Bytes(path) == bytes) << sql << ": the file is left as it was";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << sql << ": nothing moved aside or added";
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

// The runtime's store puts up the application's notice for the player when it stops saving,
// whether at the start or in the middle of a run; a store in memory by choice says nothing.
TEST(PreferenceStore, RuntimeTellsThePlayerWhenProgressIsNotSaved) {
  TempDir dir;
  { std::ofstream(dir / "file") << "x"; }
  const auto odd = dir / "odd.sqlite";
  ASSERT_TRUE(MakeStoreOfBlobs(odd));
  struct Case {
    const char* what;
    std::filesystem::path store;
    bool atStart;  // the notice stands before the first write
    bool notice;   // and after it
  };
  const Case cases[] = {
      {"a store in memory", "", false, false},
      {"a healthy file", dir / "prefs.sqlite", false, false},
      {"a folder that cannot be made", dir / "file" / "prefs.sqlite", true, true},
      {"a table that refuses the write", odd, false, true},
  };
  for (const Case& c : cases) {
    RuntimeConfig config;
    config.storePath = c.store;
    Runtime runtime(config, InstallStore);
    EXPECT_EQ(runtime.App().Notice().empty(), !c.atStart) << c.what;
    runtime.Engine().preferences->SetInt("Ghost", 1);
    EXPECT_EQ(runtime.Engine().preferences->GetInt("Ghost"), 1) << c.what;
    EXPECT_EQ(runtime.App().Notice(), c.notice ? "Progress is not being saved" : "") << c.what;
  }
}

}  // namespace
}  // namespace lh::test
