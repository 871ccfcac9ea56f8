/*
 * Decides whether a block of bytes is a Detour tile of the one shape the bake writes. The header's
 * counts are bounded first, the section offsets are worked out from them and must add up to the
 * exact size, and only then are vertices, polygons, detail meshes and tree nodes read at those
 * offsets. That order must stay, since each read leans on the limits proved before it. The first
 * failure puts its reason in `why` and ends the check; success leaves `why` as it was.
 */
#include "engine/navigation/nav_tile_check.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace lh {
namespace {

// Far above any house's mesh, and low enough that no size below overflows.
constexpr int kMaxCount = 1 << 20;
constexpr float kBoundsSlack = 1;  // metres a vertex may lie outside the tile's box

// Rounds up to a multiple of four: 5 gives 8, while 8 stays 8.
std::uint64_t Align4(std::uint64_t n) {
  return (n + 3) & ~std::uint64_t{3};
}

template <class T>
T Read(const unsigned char* data, std::uint64_t offset, std::uint64_t index) {
  // Copied out, not cast in place, because the bytes need not be aligned for T. The caller must
  // have proved that the index lies inside the section.
  T v;
  std::memcpy(&v, data + offset + index * sizeof(T), sizeof(T));
  return v;
}

bool Finite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

}  // namespace

