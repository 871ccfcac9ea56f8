// The lockhouse command line.

#include "app/cli.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/desktop/png_file.h"
#include "engine/replay/replay_file.h"
#include "tests/support/odd_store.h"
#include "tests/support/temp_dir.h"

namespace lh::test {
namespace {

// Calls the program's entry point in-process with a list of arguments and checks the exit code,
// the standard output and the error text it leaves. The tests share one runner, which gives each
// call its own pair of temporary streams and hands back what was written to them. Files a test
// needs, such as stores, scripts, scenes and replays, are first written into a temporary folder,
// and their paths are then passed as arguments. Three exit codes are told apart: 0 for success, 2
// for input that is refused, and 1 for a replay that plays but ends differently from its
// recording.
struct Captured {
  int code;
  std::string out, err;
};

// Main writes to the two streams it is given, so nothing has to be redirected for the whole
// process. The streams are read only after Main returns, from their start, since writing left
// their position at the end.
Captured RunCli(const std::vector<std::string>& args) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int code = app::Main(args, out, err);
  const auto read = [](std::FILE* f) {
    std::string s;
    std::rewind(f);
    // The character is held in an int because EOF lies outside the range of a byte; in a char, a
    // byte 0xFF could be taken for the end of the stream.
    for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
    std::fclose(f);
    return s;
  };
  // The reader closes the stream it has read, which also deletes the temporary file, so each
  // stream can be read just once.
  return {code, read(out), read(err)};
}

TEST(Cli, HelpVersionAndHeadlessRun) {
  TempDir dir;
  const auto help = RunCli({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("run --headless"), std::string::npos);
  EXPECT_EQ(RunCli({"--version"}).out, "lockhouse 0.1.0\n");
  // Asking for help after a command wins over running it: the exit code is 0 and the text is the
  // same as that of a bare --help.
  const auto runHelp = RunCli({"run", "--headless", "--help"});
  EXPECT_EQ(runHelp.code, 0) << runHelp.err;
  EXPECT_EQ(runHelp.out, help.out);
  // From the splash to the menu, whose level list sets itself up on a fresh store.
  const auto run = RunCli({"run", "--headless", "--seconds", "4.5", "--timestamps", "--store",
                           (dir / "prefs.sqlite").string()});
  EXPECT_EQ(run.code, 0) << run.err;
  // The "] " is the end of the time stamp before the message, and the line break after the 1 keeps
  // a value such as 10 from matching.
  EXPECT_NE(run.out.find("] TotalUnlockedLevels: 1\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.front(), '[') << "time stamps on every line";
}

TEST(Cli, BadArgumentsSayWhatIsWrong) {
  TempDir dir;
  // Writes a file into the temporary folder and returns its full path, so a case can create its
  // input in the middle of its argument list. The stream is a temporary that closes at the end of
  // its statement, so the text is on disk before the path is returned.
  const auto write = [&dir](const char* name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  };
  // Each case pairs the arguments with a piece of the error text they must produce. The files are
  // written while this table is built, before the first run. Positions in the messages count from
  // 1: in over.json the number 1e400 fills columns 27 to 31, and the message gives 1:31, its last
  // character.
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
      {{"run", "--headless", "--at", "2"}, "--at wants seconds from 0 to 1000000000 after a"},
      {{"run", "--headless", "--screenshot", "a.png", "--at", "1e300"},
       "--at wants seconds from 0 to 1000000000 after a --screenshot, not \"1e300\""},
      {{"run", "--headless", "--store", ""}, "--store wants a file name, not an empty text"},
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
      {{"run", "--headless", "--autoplay", "--still-after-revive", "-1"},
       "--still-after-revive wants a number of seconds"},
      {{"run", "--headless", "--autoplay", "--still-after-revive", "nan"},
       "--still-after-revive wants a number of seconds"},
      {{"run", "--headless", "--still-after-revive", "30"}, "--still-after-revive goes with"},
  };
  for (const auto& [args, message] : cases) {
    const auto r = RunCli(args);
    EXPECT_EQ(r.code, 2) << message;
    // A search rather than an equality, because the message may stand inside a longer line; the
    // huge.txt case, for instance, leaves out the folder in front of the file name.
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

// Geometry the scene loader takes but no bake can span, in the build's bake and in a run: left
// out of the mesh with a line that names it, and the game runs on.
TEST(Cli, GeometryBeyondTheBakeIsLeftOutWithAMessage) {
  TempDir dir;
  // Floor is ordinary geometry, so there is something left to bake. West sits at x = -3e38, which
  // a float can still hold (its limit is about 3.4e38), and Pit is 1e10 tall, so it reaches 5e9 m
  // up and down from its middle, far past the 10000 m limit.
  std::ofstream(dir / "far.json") << R"({"scene": "Far", "objects": [
      {"name": "Floor", "components": [{"type": "BoxCollider", "size": [8, 0.2, 8]}]},
      {"name": "West", "position": [-3e38, 0, 0],
       "components": [{"type": "BoxCollider", "size": [4, 0.2, 4]}]},
      {"name": "Pit", "components": [{"type": "BoxCollider", "size": [2, 1e10, 2]}]}]})";
  const std::string message = "the collider on \"West\" reaches farther than 10000 m";
  // The bake reports on the error stream with the scene's name in front, yet still exits with 0
  // and writes its mesh under the content folder. The run further down reports the same message on
  // standard output instead.
  const auto bake = RunCli({"bake-navmesh", "--content", dir.path().string()});
  EXPECT_EQ(bake.code, 0) << bake.err;
  EXPECT_NE(bake.err.find("Far: " + message), std::string::npos) << bake.err;
  EXPECT_NE(bake.err.find("the collider on \"Pit\""), std::string::npos) << bake.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "navmesh" / "Far.navmesh"));
  const auto run = RunCli({"run", "--headless", "--content", dir.path().string(), "--scene", "Far",
                           "--seconds", "0.1", "--store", (dir / "prefs.sqlite").string()});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find(message), std::string::npos) << run.out;
}

