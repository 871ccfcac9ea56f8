#pragma once
// A 4 × 4 matrix for the renderer, column major as OpenGL takes it.

#include <array>
#include <cmath>

#include "platform/math.h"

namespace lh::desktop {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(i, k) * o.at(k, j);
        r.at(i, j) = s;
      }
    return r;
  }
  Vec3 Point(const Vec3& p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
};

// A frame at `pos` turned by `rot`, holding a unit shape scaled to `scale` and moved to `centre`
// (in the frame's own axes).
inline Mat4 Model(const Vec3& pos, const Quat& rot, const Vec3& centre, const Vec3& scale,
                  const Quat& shapeTurn = Quat::Identity()) {
  const Quat whole = rot * shapeTurn;
  const Vec3 ax = whole * Vec3{1, 0, 0}, ay = whole * Vec3{0, 1, 0}, az = whole * Vec3{0, 0, 1};
  const Vec3 t = pos + rot * centre;
  Mat4 m;
  const Vec3 cols[3] = {ax * scale.x, ay * scale.y, az * scale.z};
  for (int c = 0; c < 3; ++c) {
    m.at(0, c) = cols[c].x;
    m.at(1, c) = cols[c].y;
    m.at(2, c) = cols[c].z;
  }
  m.at(0, 3) = t.x;
  m.at(1, 3) = t.y;
  m.at(2, 3) = t.z;
  return m;
}

// The inverse of a frame without scale (a rotation and a move).
inline Mat4 RigidInverse(const Mat4& f) {
  Mat4 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.at(i, j) = f.at(j, i);
  for (int i = 0; i < 3; ++i)
    r.at(i, 3) = -(r.at(i, 0) * f.at(0, 3) + r.at(i, 1) * f.at(1, 3) + r.at(i, 2) * f.at(2, 3));
  return r;
}

}  // namespace lh::desktop
