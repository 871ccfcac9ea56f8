#pragma once
// A navigation mesh baked ahead of time and shipped with the content (content/navmesh/), so that
// a scene's mesh does not have to be baked at every start of the game. The file holds the key of
// the geometry it was baked from and Detour's tile data:
//
//   bytes 0–7    "LHNAVMSH"
//   bytes 8–11   format version, little endian (1)
//   bytes 12–19  geometry key (what the mesh was baked from, with the bake's settings)
//   bytes 20–27  tile size N
//   N bytes      the tile
//   8 bytes      checksum (64-bit FNV-1a) of everything before it
//
// A file that is missing, damaged or baked from other geometry is not used: the mesh is baked
// again from the scene and the reason goes to the log. So is one whose tile does not hold
// together (engine/navigation/nav_tile_check.h), whatever its checksum says.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

// 64-bit FNV-1a, continued from `hash`.
std::uint64_t Fnv1a(const void* data, std::size_t size,
                    std::uint64_t hash = 14695981039346656037ull);

struct BakedNavMesh {
  std::uint64_t geometryKey = 0;
  std::vector<unsigned char> tile;
};

enum class BakedNavMeshRead { kRead, kMissing, kDamaged };

// Reads `file`; on kDamaged, `error` says where and why.
BakedNavMeshRead ReadBakedNavMesh(const std::filesystem::path& file, BakedNavMesh& mesh,
                                  std::string& error);
// Writes `mesh` to `file` through a temporary file beside it, so that a reader never sees half a
// file. False, with the reason, when it cannot.
bool WriteBakedNavMesh(const std::filesystem::path& file, const BakedNavMesh& mesh,
                       std::string& error);

}  // namespace lh