// The map of the house: both floors side by side, 18 pixels a metre, north up, the ground floor
// on the left.
TEST(Cli, HouseMapDrawsTheMeshGatesAndWalls) {
  TempDir dir;
  // Without a file name to draw to, the command is refused.
  EXPECT_EQ(RunCli({"house-map"}).code, 2);
  const auto drawn = RunCli({"house-map", (dir / "map.png").string()});
  ASSERT_EQ(drawn.code, 0) << drawn.err;
  desktop::Picture map;
  std::string why;
  ASSERT_TRUE(desktop::ReadPng(dir / "map.png", map, why)) << why;
  // Two floors of 828 pixels (46 m at 18 pixels a metre) and three margins of 20: left, between
  // and right, 1716 in all.
  EXPECT_EQ(map.width, 2 * 828 + 60);
  // Turns a place in the house into the colour drawn there. The left edge is x = -3 and the top
  // edge is z = 33, with rows running down as z falls. For floor 0, x 31, z 20: px = 20 + 34 * 18
  // = 632 and py = 20 + 13 * 18 = 254. Floor 1 adds 848 to px. Nothing checks the range, so places
  // must lie on the map.
  const auto pixel = [&](int floor, float x, float z) {
    const int px = 20 + floor * (828 + 20) + static_cast<int>((x + 3) * 18);
    const int py = 20 + static_cast<int>((33 - z) * 18);
    const std::uint8_t* p = &map.rgba[(static_cast<std::size_t>(py) * map.width + px) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // A colour counts only when its channel leads both others by a clear margin, so a grey, whose
  // channels are close together, is neither green nor red.
  const auto green = [](std::array<int, 3> c) { return c[1] > c[0] + 40 && c[1] > c[2] + 40; };
  const auto red = [](std::array<int, 3> c) { return c[0] > c[1] + 80 && c[0] > c[2] + 80; };
  EXPECT_TRUE(green(pixel(0, 31, 20))) << "the stair hall's floor";
  EXPECT_TRUE(green(pixel(1, 10, 20))) << "the bedroom's floor";
  EXPECT_TRUE(red(pixel(0, 5, 0))) << "the main entrance, locked";
  EXPECT_TRUE(red(pixel(1, 38.5f, 18))) << "the upper big door, locked";
  EXPECT_FALSE(green(pixel(0, 27, 20))) << "the hall bench is not walked on";
  const auto wall = pixel(0, 0, 15);
  // Grey is judged by red and blue lying within 30 of each other, and the floor of 90 rules out a
  // dark pixel.
  EXPECT_TRUE(wall[0] > 90 && std::abs(wall[0] - wall[2]) < 30) << "the west wall, grey";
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
       "main_menu.json: Menu: components[3]: unknown component type \"LevelSelectoin\" (did you "
       "mean \"LevelSelection\"?)"},
      {"gameplay.json", R"("totalTask": 11)", R"("totalTask": 0)",
       "gameplay.json: GameManager: GameManager.totalTask: a level has at least one task, got 0"},
      {"gameplay.json", R"("file": "sounds/trap_Clip.wav")", R"("file": "/etc/passwd")",
       "a sound file is a path inside the content folder, got \"/etc/passwd\""},
  };
  // Each case starts from a fresh copy of the real content, so it holds exactly one change and the
  // source folder stays untouched.
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::copy(content, dir.path(), std::filesystem::copy_options::recursive);
    const auto file = dir / c.file;
    std::string text;
    {
      // The inner block closes the reading stream before the same file is opened again for
      // writing.
      std::ifstream in(file);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto at = text.find(c.from);
    // Stops here if the content has been edited so that the text to change is gone; otherwise the
    // run would use unchanged content and fail for a misleading reason. Only the first match is
    // replaced.
    ASSERT_NE(at, std::string::npos) << c.file << " no longer has " << c.from;
    text.replace(at, c.from.size(), c.to);
    std::ofstream(file) << text;
    const auto r = RunCli({"run", "--headless", "--content", dir.path().string(), "--store",
                           (dir / "prefs.sqlite").string(), "--seconds", "30"});
    EXPECT_EQ(r.code, 2) << c.message << "\n" << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The first line break must also be the last character, which means exactly one line. This
    // relies on the check above to show that there is text at all.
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
  // The first wait carries the game past the splash to the menu, where the buttons can be pressed.
  // The preference is read back right after the choice, and the enemy is looked up only once the
  // level has had half a second to start.
  std::ofstream(dir / "ghost.txt") << "wait 4.5\npress PlayButton\npress GhostModeButton\n"
                                      "expect-pref Ghost 1\npress LevelButton0\nwait 0.5\n"
                                      "expect-active Enemy false\nquit\n";
  const auto r = RunCli(
      {"run", "--headless", "--store", store.string(), "--script", (dir / "ghost.txt").string()});
  EXPECT_EQ(r.code, 0) << r.err;
  // Starts at the quote that closes the store's path and ends where the reason begins, so neither
  // the path nor the wording of the reason matters.
  const std::string line = "\" could not be written (";
  const auto at = r.out.find(line);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(line, at + 1), std::string::npos) << "said once: " << r.out;
}

