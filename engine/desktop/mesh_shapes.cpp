#include "engine/desktop/mesh_shapes.h"

#include <array>
#include <cmath>

namespace lh::desktop {
namespace {

constexpr float kTau = 6.2831853f;

void Add(std::vector<ShapeVertex>& m, const Vec3& p, const Vec3& n) {
  m.push_back({p, n});
}

std::vector<ShapeVertex> Box() {
  std::vector<ShapeVertex> m;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    const Vec3 a = std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 b = Vec3::Cross(n, a);
    const Vec3 c = n * 0.5f;
    const Vec3 q[4] = {c - a * 0.5f - b * 0.5f, c + a * 0.5f - b * 0.5f, c + a * 0.5f + b * 0.5f,
                       c - a * 0.5f + b * 0.5f};
    for (int i : {0, 1, 2, 0, 2, 3}) Add(m, q[i], n);
  }
  return m;
}

std::vector<ShapeVertex> Plane() {
  std::vector<ShapeVertex> m;
  const Vec3 q[4] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
  for (int i : {0, 1, 2, 0, 2, 3}) Add(m, q[i], {0, 1, 0});
  return m;
}

std::vector<ShapeVertex> Sphere(int slices, int stacks) {
  std::vector<ShapeVertex> m;
  const auto at = [&](int i, int j) {
    const float th = static_cast<float>(j) / static_cast<float>(stacks) * kTau / 2;
    const float ph = static_cast<float>(i) / static_cast<float>(slices) * kTau;
    return Vec3{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
  };
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      const Vec3 p[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
      for (int k : {0, 1, 2, 0, 2, 3}) Add(m, p[k] * 0.5f, p[k]);
    }
  return m;
}

std::vector<ShapeVertex> Cylinder(int slices) {
  std::vector<ShapeVertex> m;
  for (int i = 0; i < slices; ++i) {
    const float a0 = static_cast<float>(i) / static_cast<float>(slices) * kTau;
    const float a1 = static_cast<float>(i + 1) / static_cast<float>(slices) * kTau;
    const Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
    const Vec3 b0 = n0 * 0.5f + Vec3{0, -0.5f, 0}, b1 = n1 * 0.5f + Vec3{0, -0.5f, 0};
    const Vec3 t0 = n0 * 0.5f + Vec3{0, 0.5f, 0}, t1 = n1 * 0.5f + Vec3{0, 0.5f, 0};
    Add(m, b0, n0), Add(m, b1, n1), Add(m, t1, n1), Add(m, b0, n0), Add(m, t1, n1), Add(m, t0, n0);
    Add(m, {0, 0.5f, 0}, {0, 1, 0}), Add(m, t0, {0, 1, 0}), Add(m, t1, {0, 1, 0});
    Add(m, {0, -0.5f, 0}, {0, -1, 0}), Add(m, b1, {0, -1, 0}), Add(m, b0, {0, -1, 0});
  }
  return m;
}

// A ring around y (a key's bow, a chain's link) or, from `from` to `to` turns of the ring, a part
// of one. The tube is a fifth of the ring's width across and fills the cube's height.
std::vector<ShapeVertex> Ring(float from, float to, int segments, bool upright) {
  std::vector<ShapeVertex> m;
  constexpr int kTube = 8;
  constexpr float kMajor = 0.4f, kMinor = 0.1f;
  const auto at = [&](int i, int j, Vec3& n) {
    const float u =
        (from + (to - from) * static_cast<float>(i) / static_cast<float>(segments)) * kTau;
    const float v = static_cast<float>(j) / kTube * kTau;
    const Vec3 dir{std::cos(u), 0, std::sin(u)};
    n = dir * std::cos(v) + Vec3{0, std::sin(v), 0};
    Vec3 p = dir * (kMajor + kMinor * std::cos(v)) + Vec3{0, 0.5f * std::sin(v), 0};
    n = Vec3{n.x, n.y * kMinor / 0.5f, n.z}.Normalized();
    if (upright) {  // the ring stands in the x-y plane, its open side down, filling the cube
      p = {p.x, p.z * 2 - 0.5f, p.y};
      n = Vec3{n.x, n.z * 0.5f, n.y}.Normalized();
    }
    return p;
  };
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < kTube; ++j) {
      Vec3 n[4];
      const Vec3 p[4] = {at(i, j, n[0]), at(i + 1, j, n[1]), at(i + 1, j + 1, n[2]),
                         at(i, j + 1, n[3])};
      for (int k : {0, 1, 2, 0, 2, 3}) Add(m, p[k], n[k]);
    }
  return m;
}

// A wedge: a box whose top edge runs along x at the back (-z), sloping to the front's bottom
// edge (a blade's edge, a claw).
std::vector<ShapeVertex> Wedge() {
  std::vector<ShapeVertex> m;
  const float h = 0.5f;
  const Vec3 a{-h, -h, -h}, b{h, -h, -h}, c{h, -h, h}, d{-h, -h, h}, e{-h, h, -h}, f{h, h, -h};
  const auto tri = [&](const Vec3& p, const Vec3& q, const Vec3& r) {  // clockwise from outside
    const Vec3 n = Vec3::Cross(r - p, q - p).Normalized();
    Add(m, p, n), Add(m, q, n), Add(m, r, n);
  };
  tri(a, c, b), tri(a, d, c);  // bottom
  tri(a, b, f), tri(a, f, e);  // back
  tri(e, f, c), tri(e, c, d);  // slope
  tri(a, e, d), tri(b, c, f);  // sides
  return m;
}

// A triangle list as indexed triangles: corners that coincide (in place and normal) are shared,
// and each triangle is wound counter-clockwise seen from where its normals point. A two-sided
// shape gets each triangle again, facing the other way.
ShapeMesh Indexed(const std::vector<ShapeVertex>& triangles, bool twoSided) {
  ShapeMesh m;
  const auto corner = [&](const Vec3& p, const Vec3& n) {
    constexpr float kSame = 1e-5f;
    for (std::size_t i = 0; i < m.vertices.size(); ++i)
      if (Vec3::Distance(m.vertices[i].p, p) < kSame && Vec3::Distance(m.vertices[i].n, n) < kSame)
        return static_cast<std::uint16_t>(i);
    m.vertices.push_back({p, n});
    return static_cast<std::uint16_t>(m.vertices.size() - 1);
  };
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const ShapeVertex* v = &triangles[t];
    const Vec3 face = Vec3::Cross(v[1].p - v[0].p, v[2].p - v[0].p);
    if (Vec3::Dot(face, face) < 1e-12f) continue;  // a sliver at a pole draws nothing
    const bool outward = Vec3::Dot(face, v[0].n + v[1].n + v[2].n) >= 0;
    const int order[3] = {0, outward ? 1 : 2, outward ? 2 : 1};
    for (int k : order) m.indices.push_back(corner(v[k].p, v[k].n));
    if (twoSided)
      for (int k : {order[0], order[2], order[1]}) m.indices.push_back(corner(v[k].p, -v[k].n));
  }
  return m;
}

}  // namespace

const ShapeMesh& UnitShape(Shape s) {
  static const std::array<ShapeMesh, static_cast<std::size_t>(Shape::kCount)> shapes{
      Indexed(Box(), false),
      Indexed(Plane(), true),
      Indexed(Sphere(12, 8), false),
      Indexed(Cylinder(12), false),
      Indexed(Ring(0, 1, 16, false), false),
      Indexed(Ring(0, 0.5f, 8, true), true),
      Indexed(Wedge(), false)};
  return shapes[static_cast<std::size_t>(s)];
}

bool ShapeNamed(std::string_view name, Shape& out) {
  static constexpr std::array<std::string_view, static_cast<std::size_t>(Shape::kCount)> names{
      "box", "plane", "sphere", "cylinder", "torus", "arch", "wedge"};
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) {
      out = static_cast<Shape>(i);
      return true;
    }
  return false;
}

}  // namespace lh::desktop
