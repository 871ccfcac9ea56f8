#pragma once
// What the renderer draws: meshes with materials, and lights. A scene object without a mesh is
// not drawn (its colliders may still be shown by the renderer's collider fallback).

#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object_ref.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace lh {

// A primitive mesh at the object's pose: "box", "cylinder", "sphere", "capsule", "plane",
// "torus" (a ring lying flat, its tube a fifth of its width), "arch" (the upper half of an upright
// ring, its feet at the bottom of the size) or "wedge" (a box sloping from its top back edge to its
// bottom front edge). `size` is the full extent in metres along each local axis; `rotation` turns
// the shape about `center`, which offsets it. Models are made of several of them.
class MeshRenderer final : public Component {
 public:
  std::string mesh = "box";
  Vec3 size{1, 1, 1};
  Vec3 center{};
  Quat rotation{};
  Color color{0.6f, 0.6f, 0.6f, 1};
  float roughness = 0.8f;
  // A procedural texture over the colour: "", "wood", "plaster", "metal", "tiles" or "fabric".
  std::string texture;
  // Glows by itself (a bulb, the enemy's eyes): unlit and fog-free.
  bool emissive = false;
  // A limb of a figure, swung about the object's origin (its shoulder or hip) as the nearest
  // animation controller above it walks, runs or attacks: "leftArm", "rightArm", "leftLeg",
  // "rightLeg"; empty for a mesh that does not swing.
  std::string limb;
};

// A point light; the renderer adds the player's flashlight at the camera itself.
class Light final : public Component {
 public:
  Color color{1.0f, 0.85f, 0.6f, 1};
  float intensity = 1;
  float range = 10;
  bool flicker = false;  // a failing bulb
};

// A room of the house, for drawing: the box of `size` (full extents, along the world's axes)
// centred on the object. The renderer draws the rooms the camera can see: the one it stands in
// and those it sees into through the doorways that join them; a camera in no room sees them all.
class RenderRoom final : public Component {
 public:
  Vec3 size{1, 1, 1};
};

// An opening between rooms (a doorway, the open stair well): the box of `size` centred on the
// object, reaching a little into the rooms on both sides, which it joins. While the solid boxes
// of its `doors` (their leaves) fill the opening, it is shut and nothing is seen through it.
class RenderDoorway final : public Component {
 public:
  Vec3 size{1, 1, 1};
  std::vector<Ref<SceneObject>> doors;
};

}  // namespace lh
