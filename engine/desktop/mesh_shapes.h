#pragma once
// The unit shapes that scene meshes are made of, each filling the cube from -0.5 to 0.5 on every
// axis (the plane lies flat at y = 0), as triangles of positions and normals.

#include <string_view>
#include <vector>

#include "platform/math.h"

namespace lh::desktop {

enum class Shape { kBox, kPlane, kSphere, kCylinder, kTorus, kArch, kWedge, kCount };

struct ShapeVertex {
  Vec3 p, n;
};

// The triangles of a shape, made once.
const std::vector<ShapeVertex>& UnitShape(Shape s);

// The shape a MeshRenderer names ("box", "plane", "sphere", "cylinder", "torus", "arch",
// "wedge"); false for another name ("capsule" is drawn as a cylinder and two spheres).
bool ShapeNamed(std::string_view name, Shape& out);

}  // namespace lh::desktop
