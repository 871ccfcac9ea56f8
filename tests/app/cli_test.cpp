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
  // From the splash to the menu, whose level list sets itself up on a fresh store.
  const auto run = RunCli({"run", "--headless", "--seconds", "4.5", "--timestamps", "--store",
                           (dir / "prefs.sqlite").string()});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("] TotalUnlockedLevels: 1\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.front(), '[') << "time stamps on every line";
}

TEST(Cli, BadArgumentsSayWhatIsWrong) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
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

// Geometry the scene loader takes but no bake can span, in the build's bake and in a run: left
// out of the mesh with a line that names it, and the game runs on.
TEST(Cli, GeometryBeyondTheBakeIsLeftOutWithAMessage) {
  TempDir dir;
  std::ofstream(dir / "far.json") << R"({"scene": "Far", "objects": [
      {"name": "Floor", "components": [{"type": "BoxCollider", "size": [8, 0.2, 8]}]},
      {"name": "West", "position": [-3e38, 0, 0],
       "components": [{"type": "BoxCollider", "size": [4, 0.2, 4]}]},
      {"name": "Pit", "components": [{"type": "BoxCollider", "size": [2, 1e10, 2]}]}]})";
  const std::string message = "the collider on \"West\" reaches farther than 10000 m";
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
  EXPECT_EQ(RunCli({"house-map"}).code, 2);
  const auto drawn = RunCli({"house-map", (dir / "map.png").string()});
  ASSERT_EQ(drawn.code, 0) << drawn.err;
  desktop::Picture map;
  std::string why;
  ASSERT_TRUE(desktop::ReadPng(dir / "map.png", map, why)) << why;
  EXPECT_EQ(map.width, 2 * 828 + 60);
  const auto pixel = [&](int floor, float x, float z) {
    const int px = 20 + floor * (828 + 20) + static_cast<int>((x + 3) * 18);
    const int py = 20 + static_cast<int>((33 - z) * 18);
    const std::uint8_t* p = &map.rgba[(static_cast<std::size_t>(py) * map.width + px) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const auto green = [](std::array<int, 3> c) { return c[1] > c[0] + 40 && c[1] > c[2] + 40; };
  const auto red = [](std::array<int, 3> c) { return c[0] > c[1] + 80 && c[0] > c[2] + 80; };
  EXPECT_TRUE(green(pixel(0, 31, 20))) << "the stair hall's floor";
  EXPECT_TRUE(green(pixel(1, 10, 20))) << "the bedroom's floor";
  EXPECT_TRUE(red(pixel(0, 5, 0))) << "the main entrance, locked";
  EXPECT_TRUE(red(pixel(1, 38.5f, 18))) << "the upper big door, locked";
  EXPECT_FALSE(green(pixel(0, 27, 20))) << "the hall bench is not walked on";
  const auto wall = pixel(0, 0, 15);
  EXPECT_TRUE(wall[0] > 90 && std::abs(wall[0] - wall[2]) < 30) << "the west wall, grey";
}

}  // namespace
}  // namespace lh::test
