#pragma once
// Checks a navigation tile read from a file before Detour sees it. Detour trusts a tile's header
// and indices: it reads and writes wherever they point. A checksum anyone can recompute proves
// nothing, so every count, size and index is checked against the data, as this game's bake
// writes tiles: one tile, ground polygons only, no off-mesh links.

#include <cstddef>
#include <string>

namespace lh {

// False, with what is wrong, when `data` is not such a tile.
bool CheckNavTile(const unsigned char* data, std::size_t size, std::string& why);

}  // namespace lh
