/*
 * Starts the game's house scene without a player at the controls and writes a two-floor plan of it
 * as a PNG. HouseMapMain reads the arguments, sets up the runtime, runs one frame and then hands
 * the live scene's data to HouseMap. HouseMap sorts things by height onto a floor and converts
 * metres to pixels, while Canvas does the drawing into one shared picture. Layers are painted in
 * order, solids, navigation mesh, then markers, so a later one covers or tints what is below it.
 */
#include "app/house_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "app/game_setup.h"
#include "characters/enemy_controller.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/desktop/png_file.h"
#include "engine/engine.h"
#include "engine/navigation/navigation_system.h"
#include "level/game_manager.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace lh::app {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

constexpr float kScale = 18;  // pixels a metre
// The part of the world that is drawn, in metres. The picture's size follows from it, and anything
// far enough outside is cut off by Canvas::Put.
constexpr float kMinX = -3, kMaxX = 43, kMinZ = -9, kMaxZ = 33;
constexpr int kMargin = 20;
constexpr float kUpperFloor = 3;  // what lies above this height is on the upper floor
constexpr float kStorey = 6;

constexpr Rgb kBackground{24, 24, 28};
constexpr Rgb kSolid{120, 116, 110};
constexpr Rgb kFurniture{132, 94, 60};
constexpr Rgb kKept{78, 158, 92};
constexpr Rgb kIsland{222, 146, 40};
constexpr Rgb kClosedGate{206, 52, 52};
constexpr Rgb kOpenGate{72, 116, 210};
constexpr Rgb kRevive{232, 70, 220};
constexpr Rgb kWhite{250, 250, 250};
constexpr Rgb kBlack{0, 0, 0};
// Patrol sets take these in turn, and the ninth set starts again at the first colour. The number
// beside each point still tells such sets apart.
constexpr std::array<Rgb, 8> kSets{{{255, 235, 80},
                                    {90, 230, 240},
                                    {255, 160, 200},
                                    {180, 255, 120},
                                    {255, 120, 60},
                                    {170, 150, 255},
                                    {250, 250, 250},
                                    {120, 200, 255}}};

// Digits of three by five dots, a row a number (the top bit is the left dot).
constexpr std::array<std::array<std::uint8_t, 5>, 10> kDigits{{{7, 5, 5, 5, 7},
                                                               {2, 6, 2, 2, 7},
                                                               {7, 1, 7, 4, 7},
                                                               {7, 1, 7, 1, 7},
                                                               {5, 5, 7, 1, 1},
                                                               {7, 4, 7, 1, 7},
                                                               {7, 4, 7, 5, 7},
                                                               {7, 1, 1, 1, 1},
                                                               {7, 5, 7, 5, 7},
                                                               {7, 5, 7, 1, 7}}};

struct Point {
  float x, y;
};

