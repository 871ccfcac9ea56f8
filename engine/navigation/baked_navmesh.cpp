/*
 * Turns a baked navigation mesh into one checksummed block of bytes and back. Writing builds the
 * whole block in memory and moves it into place by rename; reading loads the file whole and hands
 * the mesh over only after size, magic, version, tile length, checksum and tile structure have
 * passed in that order. Both directions share the byte helpers and the header size, so a change of
 * layout has to be made in both.
 */
#include "engine/navigation/baked_navmesh.h"

#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/navigation/nav_tile_check.h"

namespace lh {
namespace {

constexpr std::array<char, 8> kMagic{'L', 'H', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeader = 8 + 4 + 8 + 8;
constexpr std::size_t kMaxTile = 64u << 20;  // far above any house's mesh

// The type of the argument sets the field's width, and shifting puts the low byte first on any
// host: a 32-bit 1 becomes 01 00 00 00.
template <class T>
void Put(std::vector<unsigned char>& out, T v) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

template <class T>
T Get(const unsigned char* p) {
  T v = 0;
  // Widened to T before the shift, since a byte promoted to int cannot be shifted by 32 or more.
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
  return v;
}

}  // namespace

// Passing an earlier result as `hash` chains several blocks into one value; the product wraps
// modulo 2^64.
std::uint64_t Fnv1a(const void* data, std::size_t size, std::uint64_t hash) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= p[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

BakedNavMeshRead ReadBakedNavMesh(const std::filesystem::path& file, BakedNavMesh& mesh,
                                  std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return BakedNavMeshRead::kMissing;
  const auto damaged = [&](const std::string& why) {
    error = "the baked navigation mesh \"" + file.string() + "\" " + why;
    return BakedNavMeshRead::kDamaged;
  };
  if (!std::filesystem::is_regular_file(file, ec)) return damaged("is not a file");
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return damaged("cannot be read: " + ec.message());
  // 36 bytes, a header and checksum around an empty tile, is the least; below that the
  // subtractions further down would wrap.
  if (size < kHeader + 8)
    return damaged("is too short to be one (" + std::to_string(size) + " bytes)");
  // Checked before the buffer is allocated, so that the file's size cannot ask for unbounded
  // memory.
  if (size > kHeader + kMaxTile + 8) return damaged("is too large to be one");
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return damaged("cannot be read");
  if (std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0)
    return damaged("does not start as one");
  const auto version = Get<std::uint32_t>(bytes.data() + 8);
  if (version != kVersion)
    return damaged("has format version " + std::to_string(version) + ", not " +
                   std::to_string(kVersion));
  const auto tileSize = Get<std::uint64_t>(bytes.data() + 20);
  if (tileSize != size - kHeader - 8)
    return damaged("says its mesh has " + std::to_string(tileSize) + " bytes but holds " +
                   std::to_string(size - kHeader - 8));
  const std::size_t body = bytes.size() - 8;
  if (Fnv1a(bytes.data(), body) != Get<std::uint64_t>(bytes.data() + body))
    return damaged("is damaged (its checksum does not match)");
  std::string why;
  if (!CheckNavTile(bytes.data() + kHeader, body - kHeader, why))
    return damaged("is refused: " + why);
  // `mesh` is untouched until here, so a failed read leaves the caller's as it was. The key is
  // handed back without being compared.
  mesh.geometryKey = Get<std::uint64_t>(bytes.data() + 12);
  mesh.tile.assign(bytes.begin() + kHeader, bytes.begin() + static_cast<std::ptrdiff_t>(body));
  return BakedNavMeshRead::kRead;
}

bool WriteBakedNavMesh(const std::filesystem::path& file, const BakedNavMesh& mesh,
                       std::string& error) {
  std::vector<unsigned char> bytes(kMagic.begin(), kMagic.end());
  Put(bytes, kVersion);
  Put(bytes, mesh.geometryKey);
  Put(bytes, static_cast<std::uint64_t>(mesh.tile.size()));
  bytes.insert(bytes.end(), mesh.tile.begin(), mesh.tile.end());
  // The hash is computed before Put appends, so it covers exactly the bytes ahead of it.
  Put(bytes, Fnv1a(bytes.data(), bytes.size()));
  // Two builds may bake at once: each writes a file of its own and puts it in place.
  std::filesystem::path temp = file;
  temp += ".part-" + std::to_string(::getpid());
  {
    // The inner scope closes the stream before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out ||
        !out.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size())) ||
        !out.flush()) {
      error = "cannot write \"" + temp.string() + "\"";
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    // The message is built first because the removal below overwrites `ec`.
    error = "cannot replace \"" + file.string() + "\": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace lh
