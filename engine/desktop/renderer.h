#pragma once
// Draws a scene with OpenGL 3.3 core: the house lit at night (a little ambient light, the
// player's flashlight from the camera with its shadow map, the scene's bulbs, some flickering,
// distance fog), then the UI in screen space on top. What it draws is planned without the GPU
// (engine/desktop/frame_plan.h): the scene's meshes in batches, of the rooms the camera sees into.
// Needs a current GL context.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene.h"
#include "engine/desktop/png_file.h"
#include "engine/desktop/ui_layout.h"

namespace lh::desktop {

// A circle the touch controls draw over the UI (the joystick's knob).
struct Overlay {
  Vec2 centre{};
  float radius = 0;
  Color color{};
};

// A piece of a card drawn over everything, the UI too (the full-screen ad): a flat rectangle, or,
// with `text`, a line of text centred in the rectangle.
struct CardPart {
  ScreenRect rect;
  Color color{};
  std::string text;
  float textPixels = 0;
};

struct FrameStats {
  int drawCalls = 0;
  int meshes = 0;
  int remade = 0;  // batches whose triangles were made again this frame
  int shadowTriangles = 0, houseTriangles = 0;  // what the shadow and house passes drew
};

// The most draw calls the UI takes in a frame (its large parts drawn on their own).
constexpr int kMostUiDrawCalls = 6;

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // False, with the reason, when the shaders or the font cannot be set up.
  bool Init(std::string& error);
  // Draws `scene` into the current framebuffer of width × height pixels. `time` drives flicker.
  // The card's parts, if any, go over everything else in their order.
  FrameStats Draw(const Scene& scene, const UiLayout& ui, int width, int height, double time,
                  const std::vector<Overlay>& overlays, const std::vector<CardPart>& card = {});
  // How wide a line of text is drawn at `pixelSize` (before a label shrinks it to fit).
  float TextWidth(std::string_view line, float pixelSize) const;
  // The pixels of the last frame drawn (before the swap).
  Picture ReadPixels(int width, int height) const;
  // The house's share of the screen's resolution in each direction (the UI is always sharp).
  void SetRenderScale(float scale) {
    renderScale_ = scale < 0.25f ? 0.25f : (scale > 1 ? 1 : scale);
  }
  // Whether the flashlight casts shadows (without, its shadow map is not drawn at all).
  void SetShadows(bool on) { shadows_ = on; }
  // Whether the house's picture is scaled up smoothly or in blocks of whole pixels (cheaper).
  void SetSmooth(bool on) { smooth_ = on; }

 private:
  struct Gl;
  std::unique_ptr<Gl> gl_;
  float renderScale_ = 0.4f;
  bool shadows_ = true;
  bool smooth_ = true;
};

}  // namespace lh::desktop
