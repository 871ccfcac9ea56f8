/*
 * Measures a rectangle over the floor from an object's box colliders and answers questions about
 * it in the plan view. Of has to succeed first, because it sets the origin, axes and bounds the
 * queries rely on. Local turns world points into those flat axes, so a point's height plays no
 * part in the result.
 */
#include "app/footprint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics.h"

namespace lh::app {

bool Footprint::Of(const SceneObject& thing) {
  Vec3 across = thing.Right(), along = thing.Forward();
  across.y = along.y = 0;
  if (across.Length() < 1e-3f || along.Length() < 1e-3f) return false;
  // Origin and axes are set before the loop because Local, called there, reads them.
  origin_ = thing.Position();
  across_ = across.Normalized();
  along_ = along.Normalized();
  std::vector<BoxCollider*> boxes;
  thing.GetComponentsInChildren(boxes);
  // The bounds start inside out; with no box they stay so, and the final comparison returns false.
  lo_[0] = lo_[1] = 1e9f;
  hi_[0] = hi_[1] = -1e9f;
  for (const BoxCollider* box : boxes) {
    const SceneObject& part = box->Object();
    for (const float sx : {-0.5f, 0.5f})
      for (const float sz : {-0.5f, 0.5f}) {
        const auto [u, v] =
            Local(part.TransformPoint(box->center + Vec3{sx * box->size.x, 0, sz * box->size.z}));
        const float uv[2] = {u, v};
        for (int i = 0; i < 2; ++i) {
          lo_[i] = std::fmin(lo_[i], uv[i]);
          hi_[i] = std::fmax(hi_[i], uv[i]);
        }
      }
  }
  return lo_[0] <= hi_[0];
}

std::pair<float, float> Footprint::Local(const Vec3& point) const {
  const Vec3 rel = point - origin_;
  return {Vec3::Dot(rel, across_), Vec3::Dot(rel, along_)};
}

float Footprint::OutsideBy(const Vec3& point) const {
  const auto [u, v] = Local(point);
  const float outU = std::max({0.0f, lo_[0] - u, u - hi_[0]});
  const float outV = std::max({0.0f, lo_[1] - v, v - hi_[1]});
  return std::hypot(outU, outV);
}

bool Footprint::Meets(const Vec3& from, const Vec3& to, float body) const {
  // The segment clipped to the rectangle grown by the body, one axis at a time.
  const auto [u0, v0] = Local(from);
  const auto [u1, v1] = Local(to);
  float t0 = 0, t1 = 1;
  const float p0[2] = {u0, v0}, dp[2] = {u1 - u0, v1 - v0};
  for (int i = 0; i < 2; ++i) {
    const float a0 = lo_[i] - body, a1 = hi_[i] + body;
    // A walk parallel to this side would divide by zero, so it is tested as a standing point.
    if (std::fabs(dp[i]) < 1e-5f) {
      if (p0[i] < a0 || p0[i] > a1) return false;
      continue;
    }
    // For grown bounds -0.5 to 1.5, a walk from -2 to 2 is inside from t = 0.375 to 0.875. Both
    // axes must share some part of 0 to 1.
    float a = (a0 - p0[i]) / dp[i], b = (a1 - p0[i]) / dp[i];
    if (a > b) std::swap(a, b);
    t0 = std::fmax(t0, a);
    t1 = std::fmin(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

std::array<Vec3, 4> Footprint::CornersWideBy(float wide, float y) const {
  std::array<Vec3, 4> corners;
  std::size_t i = 0;
  // The order is low-low, low-high, high-low, high-high, so neighbours in the array do not trace
  // the outline.
  for (const float u : {lo_[0] - wide, hi_[0] + wide})
    for (const float v : {lo_[1] - wide, hi_[1] + wide}) {
      const Vec3 at = origin_ + across_ * u + along_ * v;
      corners[i++] = Vec3{at.x, y, at.z};
    }
  return corners;
}

}  // namespace lh::app