// A run recorded headless plays again to its end, or as far as asked; a replay file that is not
// one, that is cut inside its header, forged, of another format, version or content, is refused
// with where and why (exit 2), and --force plays one of other content anyway.
TEST(Cli, ReplaysPlayToTheirRecordedEndAndBadOnesAreRefused) {
  TempDir dir;
  const std::string good = (dir / "good.replay").string();
  const auto rec = RunCli({"run", "--headless", "--seconds", "6", "--store",
                           (dir / "store.sqlite").string(), "--record", good});
  // Everything below replays or takes apart this one recording, so the test cannot go on without
  // it.
  ASSERT_EQ(rec.code, 0) << rec.err;
  const auto again = RunCli({"replay", good});
  EXPECT_EQ(again.code, 0) << again.err;
  // Six seconds at 60 steps a second make 360 steps; by the same rate the partial replay below
  // stops at 2.5 * 60 = 150.
  EXPECT_NE(again.out.find("Replay: the same end as recorded (360 steps, 6.00 s)"),
            std::string::npos)
      << again.out;
  // The same game's log: the splash's and the menu's lines, as the run logged them.
  EXPECT_EQ(again.out.substr(0, again.out.find("Run: ")), rec.out.substr(0, rec.out.find("Run: ")));
  const auto part = RunCli({"replay", good, "--until", "2.5"});
  EXPECT_EQ(part.code, 0) << part.err;
  EXPECT_NE(part.out.find("Replay: stopped at 2.50 s after 150 of 360 steps"), std::string::npos)
      << part.out;

  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  Replay read;
  std::string why;
  ASSERT_TRUE(ParseReplay(bytes, good, read, why)) << why;
  // Offset of the first step: 14 fixed bytes, then the header as JSON text. This holds only while
  // dump() gives text as long as that in the file. The forged files below cut the recording at
  // this point.
  const std::size_t body = 14 + read.header.dump().size();
  // Binary mode keeps the bytes as given, with no translation of line ends, which would shift the
  // offsets the cases depend on.
  const auto file = [&dir](const char* name, const std::string& content) {
    std::ofstream(dir / name, std::ios::binary) << content;
    return (dir / name).string();
  };
  // The replay with its header changed.
  const auto forged = [&](const char* name, const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json h = read.header;
    change(h);
    return file(name, EncodeReplayHead(h) + bytes.substr(body));
  };
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // The byte strings give their length because they contain zeros, at which a plain literal would
  // end. In v2.replay bytes 8 and 9 hold the format, low byte first, so 02 00 reads as 2. In
  // tag.replay two zero bytes pass as two steps, so 0x66 stands at offset body + 2 and opens step
  // 3. cut.replay keeps 40 bytes: the 14 fixed ones and 26 of the JSON.
  const std::vector<Case> cases = {
      {{"replay"}, "which replay?"},
      {{"replay", (dir / "none.replay").string()}, "cannot read the replay"},
      {{"replay", dir.path().string()}, "it is a folder, not a file"},
      {{"replay", file("text.replay", "move 0 1\n")}, "not a replay of this game"},
      {{"replay", file("cut.replay", bytes.substr(0, 40))},
       "the replay ends inside its header (cut off before any step)"},
      {{"replay",
        file("v2.replay", bytes.substr(0, 8) + std::string("\x02\x00", 2) + bytes.substr(10))},
       "a replay of format 2; this game reads format 1"},
      {{"replay", file("tag.replay", bytes.substr(0, body) + std::string("\x00\x00\x66", 3))},
       "byte " + std::to_string(body + 2) + " (step 3): no record is tagged 0x66"},
      {{"replay", forged("seed.replay", [](nlohmann::json& h) { h["seed"] = -1; })},
       "the header's \"seed\" is not a whole number >= 0"},
      {{"replay", forged("size.replay", [](nlohmann::json& h) { h["width"] = 100000; })},
       "the header's \"width\" is not from 64 to 8192"},
      {{"replay", forged("store.replay", [](nlohmann::json& h) { h["store"]["a"] = "b"; })},
       "the header's \"store\" is not an object of whole numbers"},
      {{"replay", forged("nofps.replay", [](nlohmann::json& h) { h.erase("fps"); })},
       "the header's \"fps\" is missing"},
      {{"replay", forged("scene.replay", [](nlohmann::json& h) { h["scene"] = "Attic"; })},
       "starts in the scene \"Attic\", which is not there"},
      {{"replay", forged("old.replay", [](nlohmann::json& h) { h["game"] = "0.0.9"; })},
       "was recorded by lockhouse 0.0.9 and this is 0.1.0"},
      {{"replay", forged("other.replay", [](nlohmann::json& h) { h["content"] = "0123"; })},
       "was recorded with other content (key 0123;"},
      {{"replay", good, "--speed", "fast"}, "--speed wants times real time"},
      {{"replay", good, "--until", "-1"}, "--until wants seconds >= 0"},
      {{"replay", good, "--screenshot", "a.png", "--at", "1"}, "screenshots need the window"},
      {{"replay", good, good}, "one replay at a time"},
      {{"run", "--headless", "--monkey", "10", "--record", good}, "--record goes with"},
  };
  for (const Case& c : cases) {
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.code, 2) << c.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << "\n" << r.err;
  }
  // Uses the file written while the table above was built. Only its content key was changed, so
  // once the refusal is overridden the steps still lead to the recorded end.
  const auto forced = RunCli({"replay", (dir / "other.replay").string(), "--force"});
  EXPECT_EQ(forced.code, 0) << forced.err;
  EXPECT_NE(forced.out.find("Replay: the same end as recorded"), std::string::npos);
  // A replay whose end says otherwise: another game, exit 1, and what differs.
  nlohmann::json end = *read.end;
  // The recorded run lasted six seconds and never left the menu stage of the game, so a summary of
  // a won level cannot match what the replay arrives at.
  end["summary"] = "Run: tasks 11 of 11, catches 0, revives 0, won, game time 6.0 s";
  // Drops the end record by encoding it again and cutting that many bytes off the tail. This needs
  // the end to be the last thing in the file and its encoding to come out at the same length each
  // time.
  const std::string endless =
      bytes.substr(0, bytes.size() - TapeEncoder::EncodeEnd(*read.end).size());
  // The file itself is well formed, so it is played rather than refused, and the mismatch is
  // reported on standard output with exit code 1 instead of 2.
  const auto lied = RunCli({"replay", file("lied.replay", endless + TapeEncoder::EncodeEnd(end))});
  EXPECT_EQ(lied.code, 1) << lied.err;
  EXPECT_NE(lied.out.find("Replay: another end than recorded:\n  summary: recorded \"Run: tasks "
                          "11 of 11"),
            std::string::npos)
      << lied.out;
}

}  // namespace
}  // namespace lh::test
