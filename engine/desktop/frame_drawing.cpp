/*
 * Draws the active scene with its UI and cards, either as play shows it or as a plain still. Both
 * paths apply the game's quality settings first and take one clock reading for the scene and the
 * cards. Open has to succeed before either runs, since they use the renderer unchecked, and Close
 * drops it.
 */
#include "engine/desktop/frame_drawing.h"

#include <epoxy/gl.h>

#include <chrono>

#include "engine/desktop/ad_card.h"
#include "engine/desktop/ad_cover.h"
#include "engine/desktop/caption_dials.h"
#include "engine/desktop/notice_line.h"

namespace lh::desktop {

bool FrameDrawing::Open(std::string& why) {
  renderer_ = std::make_unique<Renderer>();
  return renderer_->Init(why);
}

std::vector<CardPart> FrameDrawing::Cards(double now) {
  Runtime& runtime = screen_.Game();
  const AdPanel* ad = OpenAd(runtime);
  const float scale = screen_.Laid().Scale();
  std::vector<CardPart> parts =
      ad ? AdCard(*ad, now, screen_.Width(), screen_.Height(), scale) : std::vector<CardPart>{};
  // The pad's focus frame gives way to an open ad, while the notice is added in both cases.
  if (!ad) pad_.FocusFrame(parts);
  AddNoticeLine(runtime.App().Notice(), screen_.Width(), screen_.Laid().Scale(), parts);
  return parts;
}

void FrameDrawing::Settle() {
  // Read again before each draw, so a changed setting shows in the next frame.
  const DrawQuality& q = screen_.Game().Quality();
  renderer_->SetRenderScale(q.renderScale);
  renderer_->SetShadows(q.shadows);
  renderer_->SetSmooth(q.smooth);
}

void FrameDrawing::Render(bool swap) {
  Runtime& runtime = screen_.Game();
  const Scene* s = runtime.ActiveScene();
  if (!s) return;
  const UiLayout& layout = screen_.Layout();
  std::vector<Overlay> overlays;
  if (const auto* f = input_.MoveFinger()) {
    // The ring round where the thumb landed and the knob under it, within the ring, both kept
    // clear of the middle of the view.
    const float r = 110.0f * layout.Scale() * 1.5f;
    const Vec2 centre = TouchControls::RingCentre(f->origin, r, screen_.Width());
    Vec2 knob = f->last - f->origin;
    // At scale 1 the ring's radius is 165, so a thumb dragged 330 pixels has its offset halved and
    // the knob's centre stops on the ring.
    if (const float l = knob.Length(); l > r) knob = knob * (r / l);
    overlays.push_back({centre, r, {1, 1, 1, 0.6f}});
    overlays.push_back({centre + knob, r * 0.45f, {1, 0.8f, 0.7f, 0.9f}});
  }
  AddCaptionDials(runtime.Engine().audio, layout, *renderer_, overlays);
  // Timing starts here, so it includes the settings and the cards but not the overlays built
  // above.
  const auto t0 = std::chrono::steady_clock::now();
  const double now = runtime.GetClock().RealTime();
  Settle();
  const FrameStats st =
      renderer_->Draw(*s, layout, screen_.Width(), screen_.Height(), now, overlays, Cards(now));
  if (swap)
    SDL_GL_SwapWindow(screen_.Sdl());
  else
    glFinish();
  if (stats_) {
    // A swap can return before the GPU is done; waiting makes the time cover the drawing itself.
    // Unswapped frames have already waited.
    if (swap) glFinish();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(err_,
                 "frame %s %.2f ms %d draw calls %d meshes %d remade %d shadow triangles %d house "
                 "triangles\n",
                 s->Name().c_str(), ms, st.drawCalls, st.meshes, st.remade, st.shadowTriangles,
                 st.houseTriangles);
  }
}

FrameStats FrameDrawing::Still() {
  Runtime& runtime = screen_.Game();
  const Scene* s = runtime.ActiveScene();
  if (!s) return {};
  const UiLayout& layout = screen_.Layout();
  const double now = runtime.GetClock().RealTime();
  Settle();
  // The empty list leaves out the joystick and the dials.
  const FrameStats st =
      renderer_->Draw(*s, layout, screen_.Width(), screen_.Height(), now, {}, Cards(now));
  glFinish();
  return st;
}

}  // namespace lh::desktop
