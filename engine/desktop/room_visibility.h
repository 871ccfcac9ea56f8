#pragma once
// Which rooms of the house the camera can see: the room it stands in, then, through each doorway
// of a room it sees, the rooms beyond, each seen only through the part of the screen its doorways
// leave open. What lies in no room (outside) is seen wherever the view reaches.

#include <cstdint>
#include <vector>

#include "engine/desktop/mat4.h"

namespace lh::desktop {

struct Box {
  Vec3 lo{}, hi{};
  bool Overlaps(const Box& o, float margin = 0) const {
    return lo.x < o.hi.x + margin && o.lo.x < hi.x + margin && lo.y < o.hi.y + margin &&
           o.lo.y < hi.y + margin && lo.z < o.hi.z + margin && o.lo.z < hi.z + margin;
  }
  bool Contains(const Vec3& p) const {
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
};

// A part of the screen in normalized device coordinates, -1 to 1 on each axis.
struct ScreenPart {
  float x0 = 1, y0 = 1, x1 = -1, y1 = -1;  // empty
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  static ScreenPart Whole() { return {-1, -1, 1, 1}; }
  ScreenPart Clip(const ScreenPart& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  ScreenPart Join(const ScreenPart& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
};

// The part of the screen a box covers, as `viewProj` draws it (of what lies in front of the eye;
// nothing when all of it is behind).
ScreenPart ScreenPartOf(const Box& b, const Mat4& viewProj);

class RoomVisibility {
 public:
  // The house's rooms and doorways, as boxes in the world.
  void SetHouse(std::vector<Box> rooms, const std::vector<Box>& doorways);
  // Works out what a camera at `eye` drawing with `viewProj` sees.
  void See(const Vec3& eye, const Mat4& viewProj);

  int Rooms() const { return static_cast<int>(rooms_.size()); }
  const Box& Room(int i) const { return rooms_[static_cast<std::size_t>(i)]; }
  // Whether the camera stands in a room at all: otherwise everything is seen.
  bool Inside() const { return inside_; }
  bool Seen(int room) const { return !seen_[static_cast<std::size_t>(room)].Empty(); }
  const ScreenPart& SeenThrough(int room) const { return seen_[static_cast<std::size_t>(room)]; }
  // The rooms (one bit each, the first 32) that a box reaches into; for a doorway, those it joins.
  std::uint32_t RoomsOf(const Box& b) const;
  // Whether a box may be seen: it lies outside every room, or in a seen room and on the part of
  // the screen that room is seen through.
  bool MaySee(const Box& b, std::uint32_t rooms, const Mat4& viewProj) const;

 private:
  struct Link {
    int to;
    Box opening;
  };
  std::vector<Box> rooms_;
  std::vector<std::vector<Link>> links_;
  std::vector<ScreenPart> seen_;
  bool inside_ = false;
};

}  // namespace lh::desktop
