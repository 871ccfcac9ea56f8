// The lockhouse command line.

#include "app/cli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/odd_store.h"
#include "tests/support/temp_dir.h"

namespace lh::test {
namespace {

struct Captured {
  int code;
  std::string out, err;
};

Captured RunCli(const std::vector<std::string>& args) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int code = app::Main(args, out, err);
  const auto read = [](std::FILE* f) {
    std::string s;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
    std::fclose(f);
    return s;
  };
  return {code, read(out), read(err)};
}

TEST(Cli, HelpVersionAndHeadlessRun) {
  TempDir dir;
  const auto help = RunCli({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("run --headless"), std::string::npos);
  EXPECT_EQ(RunCli({"--version"}).out, "lockhouse 0.1.0\n");
  const auto runHelp = RunCli({"run", "--headless", "--help"});
  EXPECT_EQ(runHelp.code, 0) << runHelp.err;
  EXPECT_EQ(runHelp.out, help.out);
  // From the splash to the menu, whose level list sets itself up on a fresh store.
  const auto run = RunCli({"run", "--headless", "--seconds", "4.5", "--timestamps", "--store",
                           (dir / "prefs.sqlite").string()});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("] TotalUnlockedLevels: 1\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.front(), '[') << "time stamps on every line";
}

TEST(Cli, BadArgumentsSayWhatIsWrong) {
  TempDir dir;
  const auto write = [&dir](const char* name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  };
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"run", "--headless", "--seconds", "2e17"},
       "--seconds wants a number of seconds from 0 to 1000000000, not \"2e17\""},
      {{"run", "--headless", "--script", dir.path().string()},
       "cannot read the script \"" + dir.path().string() + "\": it is a folder, not a file"},
      {{"run", "--headless", "--script", "/dev/zero"},
       "cannot read the script \"/dev/zero\": it is larger than 1048576 bytes"},
      {{"run", "--headless", "--script", write("huge.txt", "frames 1e300\n")},
       "huge.txt:1: frames wants a whole number from 0 to 1000000000000, not \"1e300\""},
      {{"run", "--headless", "--ads", dir.path().string()}, "it is a folder, not a file"},
      {{"run", "--headless", "--ads", write("over.json", R"({"admob": {"loadSeconds": 1e400}})")},
       "over.json:1:31: broken JSON: number overflow parsing '1e400'"},
      {{"run", "--headless", "--ads",
        write("twice.json", R"({"vantor": {"showSeconds": 1, "showSeconds": 2}})")},
       "twice.json: broken JSON: the key \"showSeconds\" appears twice in the object at /vantor"},
      {{"run", "--headless", "--seconds", "abc"}, "--seconds wants a number"},
      {{"run", "--headless", "--seconds", "-1"}, "--seconds wants a number"},
      {{"run", "--headless", "--seconds"}, "--seconds needs a value"},
      {{"run", "--headless", "--seed", "1.5"}, "--seed wants a whole number"},
      {{"run", "--headless", "--frobnicate"}, "unknown option \"--frobnicate\""},
      {{"run", "--headless", "--screenshot", "a.png"}, "screenshots need the window"},
      {{"run", "--headless", "--at", "2"}, "--at wants seconds >= 0 after a --screenshot"},
      {{"run", "--size", "1280"}, "--size wants WIDTHxHEIGHT"},
      {{"run", "--size", "10x10"}, "--size wants WIDTHxHEIGHT"},
      {{"run", "--size", "1280x720x3"}, "--size wants WIDTHxHEIGHT"},
      {{"dance"}, "unknown command \"dance\""},
      {{"run", "--headless", "--scene", "Attic"}, "there is no scene \"Attic\""},
      {{"run", "--headless", "--fps", "0"}, "--fps wants a number from 1 to 1000"},
      {{"run", "--headless", "--script", "/nonexistent/script.txt"}, "cannot read the script"},
      {{"run", "--headless", "--scene", "Attic"}, "there is no scene \"Attic\""},
      {{"run", "--headless", "--fps", "0"}, "--fps wants a number from 1 to 1000"},
      {{"run", "--headless", "--script", "/nonexistent/script.txt"}, "cannot read the script"},
      {{"run", "--headless", "--ads", "/nonexistent/ads.json"}, "cannot read the ad settings"},
      {{"run", "--headless", "--autoplay", "--draw-every", "0"}, "--draw-every wants a number"},
      {{"run", "--headless", "--autoplay", "--draw-every", "2"}, "--draw-every goes with"},
  };
  for (const auto& [args, message] : cases) {
    const auto r = RunCli(args);
    EXPECT_EQ(r.code, 2) << message;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

// Every scene of the content folder is built at start: one that does not build stops the start
// with the file, the object and the field, before any scene plays.
TEST(Cli, SceneThatDoesNotBuildStopsTheStart) {
  const std::filesystem::path content = LOCKHOUSE_SOURCE_DIR "/content";
  struct Case {
    const char* file;
    std::string from, to;  // a change to the real file
    std::string message;
  };
  const std::vector<Case> cases = {
      {"main_menu.json", R"("type": "LevelSelection")", R"("type": "LevelSelectoin")",
       "main_menu.json: Menu: components[2]: unknown component type \"LevelSelectoin\" (did you "
       "mean \"LevelSelection\"?)"},
      {"gameplay.json", R"("totalTask": 11)", R"("totalTask": 0)",
       "gameplay.json: GameManager: GameManager.totalTask: a level has at least one task, got 0"},
      {"gameplay.json", R"("file": "sounds/trap_Clip.wav")", R"("file": "/etc/passwd")",
       "a sound file is a path inside the content folder, got \"/etc/passwd\""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::copy(content, dir.path(), std::filesystem::copy_options::recursive);
    const auto file = dir / c.file;
    std::string text;
    {
      std::ifstream in(file);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.file << " no longer has " << c.from;
    text.replace(at, c.from.size(), c.to);
    std::ofstream(file) << text;
    const auto r = RunCli({"run", "--headless", "--content", dir.path().string(), "--store",
                           (dir / "prefs.sqlite").string(), "--seconds", "30"});
    EXPECT_EQ(r.code, 2) << c.message << "\n" << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(r.out, "") << "nothing played";
  }
}

// A player who chooses ghost mode on a store that refuses every write still plays in ghost mode:
// the store keeps the run's writes, and says once that progress is not being saved.
TEST(Cli, GhostModeHoldsOnAStoreThatRefusesWrites) {
  TempDir dir;
  const auto store = dir / "prefs.sqlite";
  ASSERT_TRUE(MakeStoreOfBlobs(store));
  std::ofstream(dir / "ghost.txt") << "wait 4.5\npress PlayButton\npress GhostModeButton\n"
                                      "expect-pref Ghost 1\npress LevelButton0\nwait 0.5\n"
                                      "expect-active Enemy false\nquit\n";
  const auto r = RunCli(
      {"run", "--headless", "--store", store.string(), "--script", (dir / "ghost.txt").string()});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string line = "\" could not be written (";
  const auto at = r.out.find(line);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(line, at + 1), std::string::npos) << "said once: " << r.out;
}

}  // namespace
}  // namespace lh::test