bool CheckNavTile(const unsigned char* data, std::size_t size, std::string& why) {
  const auto fail = [&](const std::string& what) {
    why = what;
    return false;
  };
  if (size < sizeof(dtMeshHeader)) return fail("its tile is shorter than a tile's header");
  dtMeshHeader h;
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC) return fail("its tile does not start as one");
  if (h.version != DT_NAVMESH_VERSION)
    return fail("its tile has version " + std::to_string(h.version) + ", not " +
                std::to_string(DT_NAVMESH_VERSION));
  if (h.x != 0 || h.y != 0 || h.layer != 0) return fail("its tile is not the mesh's only tile");
  const auto count = [&](const char* what, int n, int least) {
    // Negative counts fail here too, since `least` is never below 0; the casts to unsigned 64-bit
    // further down would turn them into huge sizes.
    if (n >= least && n <= kMaxCount) return true;
    why = "its tile claims " + std::to_string(n) + " " + what;
    return false;
  };
  if (!count("polygons", h.polyCount, 1) || !count("vertices", h.vertCount, 3) ||
      !count("links", h.maxLinkCount, 1) || !count("detail meshes", h.detailMeshCount, 1) ||
      !count("detail vertices", h.detailVertCount, 0) ||
      !count("detail triangles", h.detailTriCount, 1) ||
      !count("bounding volume nodes", h.bvNodeCount, 0))
    return false;
  // A polygon stores its corners as 16-bit indices.
  if (h.vertCount > 0xffff) return fail("its tile has more vertices than a polygon can name");
  // The polygon loop below reads detail mesh i for polygon i, so the two counts must agree.
  if (h.detailMeshCount != h.polyCount)
    return fail("its tile has " + std::to_string(h.detailMeshCount) + " detail meshes for " +
                std::to_string(h.polyCount) + " polygons");
  if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount)
    return fail("its tile has off-mesh links, which the bake never makes");
  // A binary tree with one leaf per polygon needs at most 2n - 1 nodes: 19 for 10 polygons, within
  // the 20 allowed.
  if (h.bvNodeCount > 2 * h.polyCount)
    return fail("its tile has more bounding volume nodes than it has room for");
  // A flat mesh is accepted, with equal heights at top and bottom, but it must have some extent
  // along x and z.
  if (!Finite(h.bmin, 3) || !Finite(h.bmax, 3) || !(h.bmax[0] > h.bmin[0]) ||
      !(h.bmax[2] > h.bmin[2]) || !(h.bmax[1] >= h.bmin[1]))
    return fail("its tile's bounds are not a box");
  if (!std::isfinite(h.walkableHeight) || !std::isfinite(h.walkableRadius) ||
      !std::isfinite(h.walkableClimb) || h.walkableHeight < 0 || h.walkableRadius < 0 ||
      h.walkableClimb < 0)
    return fail("its tile's agent is not a size");
  // The tree's boxes are stored as 16-bit steps from bmin, so each side times the factor must fit:
  // at a factor of 10, a side of 100 makes 1000 steps, while 10000 would make 100000 and fail.
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(h.bvQuantFactor) || !(h.bvQuantFactor > 0) ||
        !((h.bmax[k] - h.bmin[k]) * h.bvQuantFactor <= 65535))
      return fail("its tile's bounding volume scale does not fit its bounds");

  // The sections, in the order Detour lays them out, each padded to four bytes.
  const std::uint64_t header = Align4(sizeof(dtMeshHeader));
  const std::uint64_t verts = header;
  const std::uint64_t polys = verts + Align4(sizeof(float) * 3 * std::uint64_t(h.vertCount));
  const std::uint64_t links = polys + Align4(sizeof(dtPoly) * std::uint64_t(h.polyCount));
  const std::uint64_t details = links + Align4(sizeof(dtLink) * std::uint64_t(h.maxLinkCount));
  const std::uint64_t detailVerts =
      details + Align4(sizeof(dtPolyDetail) * std::uint64_t(h.detailMeshCount));
  const std::uint64_t detailTris =
      detailVerts + Align4(sizeof(float) * 3 * std::uint64_t(h.detailVertCount));
  const std::uint64_t bvTree = detailTris + Align4(4 * std::uint64_t(h.detailTriCount));
  const std::uint64_t end = bvTree + Align4(sizeof(dtBVNode) * std::uint64_t(h.bvNodeCount));
  // Equality, so spare bytes at the end fail as missing ones do. With counts of at most 1 << 20,
  // these 64-bit sums cannot overflow.
  if (end != size)
    return fail("its tile's counts make " + std::to_string(end) + " bytes but it has " +
                std::to_string(size));

  const auto inside = [&](const float* v) {
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(v[k]) || v[k] < h.bmin[k] - kBoundsSlack ||
          v[k] > h.bmax[k] + kBoundsSlack)
        return false;
    return true;
  };
  for (int i = 0; i < h.vertCount; ++i) {
    float v[3];
    // Twelve bytes are the three floats of one vertex.
    std::memcpy(v, data + verts + std::uint64_t(i) * 12, sizeof v);
    if (!inside(v)) return fail("its tile's vertex " + std::to_string(i) + " is out of its bounds");
  }
  for (int i = 0; i < h.detailVertCount; ++i) {
    float v[3];
    std::memcpy(v, data + detailVerts + std::uint64_t(i) * 12, sizeof v);
    if (!inside(v))
      return fail("its tile's detail vertex " + std::to_string(i) + " is out of its bounds");
  }
  for (int i = 0; i < h.polyCount; ++i) {
    const auto poly = Read<dtPoly>(data, polys, std::uint64_t(i));
    const std::string which = "its tile's polygon " + std::to_string(i);
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON)
      return fail(which + " has " + std::to_string(poly.vertCount) + " corners");
    if (poly.getType() != DT_POLYTYPE_GROUND) return fail(which + " is not on the ground");
    for (int j = 0; j < poly.vertCount; ++j) {
      if (poly.verts[j] >= h.vertCount) return fail(which + " names a vertex it does not have");
      // Neighbours are stored as index plus one, with 0 for none, hence > and not >=: among 5
      // polygons, 5 names the last one.
      if (poly.neis[j] > h.polyCount) return fail(which + " has a neighbour it does not have");
    }
    const auto detail = Read<dtPolyDetail>(data, details, std::uint64_t(i));
    // Widened before adding, because a 32-bit base near its maximum would wrap round to a small
    // sum and pass. A detail mesh may add no vertices of its own, but it needs at least one
    // triangle.
    if (std::uint64_t(detail.vertBase) + detail.vertCount > std::uint64_t(h.detailVertCount) ||
        std::uint64_t(detail.triBase) + detail.triCount > std::uint64_t(h.detailTriCount) ||
        detail.triCount == 0)
      return fail(which + "'s detail mesh lies outside the tile's");
    // Detour finds the nearest point of a polygon along the edges its detail triangles mark as
    // the polygon's outline, and takes it for granted that there is one.
    bool outline = false;
    for (int t = 0; t < detail.triCount; ++t) {
      const unsigned char* tri =
          data + detailTris + (std::uint64_t(detail.triBase) + std::uint64_t(t)) * 4;
      // Indices below the polygon's corner count mean its corners, and those after them its detail
      // vertices: with 4 corners and 2 detail vertices, 0 to 5 are valid.
      for (int k = 0; k < 3; ++k)
        if (tri[k] >= poly.vertCount + detail.vertCount)
          return fail(which + "'s detail mesh names a vertex it does not have");
      // The fourth byte of a detail triangle packs the flags of its three edges; a single boundary
      // edge anywhere in the polygon is enough.
      for (int k = 0; k < 3; ++k)
        if (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) outline = true;
    }
    if (!outline) return fail(which + "'s detail mesh has no outline");
  }
  for (int i = 0; i < h.bvNodeCount; ++i) {
    const auto node = Read<dtBVNode>(data, bvTree, std::uint64_t(i));
    // A leaf names its polygon; any other node says how far to skip past its children.
    if (node.i >= 0 ? node.i >= h.polyCount
                    : std::int64_t(i) - std::int64_t(node.i) > std::int64_t(h.bvNodeCount))
      return fail("its tile's bounding volume node " + std::to_string(i) + " points outside it");
  }
  return true;
}

}  // namespace lh
