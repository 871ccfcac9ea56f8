#pragma once
// The unit shapes that scene meshes are made of, each filling the cube from -0.5 to 0.5 on every
// axis (the plane lies flat at y = 0), as indexed triangles of positions and normals. Every
// triangle winds counter-clockwise seen from the side its normals face, so that the back faces
// can be culled: the open shapes (the plane, the arch) have a back side of their own.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace lh::desktop {

enum class Shape { kBox, kPlane, kSphere, kCylinder, kTorus, kArch, kWedge, kCount };

struct ShapeVertex {
  Vec3 p, n;
};

struct ShapeMesh {
  std::vector<ShapeVertex> vertices;   // each corner once
  std::vector<std::uint16_t> indices;  // three a triangle
};

// The triangles of a shape, made once.
const ShapeMesh& UnitShape(Shape s);

// The shape a MeshRenderer names ("box", "plane", "sphere", "cylinder", "torus", "arch",
// "wedge"); false for another name ("capsule" is drawn as a cylinder and two spheres).
bool ShapeNamed(std::string_view name, Shape& out);

}  // namespace lh::desktop
