// Scripts for headless runs: what a line may say, and how a bad one is refused.

#include "app/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "engine/core/runtime.h"

namespace lh::test {
namespace {

TEST(Script, ParsesEveryCommand) {
  std::string why;
  const auto script = app::ParseScript(
      "# a comment\n"
      "wait 4.5\n"
      "frames 120   # trailing comment\n"
      "press PlayButton\n"
      "expect-pref TotalUnlockedLevels -2147483648\n"
      "expect-active Loading Panel false\n"
      "expect-near Enemy Player 2.5\n"
      "expect-text ProgressText Progress : 27%\n"
      "quit\n",
      "s.txt", why);
  // Stops the test here on a failed parse, since the lines below dereference the result.
  ASSERT_TRUE(script) << why;
  const std::vector<std::string> names = {"wait",        "frames",        "press",
                                          "expect-pref", "expect-active", "expect-near",
                                          "expect-text", "quit"};
  ASSERT_EQ(script->commands.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(script->commands[i].command->name, names[i]);
  // The trailing comment and the spaces before it are no part of the number. The line is 3, not 2,
  // because the comment line at the top counts too.
  EXPECT_EQ(script->commands[1].number, 120);
  EXPECT_EQ(script->commands[1].line, 3);
  // The lowest 32-bit value must be accepted; the refusals below include 2147483648, one past the
  // highest.
  EXPECT_EQ(script->commands[3].number, -2147483648.0);
  // An object's name may hold spaces: the last word is the state, and what stands before it is the
  // name.
  EXPECT_EQ(script->commands[4].name, "Loading Panel");
  // Here the first word is the object and the rest of the line, with its inner spaces and colon,
  // is the text.
  EXPECT_EQ(script->commands[6].text, "Progress : 27%");
}

// Numbers a command cannot carry out are refused at the line, before anything runs.
TEST(Script, BadLinesAreRefusedWithTheirLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"frames 1e300", "s.txt:1: frames wants a whole number from 0 to 1000000000000"},
      {"frames 1.5", "s.txt:1: frames wants a whole number"},
      {"frames -1", "s.txt:1: frames wants a whole number"},
      {"wait 1e300", "s.txt:1: wait wants a number of seconds from 0 to 1000000000"},
      {"wait nan", "s.txt:1: wait wants a number of seconds"},
      {"expect-pref Ghost 1e300", "s.txt:1: expect-pref wants a whole number of 32 bits"},
      {"expect-pref Ghost 2147483648", "s.txt:1: expect-pref wants a whole number of 32 bits"},
      {"expect-pref Ghost 0.5", "s.txt:1: expect-pref wants a whole number of 32 bits"},
      {"expect-pref Ghost", "s.txt:1: expect-pref wants a key and a value"},
      {"\n\npress", "s.txt:3: press needs an object name"},
      {"dance", "s.txt:1: unknown command \"dance\""},
  };
  for (const auto& [text, message] : cases) {
    std::string why;
    EXPECT_FALSE(app::ParseScript(text, "s.txt", why)) << text;
    // Searching backwards from position 0 can match only at the start, so a case may leave off the
    // end of a long message.
    EXPECT_EQ(why.rfind(message, 0), 0u) << text << " -> " << why;
  }
}

// A file that cannot be opened gives an empty string rather than an error; the caller's comparison
// then fails.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The rows of the first table under a header row that begins "| Command |", as written.
std::vector<std::string> CommandTable(const std::string& markdown) {
  std::vector<std::string> rows;
  std::istringstream in(markdown);
  bool inTable = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| Command |", 0) == 0) {
      // The header only switches collecting on and is not stored itself.
      inTable = true;
    } else if (inTable && line.rfind("|---", 0) != 0) {
      // The rule row under the header has been skipped by the test above; the first line that does
      // not begin with a bar ends the table, so later tables are not read.
      if (line.rfind("|", 0) != 0) break;
      rows.push_back(line);
    }
  }
  return rows;
}

// A command's row as docs/scripts.md writes it.
std::string DocsRow(const app::RunnerCommand& c) {
  std::string usage(c.name);
  if (!c.arguments.empty()) usage += " " + std::string(c.arguments);
  std::string escaped;
  // A bare bar would end the table cell, so a usage such as "a|b" is written "a\|b".
  for (const char ch : usage) escaped += ch == '|' ? std::string("\\|") : std::string(1, ch);
  return "| `" + escaped + "` | " + std::string(c.does) + " |";
}

