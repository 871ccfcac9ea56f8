#include "engine/desktop/room_visibility.h"

#include <algorithm>
#include <array>
#include <deque>

namespace lh::desktop {
namespace {

// How far a box must reach into a room to join it or to lie in it: boxes that only touch a room
// (a doorway's side, a wall's face) do not.
constexpr float kReach = 0.05f;

}  // namespace

ScreenPart ScreenPartOf(const Box& b, const Mat4& vp) {
  // The box's corners in clip space; the part in front of the eye is what its corners there and
  // its edges cut at the near side enclose.
  constexpr float kNear = 0.05f;
  std::array<std::array<float, 3>, 8> c{};  // x, y, w
  for (int i = 0; i < 8; ++i) {
    const Vec3 p{i & 1 ? b.hi.x : b.lo.x, i & 2 ? b.hi.y : b.lo.y, i & 4 ? b.hi.z : b.lo.z};
    const auto row = [&](int r) {
      return vp.at(r, 0) * p.x + vp.at(r, 1) * p.y + vp.at(r, 2) * p.z + vp.at(r, 3);
    };
    c[static_cast<std::size_t>(i)] = {row(0), row(1), row(3)};
  }
  ScreenPart s{1e9f, 1e9f, -1e9f, -1e9f};
  bool any = false;
  const auto take = [&](float x, float y, float w) {
    s = {std::min(s.x0, x / w), std::min(s.y0, y / w), std::max(s.x1, x / w),
         std::max(s.y1, y / w)};
    any = true;
  };
  for (const auto& k : c)
    if (k[2] >= kNear) take(k[0], k[1], k[2]);
  for (int i = 0; i < 8; ++i)
    for (int axis = 1; axis < 8; axis <<= 1) {
      if (i & axis) continue;  // each edge once, from its lower corner
      const auto& p = c[static_cast<std::size_t>(i)];
      const auto& q = c[static_cast<std::size_t>(i | axis)];
      if ((p[2] < kNear) == (q[2] < kNear)) continue;
      const float t = (kNear - p[2]) / (q[2] - p[2]);
      take(p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t, kNear);
    }
  if (!any) return {};
  s.x1 = std::max(s.x1, s.x0 + 1e-4f);
  s.y1 = std::max(s.y1, s.y0 + 1e-4f);
  return s.Clip(ScreenPart::Whole());
}

void RoomVisibility::SetHouse(std::vector<Box> rooms, const std::vector<Box>& doorways) {
  rooms_ = std::move(rooms);
  links_.assign(rooms_.size(), {});
  for (const Box& d : doorways)
    for (std::size_t a = 0; a < rooms_.size(); ++a) {
      if (!d.Overlaps(rooms_[a], -kReach)) continue;
      for (std::size_t b = 0; b < rooms_.size(); ++b)
        if (b != a && d.Overlaps(rooms_[b], -kReach)) links_[a].push_back({static_cast<int>(b), d});
    }
  seen_.assign(rooms_.size(), {});
}

void RoomVisibility::See(const Vec3& eye, const Mat4& viewProj) {
  std::fill(seen_.begin(), seen_.end(), ScreenPart{});
  inside_ = false;
  std::deque<int> open;
  for (std::size_t i = 0; i < rooms_.size(); ++i)
    if (rooms_[i].Contains(eye)) {
      seen_[i] = ScreenPart::Whole();
      open.push_back(static_cast<int>(i));
      inside_ = true;
    }
  // Each room is looked through again whenever more of it comes into view; the parts only grow,
  // and a bound on the rounds keeps a strange house from going on for long.
  for (int rounds = 0; !open.empty() && rounds < 256; ++rounds) {
    const int r = open.front();
    open.pop_front();
    for (const Link& l : links_[static_cast<std::size_t>(r)]) {
      const ScreenPart through =
          ScreenPartOf(l.opening, viewProj).Clip(seen_[static_cast<std::size_t>(r)]);
      if (through.Empty()) continue;
      ScreenPart& there = seen_[static_cast<std::size_t>(l.to)];
      const ScreenPart grown = there.Join(through);
      if (grown.x0 < there.x0 || grown.y0 < there.y0 || grown.x1 > there.x1 ||
          grown.y1 > there.y1 || there.Empty()) {
        there = grown;
        open.push_back(l.to);
      }
    }
  }
}

std::uint32_t RoomVisibility::RoomsOf(const Box& b) const {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < rooms_.size() && i < 32; ++i)
    if (b.Overlaps(rooms_[i], -kReach)) bits |= 1u << i;
  return bits;
}

bool RoomVisibility::MaySee(const Box& b, std::uint32_t rooms, const Mat4& viewProj) const {
  if (!inside_ || rooms == 0) return true;
  const ScreenPart part = ScreenPartOf(b, viewProj);
  for (std::size_t i = 0; i < rooms_.size() && i < 32; ++i)
    if ((rooms >> i & 1u) && !part.Clip(seen_[i]).Empty()) return true;
  return false;
}

}  // namespace lh::desktop