// An RGBA picture with simple drawing on it. Its shapes reach the pixels through Put, so clipping
// and blending are settled in one place and callers may pass shapes that run over the edge.
class Canvas {
 public:
  Canvas(int width, int height) {
    picture_.width = width;
    picture_.height = height;
    // Resizing leaves the bytes at zero, so the loop below paints the background and makes each
    // pixel opaque.
    picture_.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) Put(x, y, kBackground, 1);
  }

  void Put(int x, int y, const Rgb& c, float alpha) {
    // The bounds check comes before the address is worked out; a negative x or y would otherwise
    // become a huge index.
    if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
    std::uint8_t* p = &picture_.rgba[(static_cast<std::size_t>(y) * picture_.width + x) * 4];
    // Mixes with what is already there: a value of 78 at alpha 0.85 over 120 gives 18 + 66.3,
    // stored as 84. Drawing the same pixel twice with a partial alpha therefore tints it twice.
    for (int k = 0; k < 3; ++k)
      p[k] = static_cast<std::uint8_t>(std::lround(p[k] * (1 - alpha) + c[k] * alpha));
    p[3] = 255;
  }

  // A convex polygon, filled by pixel centres.
  void Fill(const std::vector<Point>& poly, const Rgb& c, float alpha = 1) {
    // A face seen edge on still has its corners but no area, and may fill nothing; fewer than
    // three corners are not a polygon at all.
    if (poly.size() < 3) return;
    float top = poly[0].y, bottom = poly[0].y;
    for (const Point& p : poly) {
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
    for (int y = static_cast<int>(std::floor(top)); y <= static_cast<int>(std::ceil(bottom)); ++y) {
      const float cy = static_cast<float>(y) + 0.5f;
      // A row that no edge crosses keeps left far above right, so the pixel loop does not run.
      // Keeping just the outermost crossings is what limits this to convex shapes: a notch would
      // be filled in.
      float left = 1e9f, right = -1e9f;
      for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point& a = poly[i];
        const Point& b = poly[(i + 1) % poly.size()];
        // One end of the edge counts and the other does not, so a corner exactly on the row's
        // centre is not missed between two edges that pass through it. Level edges fail both
        // tests, which also keeps the division below from being by zero.
        if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy)) {
          const float x = a.x + (cy - a.y) / (b.y - a.y) * (b.x - a.x);
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
      // Starts at the first pixel whose centre is at or right of the left crossing. From 2.2 to
      // 5.0 this fills pixels 2, 3 and 4, with centres 2.5 to 4.5.
      for (int x = static_cast<int>(std::ceil(left - 0.5f)); static_cast<float>(x) + 0.5f <= right;
           ++x)
        Put(x, y, c, alpha);
    }
  }

  void Outline(const std::vector<Point>& poly, const Rgb& c, float alpha = 1) {
    // The modulo closes the shape from the last corner to the first. Lines include both ends, so
    // with a partial alpha the corners come out stronger than the sides.
    for (std::size_t i = 0; i < poly.size(); ++i)
      Line(poly[i], poly[(i + 1) % poly.size()], c, alpha);
  }

  void Line(Point a, Point b, const Rgb& c, float alpha = 1) {
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    // At least one step per pixel of length leaves no gaps. The minimum of one keeps t defined
    // when both ends are the same point.
    const int steps = std::max(1, static_cast<int>(std::ceil(length)));
    for (int i = 0; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      Put(static_cast<int>(a.x + (b.x - a.x) * t), static_cast<int>(a.y + (b.y - a.y) * t), c,
          alpha);
    }
  }

  void Disc(Point centre, float radius, const Rgb& c) {
    for (int y = static_cast<int>(centre.y - radius); y <= static_cast<int>(centre.y + radius); ++y)
      for (int x = static_cast<int>(centre.x - radius); x <= static_cast<int>(centre.x + radius);
           ++x)
        if (std::hypot(static_cast<float>(x) + 0.5f - centre.x,
                       static_cast<float>(y) + 0.5f - centre.y) <= radius)
          Put(x, y, c, 1);
  }

  void Ring(Point centre, float radius, float width, const Rgb& c) {
    for (int y = static_cast<int>(centre.y - radius); y <= static_cast<int>(centre.y + radius); ++y)
      for (int x = static_cast<int>(centre.x - radius); x <= static_cast<int>(centre.x + radius);
           ++x) {
        const float d = std::hypot(static_cast<float>(x) + 0.5f - centre.x,
                                   static_cast<float>(y) + 0.5f - centre.y);
        // The width is taken inwards: radius 10 and width 3 colour the distances from 7 to 10.
        if (d <= radius && d >= radius - width) Put(x, y, c, 1);
      }
  }

  // A number in dots of `size` pixels, its top left corner at `at`.
  void Number(Point at, int n, int size, const Rgb& c) {
    // The number must not be negative, since a minus sign would index outside the digit table.
    // Each digit advances four dots, three for itself and one for the gap, so at size 2 digits
    // start 8 pixels apart.
    const std::string text = std::to_string(n);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto& rows = kDigits[static_cast<std::size_t>(text[i] - '0')];
      for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 3; ++col)
          if (rows[static_cast<std::size_t>(r)] & (4 >> col))
            for (int dy = 0; dy < size; ++dy)
              for (int dx = 0; dx < size; ++dx)
                Put(static_cast<int>(at.x) + (static_cast<int>(i) * 4 + col) * size + dx,
                    static_cast<int>(at.y) + r * size + dy, c, 1);
    }
  }

  const desktop::Picture& Picture() const { return picture_; }

 private:
  desktop::Picture picture_;
};

void ForEachObject(SceneObject& o, const std::function<void(SceneObject&)>& f) {
  // An inactive object ends the walk here, so its children are passed over even if they are active
  // themselves.
  if (!o.ActiveSelf()) return;
  f(o);
  for (const auto& c : o.Children()) ForEachObject(*c, f);
}

