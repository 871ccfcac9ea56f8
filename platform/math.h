#pragma once
// Vectors and rotations of the house's 3D world. Metres, right-handed, Y up, forward is +Z.

#include <cmath>
#include <limits>

namespace lh {

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
  Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
  constexpr bool operator==(const Vec3&) const = default;

  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec3 Normalized() const {
    const float l = Length();
    return l > 1e-6f ? *this / l : Vec3{};
  }
  static constexpr float Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
  static constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(const Vec3& a, const Vec3& b) { return (a - b).Length(); }
  static constexpr Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
};

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}
  constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  static float Distance(const Vec2& a, const Vec2& b) { return (a - b).Length(); }
};

inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quat() = default;
  constexpr Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

  constexpr Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 operator*(const Vec3& v) const {
    const Vec3 q{x, y, z};
    const Vec3 t = Vec3::Cross(q, v) * 2.0f;
    return v + t * w + Vec3::Cross(q, t);
  }
  constexpr bool operator==(const Quat&) const = default;

  constexpr Quat Inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only
  Quat Normalized() const {
    const float l = std::sqrt(x * x + y * y + z * z + w * w);
    return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
  }

  static constexpr Quat Identity() { return {}; }
  static Quat AngleAxis(float degrees, const Vec3& axis) {
    const Vec3 a = axis.Normalized();
    const float h = degrees * kDegToRad * 0.5f;
    const float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Rotation about Z, then X, then Y (yaw last), in degrees.
  static Quat Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) *
           AngleAxis(zDeg, Vec3::Forward());
  }
  // The rotation whose forward (+Z) points along `forward`, keeping `up` as close to up as it can.
  static Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3::Up());
  static Quat Slerp(const Quat& a, const Quat& b, float t);
  static float Angle(const Quat& a, const Quat& b);  // degrees
};

// a + b held to the range of an int: a counter that has reached the top stays there.
constexpr int SaturatingAdd(int a, int b) {
  constexpr long long kTop = std::numeric_limits<int>::max(),
                      kBottom = std::numeric_limits<int>::min();
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(sum > kTop ? kTop : sum < kBottom ? kBottom : sum);
}

// Are two rotations the same within a small tolerance (q and -q are the same rotation)?
bool ApproxEqual(const Quat& a, const Quat& b, float eps = 1e-4f);
bool ApproxEqual(const Vec3& a, const Vec3& b, float eps = 1e-4f);

}  // namespace lh
