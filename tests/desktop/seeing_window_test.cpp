// What a player sees of the enemy in the dark: standing still 6 m (12 units) down the laundry,
// facing the player, with the room's back wall behind it, under the flashlight, its pale face
// reads lighter than the wall behind it, and its eyes glow red, at each of the settings' qualities
// (the fast one coarser and without the flashlight's shadows). The picture at the default quality
// is kept as enemy-at-6m.png. And a solid thing hides what lies inside it, its back faces culled;
// and the blood of a catch covers the screen's edges in dark red and leaves its middle to see.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "characters/enemy_controller.h"
#include "engine/desktop/png_file.h"
#include "platform/navigation.h"
#include "platform/render.h"
#include "tests/desktop/game_hands.h"
#include "ui/game_settings.h"
#include "ui/ui_manager.h"

namespace lh::test {
namespace {

constexpr int kW = 1280, kH = 720;

// The mean brightness (0..255) of the pixels around `at` (screen pixels, top left origin).
float Brightness(const desktop::Picture& p, Vec2 at, int half) {
  double sum = 0;
  int n = 0;
  for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y)
    for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 4;
      sum += 0.3 * p.rgba[i] + 0.59 * p.rgba[i + 1] + 0.11 * p.rgba[i + 2];
      ++n;
    }
  return n ? static_cast<float>(sum / n) : 0;
}

const SceneObject* Named(const SceneObject& o, const std::string& name) {
  if (o.Name() == name) return &o;
  for (const auto& child : o.Children())
    if (const SceneObject* found = Named(*child, name)) return found;
  return nullptr;
}

// Where a point in the house lands on the screen of the player's camera (top left origin).
Vec2 OnScreen(const Vec3& p) {
  const SceneObject& cam = *app::ThePlayer()->playerCamera;
  const Vec3 d = p - cam.Position();
  const float z = Vec3::Dot(d, cam.Forward());
  const float t = std::tan(60.0f * kDegToRad / 2);  // the camera's vertical field
  const float x = Vec3::Dot(d, cam.Right()) / (z * t * kW / kH);
  const float y = Vec3::Dot(d, cam.Up()) / (z * t);
  return {(x + 1) / 2 * kW, (1 - y) / 2 * kH};
}

// Into the house in enemy mode, the player standing in the laundry's south end looking north up
// the room and the enemy held still at `enemyAt`, facing the player; null without an enemy.
EnemyController* InTheLaundry(Game& g, desktop::Window& w, const Vec3& enemyAt) {
  Hands h{w, g.runtime};
  IntoTheHouse(g, h, "EnemyModeButton");
  EnemyController* enemy = EnemyController::instance();
  if (!enemy) return nullptr;
  enemy->SetEnabled(false);
  if (enemy->agent) enemy->agent->SetEnabled(false);
  enemy->Object().SetPosition(enemyAt);
  enemy->Object().SetRotation(Quat::LookRotation({0, 0, -1}));
  SceneObject& player = app::ThePlayer()->Object();
  player.SetPosition({7, 1.75f, 14});
  player.SetRotation(Quat::LookRotation({0, 0, 1}));
  for (int i = 0; i < 10; ++i) w.Step(false);
  return enemy;
}

TEST(SeeingWindow, TheEnemyAtSixMetresReadsLighterThanTheWallBehindIt) {
  Game g(kW, kH);
  const int rc = InWindow(g, [&](desktop::Window& w) {
    // The enemy held still where the test puts it: 12 units up the laundry from the player, 4
    // before its north wall.
    EnemyController* enemy = InTheLaundry(g, w, {7, 0, 26});
    ASSERT_NE(enemy, nullptr);
    SceneObject& body = enemy->Object();
    app::ThePlayer()->playerCamera->LookAt({7, 3.1f, 26});
    w.Step(false);
    for (const int quality : {PlayerSettings{}.quality, 0, 2}) {
      SCOPED_TRACE("quality " + std::to_string(quality));
      *g.runtime.Engine().drawQuality = PlayerSettings::Drawing(quality);
      const desktop::Picture shot = w.Grab();
      std::string why;
      if (quality == PlayerSettings{}.quality) desktop::WritePng("enemy-at-6m.png", shot, why);
      const SceneObject* head = Named(body, "Head");
      ASSERT_NE(head, nullptr);
      const Vec2 face = OnScreen(head->Position());
      // The wall behind it: beside the enemy, at the height of its face.
      const Vec2 wall = OnScreen({7 + 2.2f, head->Position().y, 30});
      const float f = Brightness(shot, face, 4), b = Brightness(shot, wall, 4);
      EXPECT_GT(f, b * 1.6f) << "the face " << f << " against the wall " << b;
      EXPECT_GT(f, 60) << "a pale face, not a shape in the dark";
      // The eyes: red points that glow whatever the light.
      const SceneObject* eye = Named(body, "EyeL");
      ASSERT_NE(eye, nullptr);
      const Vec2 at = OnScreen(eye->Position());
      int glowing = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int x = static_cast<int>(at.x) + dx, y = static_cast<int>(at.y) + dy;
          const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
          if (shot.rgba[i] > 150 && shot.rgba[i] > 2 * shot.rgba[i + 1]) ++glowing;
        }
      EXPECT_GT(glowing, 0) << "no glowing eye at (" << at.x << ", " << at.y << ")";
    }
  });
  EXPECT_EQ(rc, 0);
}

