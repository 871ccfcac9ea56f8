#pragma once
// What a frame of the scene draws, worked out without the GPU: the camera (a cut scene's takes
// over from the player's; none under a cover over the whole screen), the batches the flashlight's
// shadow needs and those the camera sees (in the rooms it can see into and in its view), nearest
// first with what the player holds last, and the bulbs that light each.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/scene.h"
#include "engine/desktop/components_watch.h"
#include "engine/desktop/mat4.h"
#include "engine/desktop/scene_batches.h"
#include "engine/desktop/ui_layout.h"

namespace lh {
class Camera;
class RigidbodyFirstPersonController;
}  // namespace lh

namespace lh::desktop {

Mat4 Perspective(float fovyDeg, float aspect, float nearPlane, float farPlane);
// A view from an eye looking along `fwd`, with `right` drawn to the right of the screen.
Mat4 View(const Vec3& eye, const Vec3& right, const Vec3& up, const Vec3& fwd);

struct PlannedDraw {
  const BatchKey* key;
  const Batch* batch;
  std::uint64_t lights;  // the batch's bulbs (numbers into FramePlan::bulbs), each + 1, a byte each
  float distance;
  std::uint64_t pieces;  // the batch's pieces drawn, a bit each
  int triangles;         // in those pieces
};

struct Bulb {
  std::array<float, 3> position{}, colour{};  // the colour with its intensity and flicker
  float range = 0;
  // The room it hangs in, walls included, which it lights and nothing beyond: a bulb casts no
  // shadow, and its light would fall through a wall or under a shut door into the next room.
  Box room{{-1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, 1e9f}};
};

class FramePlan {
 public:
  static constexpr int kMaxBulbs = 32;
  // Plans a frame of `scene` for a screen of width × height; false when the house is not drawn.
  bool Make(const Scene& scene, const UiLayout& ui, int width, int height, double time);

  SceneBatches& Batches() { return batches_; }
  const SceneBatches& Batches() const { return batches_; }

  Vec3 eye{}, fwd{}, right{}, up{}, flashPos{}, flashDir{};
  // Whether the view turns the house's triangles over (the camera's right, up and forward are
  // left-handed, as the house's axes are): their fronts then wind clockwise on the screen. The
  // same for the flashlight's view of them.
  bool mirrored = false, lightMirrored = false;
  Mat4 viewProj, lightVP;
  std::vector<Bulb> bulbs;
  std::vector<PlannedDraw> shadow;               // into the flashlight's shadow map
  std::vector<PlannedDraw> colour;               // onto the screen, in this order
  int shadowTriangles = 0, colourTriangles = 0;  // what each pass draws

 private:
  // The camera drawn from: a cut scene's that is on, else the player's.
  const Camera* ViewCamera(const Scene& scene, const RigidbodyFirstPersonController*& player);

  SceneBatches batches_;
  // The scene's cameras and players, found again when its components change.
  ComponentsWatch watch_;
  std::vector<Ref<const Camera>> cameras_;
  std::vector<Ref<const RigidbodyFirstPersonController>> players_;
};

}  // namespace lh::desktop
