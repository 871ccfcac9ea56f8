// Navigation meshes baked ahead of time: written, used instead of a bake, and refused (with a
// log line and a bake instead) when they are damaged or of other geometry.

#include "engine/navigation/baked_navmesh.h"

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/navigation/navigation_system.h"
#include "platform/physics.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

// Each test starts a world on a one-box room, with a temporary folder for baked meshes, and asks
// the navigation system whether its mesh came from a bake or from the file. The usual path is to
// start a world, have it write its mesh, let that world end, then start another on the same
// folder. Between the two, the tests change the room's width, the file's raw bytes or the tile
// inside it. The scene name gives the file name, so worlds sharing a folder look at the same
// Room.navmesh. A refusal is judged by both the mesh's source and the text of the log.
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
  // The folder is set before the scene starts, so that it is known by the time the scene's mesh is
  // needed.
  nav->SetBakedMeshFolder(folder);
  w.Start("Room", [width](Scene& s) { Room(s, width); });
  w.Frames(1);
  return nav->Source();
}

// Matches a part of a line, so a test can pin the reason without the file's path, which changes
// with the temporary folder.
bool Logged(TestWorld& w, const std::string& part) {
  for (const std::string& line : w.log().Lines())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

std::vector<char> Bytes(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  // The stream-buffer iterators read raw bytes and skip no whitespace. They do not convert to
  // char, so the braces pick the vector's range constructor and not its list of elements.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& f, const std::vector<char>& bytes) {
  // The stream is a temporary: it is flushed and closed at the end of this statement, before a
  // world reads the file. Truncating matters for the shorter cases, where old bytes would
  // otherwise remain at the end.
  std::ofstream(f, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(BakedNavMesh, WrittenThenUsedByTheNextStartInsteadOfABake) {
  TempDir dir;
  std::vector<Vec3> baked, loaded;
  {
    // The inner scope ends this world before the next one starts, so the file is what carries the
    // mesh over.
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
  // Loading a good file logs nothing; a line here would mean that it was refused.
  EXPECT_TRUE(w.log().Lines().empty());

  // A wider room is other geometry: its mesh is baked, and the file is not used for it.
  TestWorld wider;
  EXPECT_EQ(StartRoom(dir.path(), 10, wider), Source::kBaked);
  EXPECT_TRUE(Logged(wider, "is of other geometry than the scene's; baking the mesh anew"));
  Vec3 p{};
  // The wide floor reaches x = 5 and the narrow one x = 3. A point at 4.2 with a reach of 0.3 is
  // therefore found on the new bake and could not be found on the file's mesh.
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
  // Keeps the edits below inside the file: byte 8, the middle byte and the cut of 20 bytes at the
  // end.
  ASSERT_GT(good.size(), 100u);
  struct Case {
    const char* what;
    std::vector<char> bytes;
    const char* logged;
  };
  std::vector<char> flipped = good;
  // One bit changes and the length does not, so the size check passes and the checksum has to
  // catch it.
  flipped[good.size() / 2] ^= 0x40;
  std::vector<char> version = good;
  version[8] = 9;
  // The texts also pin which check answers: the truncated file is reported for its size, not for
  // its checksum.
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
    // A fresh world for each case starts with an empty log, so a message from an earlier case
    // cannot satisfy this one.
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

// A file whose checksum holds but whose tile was forged: every count, size and index is checked
// before Detour sees the tile, and the mesh is baked instead.
TEST(BakedNavMesh, ForgedTilesAreRefusedAndTheMeshIsBaked) {
  TempDir dir;
  {
    TestWorld w;
    StartRoom(dir.path(), 6, w);
    std::string why;
    ASSERT_TRUE(NavigationSystem::Of(w.engine())->WriteBakedMesh(why)) << why;
  }
  BakedNavMesh good;
  std::string why;
  ASSERT_EQ(ReadBakedNavMesh(dir / "Room.navmesh", good, why), BakedNavMeshRead::kRead) << why;
  dtMeshHeader header;
  ASSERT_GE(good.tile.size(), sizeof header);
  std::memcpy(&header, good.tile.data(), sizeof header);
  // The last case overwrites the first node of the search tree, so there must be one.
  ASSERT_GT(header.bvNodeCount, 0);
  // Where the sections lie, as Detour lays them out.
  const auto align = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
  // Sections follow one another, each rounded up to 4 bytes: 13 would become 16, and 12 stays 12.
  // A vertex is three floats, hence 12 bytes.
  const std::size_t polys =
      align(sizeof(dtMeshHeader)) + align(12 * static_cast<std::size_t>(header.vertCount));
  const std::size_t details = polys + align(sizeof(dtPoly) * header.polyCount) +
                              align(sizeof(dtLink) * header.maxLinkCount);
  const std::size_t bvTree = details + align(sizeof(dtPolyDetail) * header.detailMeshCount) +
                             align(12 * static_cast<std::size_t>(header.detailVertCount)) +
                             align(4 * static_cast<std::size_t>(header.detailTriCount));
  using Tile = std::vector<unsigned char>;
  // The type of the value decides how many bytes are written. A 16-bit field needs a
  // std::uint16_t, as a plain int would also overwrite the two bytes after it.
  const auto field = [](Tile& t, std::size_t offset, auto value) {
    std::memcpy(t.data() + offset, &value, sizeof value);
  };
  struct Case {
    const char* what;
    std::function<void(Tile&)> forge;
    const char* logged;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {"100 000 polygons", [&](Tile& t) { field(t, offsetof(dtMeshHeader, polyCount), 100000); },
       "detail meshes for 100000 polygons"},
      {"100 000 polygons, each with its detail mesh",
       [&](Tile& t) {
         // The three counts are raised together so that they agree with one another. The
         // comparison of detail meshes with polygons then passes, and the size worked out from the
         // counts has to refuse the tile.
         field(t, offsetof(dtMeshHeader, polyCount), 100000);
         field(t, offsetof(dtMeshHeader, detailMeshCount), 100000);
         field(t, offsetof(dtMeshHeader, offMeshBase), 100000);
       },
       "its tile's counts make"},
      {"a million vertices", [&](Tile& t) { field(t, offsetof(dtMeshHeader, vertCount), 1000000); },
       "its tile has more vertices than a polygon can name"},
      {"minus one polygon", [&](Tile& t) { field(t, offsetof(dtMeshHeader, polyCount), -1); },
       "its tile claims -1 polygons"},
      {"no links", [&](Tile& t) { field(t, offsetof(dtMeshHeader, maxLinkCount), 0); },
       "its tile claims 0 links"},
      {"not a tile", [&](Tile& t) { field(t, offsetof(dtMeshHeader, magic), 0x12345678); },
       "its tile does not start as one"},
      {"an off-mesh link", [&](Tile& t) { field(t, offsetof(dtMeshHeader, offMeshConCount), 1); },
       "its tile has off-mesh links"},
      {"bounds that are not numbers", [&](Tile& t) { field(t, offsetof(dtMeshHeader, bmax), nan); },
       "its tile's bounds are not a box"},
      {"a scale of its search tree too fine",
       [&](Tile& t) { field(t, offsetof(dtMeshHeader, bvQuantFactor), 1e30f); },
       "bounding volume scale does not fit"},
      {"a truncated tile", [&](Tile& t) { t.resize(t.size() - 4); }, "its tile's counts make"},
      {"a polygon with no corners", [&](Tile& t) { t[polys + offsetof(dtPoly, vertCount)] = 0; },
       "its tile's polygon 0 has 0 corners"},
      {"a polygon's corner beyond the vertices",
       [&](Tile& t) { field(t, polys + offsetof(dtPoly, verts), std::uint16_t{60000}); },
       "its tile's polygon 0 names a vertex it does not have"},
      {"a polygon's neighbour beyond the polygons",
       [&](Tile& t) { field(t, polys + offsetof(dtPoly, neis), std::uint16_t{0x8001}); },
       "its tile's polygon 0 has a neighbour it does not have"},
      {"a detail mesh beyond the triangles",
       [&](Tile& t) { field(t, details + offsetof(dtPolyDetail, triBase), 0x7fffffffu); },
       "its tile's polygon 0's detail mesh lies outside the tile's"},
      {"detail triangles that mark no outline",
       [&](Tile& t) {
         // The detail triangles are the last section before the search tree, so their start is
         // found by stepping back from it. The fourth byte of a triangle holds its edge flags.
         const std::size_t tris =
             bvTree - align(4 * static_cast<std::size_t>(header.detailTriCount));
         for (int i = 0; i < header.detailTriCount; ++i)
           t[tris + 4 * static_cast<std::size_t>(i) + 3] = 0;
       },
       "its tile's polygon 0's detail mesh has no outline"},
      {"a vertex far out", [&](Tile& t) { field(t, align(sizeof(dtMeshHeader)), 1e30f); },
       "its tile's vertex 0 is out of its bounds"},
      {"a search tree node skipping past the end",
       [&](Tile& t) { field(t, bvTree + offsetof(dtBVNode, i), -1000000); },
       "its tile's bounding volume node 0 points outside it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Forging a copy keeps the cases apart: each tile has one kind of damage.
    BakedNavMesh forged = good;
    c.forge(forged.tile);
    ASSERT_TRUE(WriteBakedNavMesh(dir / "Room.navmesh", forged, why)) << why;
    TestWorld w;
    EXPECT_EQ(StartRoom(dir.path(), 6, w), Source::kBaked);
    EXPECT_TRUE(Logged(w, "\" is refused: "))
        << (w.log().Lines().empty() ? "" : w.log().Lines()[0]);
    EXPECT_TRUE(Logged(w, c.logged));
    EXPECT_TRUE(Logged(w, "; baking the mesh anew"));
    std::vector<Vec3> path;
    // A path across the room shows that the mesh baked in place of the refused one is usable.
    EXPECT_TRUE(w.engine().navigation->FindPath({-2, 0, -2}, {2, 0, 2}, path));
  }
}

}  // namespace
}  // namespace lh::test
