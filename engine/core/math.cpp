/*
 * Builds, blends and compares rotations held as unit quaternions. Slerp, Angle and the quaternion
 * ApproxEqual read the dot product of two rotations as the cosine of half the angle between them,
 * so their inputs must have length 1.
 */
#include "platform/math.h"

#include <algorithm>
#include <cmath>

namespace lh {

Quat Quat::LookRotation(const Vec3& forward, const Vec3& up) {
  const Vec3 f = forward.Normalized();
  if (f.Length() < 0.5f) return Identity();
  Vec3 r = Vec3::Cross(up, f);
  // The cross product vanishes when up is parallel to f, so another axis stands in. If f lies
  // along Forward() as well, Right() is the last resort.
  if (r.Length() < 1e-5f) r = Vec3::Cross(Vec3::Forward(), f);  // looking straight up or down
  if (r.Length() < 1e-5f) r = Vec3::Cross(Vec3::Right(), f);
  r = r.Normalized();
  const Vec3 u = Vec3::Cross(f, r);
  // Rotation matrix with columns r, u, f.
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quat q;
  // Each branch divides by four times a component that is well away from zero. A half turn about y
  // has trace -1 and m11 = 1, so s is 4 and y is 1; the first branch would divide by zero there.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quat Quat::Slerp(const Quat& a, const Quat& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  Quat e = b;
  // q and -q are the same rotation; flipping b takes the shorter way round.
  if (d < 0) {
    d = -d;
    e = {-b.x, -b.y, -b.z, -b.w};
  }
  // Near d = 1 the sine of theta approaches zero, so a straight blend replaces the division.
  if (d > 0.9995f) {
    return Quat{a.x + (e.x - a.x) * t, a.y + (e.y - a.y) * t, a.z + (e.z - a.z) * t,
                a.w + (e.w - a.w) * t}
        .Normalized();
  }
  const float theta = std::acos(d);
  const float sa = std::sin((1 - t) * theta) / std::sin(theta);
  const float sb = std::sin(t * theta) / std::sin(theta);
  return Quat{a.x * sa + e.x * sb, a.y * sa + e.y * sb, a.z * sa + e.z * sb, a.w * sa + e.w * sb}
      .Normalized();
}

float Quat::Angle(const Quat& a, const Quat& b) {
  const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  // Rounding can push d just above 1, where acos gives NaN.
  return 2.0f * std::acos(std::min(d, 1.0f)) / kDegToRad;
}

bool ApproxEqual(const Quat& a, const Quat& b, float eps) {
  const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  // eps bounds the cosine, not the angle: 0.0001 accepts rotations about 1.6 degrees apart.
  return d > 1.0f - eps;
}

bool ApproxEqual(const Vec3& a, const Vec3& b, float eps) {
  return (a - b).Length() <= eps;
}

}  // namespace lh
