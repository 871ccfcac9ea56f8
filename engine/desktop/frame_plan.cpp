#include "engine/desktop/frame_plan.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/input.h"
#include "platform/render.h"

namespace lh::desktop {
namespace {

// Where the flashlight is held from the eye (right of it and below it), and how far ahead along
// the view it is aimed: at arm's length.
constexpr float kFlashRight = 0.08f, kFlashBelow = 0.06f, kFlashAimAt = 1.0f;

// The six planes of a view-projection's frustum, each (a, b, c, d) with the inside positive.
struct Frustum {
  std::array<std::array<float, 4>, 6> planes{};
  explicit Frustum(const Mat4& vp) {
    for (int i = 0; i < 3; ++i)
      for (int sign = -1; sign <= 1; sign += 2) {
        auto& pl = planes[static_cast<std::size_t>(i * 2 + (sign > 0 ? 1 : 0))];
        for (int c = 0; c < 4; ++c)
          pl[static_cast<std::size_t>(c)] = vp.at(3, c) + static_cast<float>(sign) * vp.at(i, c);
        const float l = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
        for (float& v : pl) v /= l;
      }
  }
  bool Sees(const Vec3& c, float r) const {
    for (const auto& pl : planes)
      if (pl[0] * c.x + pl[1] * c.y + pl[2] * c.z + pl[3] < -r) return false;
    return true;
  }
  // Whether a box in the world may be in it: no plane has all of its corners outside.
  bool Sees(const Box& b) const {
    for (const auto& pl : planes) {
      const float x = pl[0] > 0 ? b.hi.x : b.lo.x, y = pl[1] > 0 ? b.hi.y : b.lo.y,
                  z = pl[2] > 0 ? b.hi.z : b.lo.z;
      if (pl[0] * x + pl[1] * y + pl[2] * z + pl[3] < 0) return false;
    }
    return true;
  }
};

// The pieces of a batch that pass `keep`, a bit each, and the triangles they hold. A batch that
// moves is one piece, already judged as a whole.
template <class Keep>
std::uint64_t PiecesKept(const Batch& b, bool moving, int& triangles, Keep keep) {
  std::uint64_t mask = 0;
  triangles = 0;
  for (std::size_t i = 0; i < b.pieces.size(); ++i)
    if (moving || keep(b.pieces[i])) {
      mask |= std::uint64_t{1} << i;
      triangles += static_cast<int>(b.pieces[i].count / 3);
    }
  return mask;
}

float Flicker(double time, std::size_t seed) {
  const double s = static_cast<double>(seed % 97);
  const double v = std::sin(time * 13.0 + s) * std::sin(time * 7.3 + s * 2.1) +
                   std::sin(time * 31.0 + s * 0.7) * 0.5;
  return v > 0.9 ? 0.1f : static_cast<float>(0.85 + 0.15 * std::sin(time * 50.0 + s));
}

}  // namespace

Mat4 Perspective(float fovyDeg, float aspect, float n, float f) {
  Mat4 p;
  const float t = 1.0f / std::tan(fovyDeg * kDegToRad / 2);
  p.m.fill(0);
  p.at(0, 0) = t / aspect;
  p.at(1, 1) = t;
  p.at(2, 2) = (f + n) / (n - f);
  p.at(2, 3) = 2 * f * n / (n - f);
  p.at(3, 2) = -1;
  return p;
}

Mat4 View(const Vec3& eye, const Vec3& right, const Vec3& up, const Vec3& fwd) {
  Mat4 v;
  const Vec3 rows[3] = {right, up, -fwd};
  for (int i = 0; i < 3; ++i) {
    v.at(i, 0) = rows[i].x;
    v.at(i, 1) = rows[i].y;
    v.at(i, 2) = rows[i].z;
    v.at(i, 3) = -Vec3::Dot(rows[i], eye);
  }
  return v;
}

const Camera* FramePlan::ViewCamera(const Scene& scene,
                                    const RigidbodyFirstPersonController*& player) {
  if (watch_.Changed(scene)) {
    cameras_.clear();
    players_.clear();
    for (const Component* c : scene.CreatedComponents()) {
      if (const auto* p = dynamic_cast<const RigidbodyFirstPersonController*>(c))
        players_.push_back(p);
      if (const auto* cam = dynamic_cast<const Camera*>(c)) cameras_.push_back(cam);
    }
  }
  // The last player that is live, as the scene created them.
  player = nullptr;
  for (const auto& p : players_)
    if (p && p->IsActiveAndEnabled()) player = p.get();
  // A cut-scene camera that is on takes over from the player's.
  const SceneObject* playerCam = player ? player->camera.get() : nullptr;
  const Camera* camera = nullptr;
  for (const auto& ref : cameras_) {
    const Camera* cam = ref.get();
    if (!cam || !cam->IsActiveAndEnabled()) continue;
    if (!camera || &camera->Object() == playerCam) camera = cam;
  }
  return camera;
}

bool FramePlan::Make(const Scene& scene, const UiLayout& ui, int width, int height, double time) {
  shadow.clear();
  colour.clear();
  bulbs.clear();
  shadowTriangles = colourTriangles = 0;
  const RigidbodyFirstPersonController* player = nullptr;
  const Camera* camera = ViewCamera(scene, player);
  if (!camera) return false;
  // Under a cover that hides the whole screen (the black of the opening's lead-in, a fader gone
  // dark) the house is not drawn at all.
  for (const UiItem& item : ui.Items()) {
    if (!item.image) continue;
    const std::string& sprite = item.image->sprite;
    if ((sprite == "black" || sprite == "splash") && item.image->color.a * item.fade >= 0.999f &&
        item.rect.x <= 0 && item.rect.y <= 0 && item.rect.x + item.rect.w >= width &&
        item.rect.y + item.rect.h >= height)
      return false;
  }

  const SceneObject& co = camera->Object();
  eye = co.Position(), fwd = co.Forward(), right = co.Right(), up = co.Up();
  mirrored = Vec3::Dot(Vec3::Cross(right, up), fwd) > 0;
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
  viewProj = Perspective(camera->fieldOfView, aspect, camera->nearPlane,
                         std::min(camera->farPlane, 120.0f)) *
             View(eye, right, up, fwd);
  batches_.Update(scene, player ? &player->Object() : nullptr, &co, time);
  // The flashlight sits a little right of and below the eye, and casts the shadows; what the
  // player holds casts none. It is aimed at the crosshair at arm's length, so that its spot
  // covers the crosshair from there on as far as it reaches (it points a few degrees across the
  // view beyond, well inside its bright middle).
  flashPos = eye + right * kFlashRight - up * kFlashBelow;
  flashDir = (eye + fwd * kFlashAimAt - flashPos).Normalized();
  const Vec3 flashRight = (right - flashDir * Vec3::Dot(right, flashDir)).Normalized();
  const Vec3 flashUp = Vec3::Cross(flashDir, flashRight);
  lightVP = Perspective(70, 1, 0.3f, 40) * View(flashPos, flashRight, flashUp, flashDir);
  lightMirrored = Vec3::Dot(Vec3::Cross(flashRight, flashUp), flashDir) > 0;

  // What the camera can see into: its room and those beyond the doorways it sees. Shadows come
  // from the rooms seen, whether or not the caster itself is on the screen.
  RoomVisibility& rooms = batches_.Rooms();
  rooms.See(eye, viewProj);
  const auto inSeenRoom = [&](std::uint32_t reach) {
    if (!rooms.Inside() || !reach) return true;
    for (int i = 0; i < rooms.Rooms() && i < 32; ++i)
      if ((reach >> i & 1u) && rooms.Seen(i)) return true;
    return false;
  };
  // Of a room's still geometry, only the pieces in the light's cone that cast.
  const Frustum lightView(lightVP);
  for (const auto& [key, b] : batches_.Batches()) {
    if (b.emissive || b.held || !lightView.Sees(b.centre, b.radius) || !inSeenRoom(b.rooms))
      continue;
    int triangles = 0;
    const std::uint64_t pieces =
        PiecesKept(b, key.anchor != nullptr, triangles, [&](const BatchPiece& p) {
          return p.casts && lightView.Sees(p.box) && inSeenRoom(p.rooms);
        });
    if (!pieces) continue;
    shadow.push_back({&key, &b, 0, 0, pieces, triangles});
    shadowTriangles += triangles;
  }

  // The bulbs, each lighting the batches it reaches (at most four a batch, the nearest to it):
  // chosen by where the batch is, not by where the camera is, so that no floor changes its light
  // as the player walks.
  for (const SceneObject* lo : batches_.Lights()) {
    if (static_cast<int>(bulbs.size()) == kMaxBulbs) break;
    const Light& l = *lo->GetComponent<Light>();
    const float k =
        l.intensity * (l.flicker ? Flicker(time, std::hash<std::string>{}(lo->Name())) : 1);
    const Vec3 p = lo->Position();
    Bulb& bulb = bulbs.emplace_back(Bulb{
        {p.x, p.y, p.z}, {l.color.r * k, l.color.g * k, l.color.b * k}, std::max(0.1f, l.range)});
    for (int i = 0; i < rooms.Rooms(); ++i)
      if (const Box& room = rooms.Room(i); room.Contains(p)) {
        bulb.room = room;
        break;
      }
  }
  // What the camera sees, nearest first so that the depth test spares hidden pixels, and what
  // the player holds last, over the rest, so that it never sinks into a wall.
  const Frustum view(viewProj);
  for (const auto& [key, b] : batches_.Batches()) {
    if (!b.held && (!view.Sees(b.centre, b.radius) || !rooms.MaySee(b.box, b.rooms, viewProj)))
      continue;
    int triangles = 0;
    const std::uint64_t pieces =
        PiecesKept(b, key.anchor != nullptr, triangles, [&](const BatchPiece& p) {
          return view.Sees(p.box) && rooms.MaySee(p.box, p.rooms, viewProj);
        });
    if (!pieces) continue;
    std::array<std::pair<float, int>, kMaxBulbs> reach{};
    int reached = 0;
    for (std::size_t k = 0; k < bulbs.size(); ++k) {
      const auto& bp = bulbs[k].position;
      const float dl = Vec3::Distance({bp[0], bp[1], bp[2]}, b.centre);
      if (dl < bulbs[k].range + b.radius && bulbs[k].room.Overlaps(b.box))
        reach[static_cast<std::size_t>(reached++)] = {dl, static_cast<int>(k)};
    }
    std::sort(reach.begin(), reach.begin() + reached);
    std::uint64_t set = 0;
    for (int k = 0; k < std::min(reached, 4); ++k)
      set |= static_cast<std::uint64_t>(reach[static_cast<std::size_t>(k)].second + 1) << (8 * k);
    // How far its box is from the eye: the room the camera stands in comes first, after the
    // things that move within a few metres of the camera, which stand before its walls.
    const Vec3 nearest{std::clamp(eye.x, b.box.lo.x, b.box.hi.x),
                       std::clamp(eye.y, b.box.lo.y, b.box.hi.y),
                       std::clamp(eye.z, b.box.lo.z, b.box.hi.z)};
    constexpr float kWalls = 2.5f;
    const float d = std::max(Vec3::Distance(nearest, eye), key.anchor ? 0.0f : kWalls);
    colour.push_back({&key, &b, set, b.held ? 1e9f + d : d, pieces, triangles});
    colourTriangles += triangles;
  }
  std::sort(colour.begin(), colour.end(),
            [](const PlannedDraw& a, const PlannedDraw& b) { return a.distance < b.distance; });
  return true;
}

}  // namespace lh::desktop