// The corners of a box on an object, in the world.
std::array<Vec3, 8> BoxCorners(const SceneObject& o, const Vec3& center, const Vec3& size) {
  // The bits of a corner's index give its side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
  // thus high x, low y, high z. Faces depends on this numbering.
  std::array<Vec3, 8> corners;
  const Vec3 h{std::fabs(size.x) / 2, std::fabs(size.y) / 2, std::fabs(size.z) / 2};
  for (int i = 0; i < 8; ++i)
    corners[static_cast<std::size_t>(i)] = o.TransformPoint(
        center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
  return corners;
}

// The box's six faces: seen from above, together they cover its outline on the ground however
// it is turned.
std::array<std::vector<Vec3>, 6> Faces(const std::array<Vec3, 8>& c) {
  // Neighbouring corners in each list differ in one bit, so the outline follows the box's edges.
  // In plain counting order, such as 0, 1, 2, 3, it would cross itself and Fill would get no
  // convex shape.
  return {{{c[0], c[1], c[3], c[2]},
           {c[4], c[5], c[7], c[6]},
           {c[0], c[1], c[5], c[4]},
           {c[2], c[3], c[7], c[6]},
           {c[0], c[2], c[6], c[4]},
           {c[1], c[3], c[7], c[5]}}};
}

// Lays the two floors side by side on one canvas and draws the house's parts and markers there.
// Whatever is drawn later lies on top, so the caller's order matters.
class HouseMap {
 public:
  HouseMap()
      : width_(static_cast<int>((kMaxX - kMinX) * kScale)),
        height_(static_cast<int>((kMaxZ - kMinZ) * kScale)),
        canvas_(2 * width_ + 3 * kMargin, height_ + 2 * kMargin) {}

  // Floor 0 is drawn on the left, floor 1 on the right; north is up.
  Point At(int floor, const Vec3& p) const {
    // The world's origin lands at pixel (74, 614) on floor 0 and at (922, 614) on floor 1. z is
    // subtracted from its maximum because picture rows count downwards.
    return {static_cast<float>(kMargin + floor * (width_ + kMargin)) + (p.x - kMinX) * kScale,
            static_cast<float>(kMargin) + (kMaxZ - p.z) * kScale};
  }
  std::vector<Point> At(int floor, const std::vector<Vec3>& outline) const {
    std::vector<Point> out;
    for (const Vec3& p : outline) out.push_back(At(floor, p));
    return out;
  }
  static int FloorOf(float y) { return y < kUpperFloor ? 0 : 1; }

  // What stands in the way of a body on each floor: walls and furniture.
  void Solids(Scene& scene) {
    // Takes enabled, solid boxes marked static for navigation. A box with a Rigidbody on its
    // object or above it is left out, as it can move.
    for (const auto& root : scene.Roots())
      ForEachObject(*root, [&](SceneObject& o) {
        for (const auto& c : o.Components()) {
          const auto* box = dynamic_cast<const BoxCollider*>(c.get());
          if (!box || !box->Enabled() || box->isTrigger || !box->navigationStatic ||
              o.GetComponentInParent<Rigidbody>())
            continue;
          const auto corners = BoxCorners(o, box->center, box->size);
          float low = corners[0].y, high = corners[0].y;
          for (const Vec3& p : corners) {
            low = std::min(low, p.y);
            high = std::max(high, p.y);
          }
          for (int floor = 0; floor < 2; ++floor) {
            // Each floor is tested separately instead of through FloorOf, so a wall from 0 to 8
            // metres appears on both. A slab whose top is 0.2 above the feet is skipped.
            const float feet = static_cast<float>(floor) * kStorey;
            if (high < feet + 0.3f || low > feet + 2.0f) continue;  // not in a body's way
            for (const auto& face : Faces(corners))
              canvas_.Fill(At(floor, face), box->navigationWalkable ? kSolid : kFurniture);
          }
        }
      });
  }

  void Mesh(const std::vector<NavigationSystem::MeshPolygon>& polygons) {
    for (const auto& p : polygons) {
      // An empty outline gets height 0 and draws nothing, which avoids reading a first corner that
      // is not there.
      float low = p.outline.empty() ? 0 : p.outline[0].y, high = low;
      for (const Vec3& v : p.outline) {
        low = std::min(low, v.y);
        high = std::max(high, v.y);
      }
      // Being a gate comes first: a gate is coloured by whether it is closed, and kept is looked
      // at for the other polygons alone.
      const Rgb colour = p.gate ? (p.closed ? kClosedGate : kOpenGate) : p.kept ? kKept : kIsland;
      // A polygon that spans the dividing height, say from 1 to 5 metres on a stair, is drawn on
      // both floors.
      for (int floor = FloorOf(low); floor <= FloorOf(high); ++floor) {
        canvas_.Fill(At(floor, p.outline), colour, 0.85f);
        canvas_.Outline(At(floor, p.outline), kBlack, 0.25f);
      }
    }
  }

  void PatrolPoint(int set, const Vec3& p) {
    const int floor = FloorOf(p.y);
    const Point c = At(floor, p);
    // Labels count sets from 1, while the colour uses the index from 0.
    const Rgb& colour = kSets[static_cast<std::size_t>(set) % kSets.size()];
    canvas_.Disc(c, 6, kBlack);
    canvas_.Disc(c, 4.5f, colour);
    canvas_.Number({c.x + 7, c.y - 5}, set + 1, 2, colour);
  }

  void RevivePoint(int index, const Vec3& p) {
    const Point c = At(FloorOf(p.y), p);
    canvas_.Ring(c, 10, 3, kRevive);
    canvas_.Number({c.x - 13, c.y + 9}, index, 3, kRevive);
  }

  void EnemyStart(const Vec3& p) {
    const Point c = At(FloorOf(p.y), p);
    canvas_.Disc(c, 8, kBlack);
    canvas_.Disc(c, 6, kWhite);
    canvas_.Disc(c, 2.5f, kBlack);
  }

  const desktop::Picture& Picture() const { return canvas_.Picture(); }

 private:
  // These must stay declared before canvas_: members are initialised in this order, and the canvas
  // size is computed from them. With the present limits they are 828 and 756, giving a picture of
  // 1716 by 796.
  int width_, height_;
  Canvas canvas_;
};

}  // namespace

