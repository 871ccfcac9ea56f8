// Navigation meshes baked ahead of time: written, used instead of a bake, and refused (with a
// log line and a bake instead) when they are damaged or of other geometry.

#include "engine/navigation/baked_navmesh.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/navigation/navigation_system.h"
#include "platform/physics.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

void Room(Scene& s, float width) {
  auto& o = s.CreateObject("Floor");
  auto& box = o.AddComponent<BoxCollider>();
  box.size = {width, 0.2f, 6};
  box.center = {0, -0.1f, 0};
}

using Source = NavigationSystem::MeshSource;

// Starts a fresh runtime on the room with `folder` for baked meshes; the mesh's source.
Source StartRoom(const std::filesystem::path& folder, float width, TestWorld& w) {
  NavigationSystem* nav = NavigationSystem::Of(w.engine());
  nav->SetBakedMeshFolder(folder);
  w.Start("Room", [width](Scene& s) { Room(s, width); });
  w.Frames(1);
  return nav->Source();
}

bool Logged(TestWorld& w, const std::string& part) {
  for (const std::string& line : w.log().Lines())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

std::vector<char> Bytes(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& f, const std::vector<char>& bytes) {
  std::ofstream(f, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(BakedNavMesh, WrittenThenUsedByTheNextStartInsteadOfABake) {
  TempDir dir;
  std::vector<Vec3> baked, loaded;
  {
    TestWorld w;
    EXPECT_EQ(StartRoom(dir.path(), 6, w), Source::kBaked);
    std::string why;
    ASSERT_TRUE(NavigationSystem::Of(w.engine())->WriteBakedMesh(why)) << why;
    ASSERT_TRUE(w.engine().navigation->FindPath({-2, 0, -2}, {2, 0, 2}, baked));
  }
  ASSERT_TRUE(std::filesystem::exists(dir / "Room.navmesh"));
  TestWorld w;
  EXPECT_EQ(StartRoom(dir.path(), 6, w), Source::kFile);
  ASSERT_TRUE(w.engine().navigation->FindPath({-2, 0, -2}, {2, 0, 2}, loaded));
  EXPECT_EQ(baked.size(), loaded.size());
  EXPECT_TRUE(w.log().Lines().empty());

  // A wider room is other geometry: its mesh is baked, and the file is not used for it.
  TestWorld wider;
  EXPECT_EQ(StartRoom(dir.path(), 10, wider), Source::kBaked);
  EXPECT_TRUE(Logged(wider, "is of other geometry than the scene's; baking the mesh anew"));
  Vec3 p{};
  EXPECT_TRUE(wider.engine().navigation->SamplePosition({4.2f, 0, 0}, 0.3f, p));
}

TEST(BakedNavMesh, DamagedFilesAreRefusedAndTheMeshIsBaked) {
  TempDir dir;
  {
    TestWorld w;
    StartRoom(dir.path(), 6, w);
    std::string why;
    ASSERT_TRUE(NavigationSystem::Of(w.engine())->WriteBakedMesh(why)) << why;
  }
  const std::vector<char> good = Bytes(dir / "Room.navmesh");
  ASSERT_GT(good.size(), 100u);
  struct Case {
    const char* what;
    std::vector<char> bytes;
    const char* logged;
  };
  std::vector<char> flipped = good;
  flipped[good.size() / 2] ^= 0x40;
  std::vector<char> version = good;
  version[8] = 9;
  const std::vector<Case> cases = {
      {"empty", {}, "is too short to be one (0 bytes)"},
      {"truncated", std::vector<char>(good.begin(), good.end() - 20), "says its mesh has"},
      {"a bit flipped", flipped, "its checksum does not match"},
      {"not one", std::vector<char>(good.size(), 'x'), "does not start as one"},
      {"another version", version, "has format version 9, not 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(dir / "Room.navmesh", c.bytes);
    TestWorld w;
    EXPECT_EQ(StartRoom(dir.path(), 6, w), Source::kBaked);
    EXPECT_TRUE(Logged(w, c.logged));
    EXPECT_TRUE(Logged(w, "; baking the mesh anew"));
  }
  // A directory where the file should be.
  std::filesystem::remove(dir / "Room.navmesh");
  std::filesystem::create_directory(dir / "Room.navmesh");
  TestWorld w;
  EXPECT_EQ(StartRoom(dir.path(), 6, w), Source::kBaked);
  EXPECT_TRUE(Logged(w, "is not a file"));
}

}  // namespace
}  // namespace lh::test