// The faces turned away from the eye are left out of the drawing, so a solid thing must hide
// what lies inside it: a pale box, and a mirrored one beside it (a size below zero), each with a
// red core, seen head on under the flashlight, show their pale faces and none of the red.
TEST(SeeingWindow, ASolidThingHidesWhatLiesInsideIt) {
  Game g(kW, kH);
  const int rc = InWindow(g, [&](desktop::Window& w) {
    ASSERT_NE(InTheLaundry(g, w, {7, 0, 28}), nullptr);
    Scene& scene = *g.runtime.ActiveScene();
    const Vec3 at[2] = {{6.6f, 3.1f, 17}, {7.4f, 3.1f, 17}};
    for (int k = 0; k < 2; ++k) {
      SceneObject& box = scene.CreateObject("PaleBox");
      box.SetPosition(at[k]);
      auto& shell = box.AddComponent<MeshRenderer>();
      shell.size = {k ? -0.6f : 0.6f, 0.6f, 0.6f};
      shell.color = {0.8f, 0.8f, 0.75f, 1};
      auto& core = box.AddComponent<MeshRenderer>();
      core.size = {0.3f, 0.3f, 0.3f};
      core.color = {1, 0, 0, 1};
    }
    app::ThePlayer()->playerCamera->LookAt({7, 3.1f, 17});
    w.Step(false);
    const desktop::Picture shot = w.Grab();
    for (const Vec3& p : at) {
      const Vec2 c = OnScreen(p);
      int red = 0;
      for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
          const int x = static_cast<int>(c.x) + dx, y = static_cast<int>(c.y) + dy;
          const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
          if (shot.rgba[i] > 2 * shot.rgba[i + 1] + 10) ++red;
        }
      EXPECT_EQ(red, 0) << "the core shows through the box at (" << c.x << ", " << c.y << ")";
      EXPECT_GT(Brightness(shot, c, 6), 40) << "the box's pale face is lit";
    }
  });
  EXPECT_EQ(rc, 0);
}

TEST(SeeingWindow, TheBloodOfACatchReddensTheEdgesAndLeavesTheMiddleToSee) {
  Game g(kW, kH);
  const int rc = InWindow(g, [&](desktop::Window& w) {
    ASSERT_NE(InTheLaundry(g, w, {7, 0, 28}), nullptr);
    UIManager* ui = UIManager::instance();
    ASSERT_TRUE(ui && ui->bloodImage);
    const desktop::Picture clear = w.Grab();
    ui->bloodImage->SetEnabled(true);
    w.Step(false);
    const desktop::Picture blood = w.Grab();
    const auto at = [](const desktop::Picture& p, int x, int y) {
      return &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
    };
    for (const auto& [x, y] : {std::pair{8, 360}, {1272, 360}, {640, 8}, {640, 712}, {8, 8}}) {
      const std::uint8_t* px = at(blood, x, y);
      EXPECT_GT(px[0], 40) << "no blood at the edge at (" << x << ", " << y << ")";
      EXPECT_LT(px[1] + px[2], px[0] / 3) << "the edge at (" << x << ", " << y << ") is not red";
    }
    // The middle is only tinged: the house under it still shows.
    const float before = Brightness(clear, {640, 360}, 20),
                after = Brightness(blood, {640, 360}, 20);
    EXPECT_GT(before, 20);
    EXPECT_GT(after, before * 0.7f);
  });
  EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace lh::test