// Returns 0 when the picture is written, 2 when the arguments or the game's start fail, and 1 when
// the file cannot be written.
int HouseMapMain(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  std::filesystem::path content = DefaultContentDir();
  std::filesystem::path file;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A trailing --content without a folder fails this test, and its dash keeps it from being
    // taken as the file name, so it ends as an unknown option. A second file name does too.
    if (args[i] == "--content" && i + 1 < args.size()) {
      content = args[++i];
    } else if (file.empty() && !args[i].empty() && args[i][0] != '-') {
      file = args[i];
    } else {
      std::fprintf(err, "lockhouse house-map: unknown option \"%s\" (see lockhouse --help)\n",
                   args[i].c_str());
      return 2;
    }
  }
  if (file.empty()) {
    std::fprintf(err, "lockhouse house-map: name the picture to write (a .png file)\n");
    return 2;
  }
  RuntimeConfig config;
  config.storePath.clear();  // a store in memory: enemy mode, as a new player plays
  Runtime runtime(config, InstallEngineServices);
  std::string why;
  // The component types and scenes have to be registered before StartScene can find GamePlay by
  // name.
  if (!SetUpGame(runtime, content, why)) {
    std::fprintf(err, "lockhouse house-map: %s\n", why.c_str());
    return 2;
  }
  NavigationSystem* nav = NavigationSystem::Of(runtime.Engine());
  if (!nav || !runtime.StartScene("GamePlay")) {
    std::fprintf(err, "lockhouse house-map: the scene \"GamePlay\" does not start\n");
    return 2;
  }
  runtime.Frame();  // every component has started: the enemy knows its patrols
  Scene* scene = runtime.ActiveScene();
  EnemyController* enemy = EnemyController::instance();
  GameManager* game = GameManager::instance();
  if (!scene || !enemy || !game) {
    std::fprintf(err, "lockhouse house-map: the scene \"GamePlay\" has no enemy or no level\n");
    return 2;
  }
  HouseMap map;
  map.Solids(*scene);
  // The mesh is asked for with the enemy's own agent, and drawn after the solids because it is
  // partly see-through and lets them show.
  map.Mesh(nav->Polygons(enemy->agent.get()));
  for (std::size_t s = 0; s < enemy->patrolPoints.size(); ++s)
    for (const Ref<SceneObject>& point : enemy->patrolPoints[s].patrolPoints)
      if (point) map.PatrolPoint(static_cast<int>(s), point->Position());
  if (game->enemySpawnPoints)
    if (SceneObject* start = game->enemySpawnPoints->Child(0)) map.EnemyStart(start->Position());
  // The numbers on the map are the child indices 0 to 2, so a missing child leaves its number out
  // and does not shift the others.
  if (game->playerSpawnPoint)
    for (int i = 0; i < 3; ++i)
      if (SceneObject* point = game->playerSpawnPoint->Child(i))
        map.RevivePoint(i, point->Position());
  if (!desktop::WritePng(file, map.Picture(), why)) {
    std::fprintf(err, "lockhouse house-map: %s\n", why.c_str());
    return 1;
  }
  std::fprintf(out, "wrote %s\n", file.c_str());
  return 0;
}

}  // namespace lh::app
