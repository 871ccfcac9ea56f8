#include "engine/desktop/room_visibility.h"

#include <algorithm>
#include <deque>

namespace lh::desktop {
namespace {

// How far a box must reach into a room to join it or to lie in it: boxes that only touch a room
// (a doorway's side, a wall's face) do not.
constexpr float kReach = 0.05f;

}  // namespace

ScreenPart ScreenPartOf(const Box& b, const Mat4& vp) {
  ScreenPart s{1e9f, 1e9f, -1e9f, -1e9f};
  for (int i = 0; i < 8; ++i) {
    const Vec3 p{i & 1 ? b.hi.x : b.lo.x, i & 2 ? b.hi.y : b.lo.y, i & 4 ? b.hi.z : b.lo.z};
    const float w = vp.at(3, 0) * p.x + vp.at(3, 1) * p.y + vp.at(3, 2) * p.z + vp.at(3, 3);
    if (w < 0.05f) return ScreenPart::Whole();
    const float x = (vp.at(0, 0) * p.x + vp.at(0, 1) * p.y + vp.at(0, 2) * p.z + vp.at(0, 3)) / w;
    const float y = (vp.at(1, 0) * p.x + vp.at(1, 1) * p.y + vp.at(1, 2) * p.z + vp.at(1, 3)) / w;
    s = {std::min(s.x0, x), std::min(s.y0, y), std::max(s.x1, x), std::max(s.y1, y)};
  }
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