// The docs' table of commands is the runner's table, row for row, and the fuzzer starts from a
// line of every command, each of which parses.
TEST(ScriptDocs, TheTableIsTheRunnersTable) {
  const std::filesystem::path root = LOCKHOUSE_SOURCE_DIR;
  std::vector<std::string> code;
  std::string table;
  for (const app::RunnerCommand& c : app::RunnerCommands()) {
    // The rows are kept twice: as a list to compare, and as one text that a failure prints ready
    // to be put into the docs.
    code.push_back(DocsRow(c));
    table += code.back() + "\n";
  }
  EXPECT_EQ(CommandTable(ReadFile(root / "docs" / "scripts.md")), code)
      << "docs/scripts.md's table of commands, as the code has it:\n"
      << table;

  const std::string seeds = ReadFile(root / "tests/fuzz/corpus/script/every_command.txt");
  std::string why;
  const auto parsed = app::ParseScript(seeds, "every_command.txt", why);
  ASSERT_TRUE(parsed) << why;
  for (const app::RunnerCommand& c : app::RunnerCommands()) {
    bool seeded = false;
    // Compares addresses, not names: a parsed line points at the entry of the runner's own table,
    // so RunnerCommands must give the same table on each call.
    for (const app::ScriptCommand& line : parsed->commands) seeded |= line.command == &c;
    EXPECT_TRUE(seeded) << "the fuzzer's seed has no line of " << c.name;
  }
}

// Writes "tick N." into the log every frame.
class Ticker final : public System {
 public:
  explicit Ticker(Log& log) : log_(log) {}
  // The count rises first, so the first frame writes "tick 1.". The full stop keeps a search for
  // "tick 1." from matching "tick 10." or "tick 100.".
  void FrameStep() override { log_.Write("tick " + std::to_string(++n_) + "."); }

 private:
  Log& log_;
  int n_ = 0;
};

// What a runner finds in a log that keeps only its newest lines.
std::string RunWithShortLog(const std::string& text) {
  RuntimeConfig config;
  // Four lines are few enough for a hundred ticks to push the early ones out.
  config.logLines = 4;
  Runtime runtime(config, {});
  runtime.AddSystem<Ticker>(runtime.GetLog());
  runtime.GetLog().Write("tick 0.");  // before the script: not its own
  std::string why;
  const auto script = app::ParseScript(text, "s.txt", why);
  // A parse error comes back through the same string as a failed run, so a mistake in a test's
  // script shows in its comparison.
  if (!script) return why;
  std::FILE* err = std::tmpfile();
  const bool ok = app::ScriptRunner(runtime, err).Run(*script);
  std::string said;
  // The runner left the file position at the end of what it wrote, so reading has to start over
  // from the beginning.
  std::rewind(err);
  // The character is held as an int so that EOF stays distinct from a byte of value 255.
  for (int c; (c = std::fgetc(err)) != EOF;) said.push_back(static_cast<char>(c));
  std::fclose(err);
  return ok ? "ok" : said;
}

TEST(ScriptRunner, ExpectLogLooksAtTheScriptsLinesTheLogStillKeeps) {
  // "tick 0." was logged before the script began, so expect-no-log passes whether or not the log
  // still holds it.
  EXPECT_EQ(RunWithShortLog("frames 3\nexpect-log tick 1.\nexpect-no-log tick 0.\n"), "ok");
  // After 100 frames "tick 1." has dropped out of the log, and expect-no-log judges only the lines
  // still kept.
  EXPECT_EQ(RunWithShortLog("frames 100\nexpect-log tick 100.\nexpect-no-log tick 1.\n"), "ok");
  EXPECT_EQ(RunWithShortLog("frames 2\nexpect-log tick 0.\n"),
            "s.txt:2: expect-log: no log line contains \"tick 0.\"\n");
  // The same loss makes expect-log fail, and the message must then admit that older lines are
  // gone. Only its start is compared, up to where the number of lines kept would follow.
  const std::string gone = RunWithShortLog("frames 100\nexpect-log tick 1.\n");
  EXPECT_EQ(gone.rfind("s.txt:2: expect-log: no log line contains \"tick 1.\" in the newest ", 0),
            0u)
      << gone;
  EXPECT_NE(gone.find("older lines of the script are gone"), std::string::npos) << gone;
}

}  // namespace
}  // namespace lh::test
