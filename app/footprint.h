#pragma once
// Where a thing stands on the floor plan, seen from above: the rectangle along its own axes round
// all its solid parts (a drawer pulled out, a leaf swung open). The path follower walks round
// what the navigation mesh does not know of with it.

#include <array>
#include <utility>

#include "platform/math.h"
#include "platform/scene_object.h"

namespace lh::app {

class Footprint {
 public:
  // False when the thing has no solid part, or stands on end (no axes over the floor).
  bool Of(const SceneObject& thing);

  // A point in the footprint's own axes: across, then along.
  std::pair<float, float> Local(const Vec3& point) const;
  // How far a point lies outside the rectangle (0 inside).
  float OutsideBy(const Vec3& point) const;
  // Whether a straight walk from one point to another passes within `body` of the rectangle.
  bool Meets(const Vec3& from, const Vec3& to, float body) const;
  // The rectangle's corners, each pushed `wide` out along both axes, at the height `y`.
  std::array<Vec3, 4> CornersWideBy(float wide, float y) const;

 private:
  Vec3 origin_, across_, along_;
  float lo_[2] = {0, 0}, hi_[2] = {0, 0};
};

}  // namespace lh::app
