// Moving through the house in its window, by the window's own keys and fingers on a virtual
// display, as a player does: walking into a door jamb at a slant slides on through the doorway,
// after a quick turn the flashlight's spot is in the middle of the very next frame, and the Hidden
// sign shows from the wardrobe's door shut with E until the player walks out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/desktop/ui_layout.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "tests/desktop/game_hands.h"

namespace lh::test {
namespace {

PlayerHandler& Player() {
  return *app::ThePlayer();
}

// Puts the player on its feet at `feet` + standing height, facing `dir` on the level.
void Place(const Vec3& feet, const Vec3& dir) {
  SceneObject& body = Player().Object();
  body.SetPosition(feet + Vec3{0, 1.75f, 0});
  body.SetRotation(Quat::LookRotation(dir));
  if (auto* rb = body.GetComponent<Rigidbody>()) rb->SetVelocity({});
}

// Holds W for `seconds` of game time; where the body was at each frame, with the game time.
struct Track {
  std::vector<double> time;
  std::vector<Vec3> at;
};
Track HoldW(Game& g, desktop::Window& w, double seconds) {
  Track t;
  w.PushKey(Key::kW, true);
  const double end = g.runtime.GetClock().Time() + seconds;
  for (int i = 0; i < 2000 && g.runtime.GetClock().Time() < end; ++i) {
    w.Step(false);
    t.time.push_back(g.runtime.GetClock().Time());
    t.at.push_back(Player().Object().Position());
  }
  w.PushKey(Key::kW, false);
  w.Step(false);
  return t;
}

// The laundry door (its doorway from x 5.8 to 8.2 in the wall at z = 12, the hall south of it),
// opened with E as a player opens it.
void OpenTheLaundryDoor(Hands& h) {
  Place({7, 0, 9.4f}, {0, 0, 1});
  Player().playerCamera->LookAt({7, 2.3f, 12});
  for (int i = 0; i < 5; ++i) h.w.Step(false);
  h.Key(Key::kE, "doorOpenClose_BTN");
  for (int i = 0; i < 120; ++i) h.w.Step(false);
}

TEST(MovingWindow, WalkingIntoADoorJambAtThirtyDegreesSlidesOnThroughTheDoorway) {
  Game g;
  const int rc = InWindow(g, [&](desktop::Window& w) {
    Hands h{w, g.runtime};
    IntoTheHouse(g, h, "GhostModeButton");
    OpenTheLaundryDoor(h);
    // From the hall, 30 degrees off straight through, aimed so that the right shoulder meets the
    // doorway's east jamb.
    const Vec3 jamb{8.2f, 0, 12};
    const Vec3 dir{-0.5f, 0, std::sqrt(3.0f) / 2};
    Place(jamb - dir * 4.0f + Vec3{0.3f, 0, 0}, dir);
    for (int i = 0; i < 10; ++i) w.Step(false);
    const Track t = HoldW(g, w, 2.0);
    ASSERT_FALSE(t.at.empty());
    EXPECT_GT(t.at.back().z, 13.5f) << "through the doorway, into the laundry";
    // At no time does the jamb hold the body back to less than the share of its walk that runs
    // along it (half of it at 30 degrees, less a little for the turn round the jamb's edge): over
    // every quarter second it keeps going.
    constexpr float kWalk = 6;  // the walking speed ahead
    for (std::size_t i = 0, j = 0; i < t.at.size(); ++i) {
      while (j < t.at.size() && t.time[j] < t.time[i] + 0.25) ++j;
      if (j == t.at.size()) break;
      Vec3 d = t.at[j] - t.at[i];
      d.y = 0;
      const double speed = d.Length() / (t.time[j] - t.time[i]);
      EXPECT_GT(speed, kWalk * 0.4f) << "held back at (" << t.at[i].x << ", " << t.at[i].z
                                     << ") after " << t.time[i] - t.time[0] << " s";
      if (speed <= kWalk * 0.4f) break;
    }
  });
  EXPECT_EQ(rc, 0);
}

// The brightest pixels' middle, as a share of the frame's width and height from its centre.
Vec2 SpotOffset(const desktop::Picture& p) {
  std::vector<float> light(static_cast<std::size_t>(p.width) * p.height);
  for (std::size_t i = 0; i < light.size(); ++i)
    light[i] = 0.3f * p.rgba[i * 4] + 0.59f * p.rgba[i * 4 + 1] + 0.11f * p.rgba[i * 4 + 2];
  std::vector<float> sorted = light;
  const auto top = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() * 97 / 100);
  std::nth_element(sorted.begin(), top, sorted.end());
  const float threshold = std::max(*top, 20.0f);
  double x = 0, y = 0, n = 0;
  for (int row = 0; row < p.height; ++row)
    for (int col = 0; col < p.width; ++col) {
      const float l = light[static_cast<std::size_t>(row) * p.width + col];
      if (l < threshold) continue;
      x += col;
      y += row;
      n += 1;
    }
  if (n == 0) return {1, 1};
  return {static_cast<float>(x / n / p.width - 0.5), static_cast<float>(y / n / p.height - 0.5)};
}

TEST(MovingWindow, AfterAQuickTurnTheFlashlightsSpotIsInTheMiddleOfTheNextFrame) {
  Game g;
  const int rc = InWindow(g, [&](desktop::Window& w) {
    Hands h{w, g.runtime};
    IntoTheHouse(g, h, "GhostModeButton");
    // In the dark laundry, facing its west wall; then a finger flicks the view round to the
    // north wall in one drag, and the next frame is read.
    Place({4, 0, 26}, {-1, 0, 0});
    for (int i = 0; i < 10; ++i) w.Step(false);
    const Vec2 before = SpotOffset(w.Grab());
    EXPECT_LT(std::fabs(before.x), 0.1f);
    const float turn = 90 / (w.LookPerPixel() * 2);  // pixels for 90 degrees at 2 a unit
    const Vec2 from{kWidth * 0.6f, kHeight * 0.5f};
    w.PushFinger(FingerAction::kDown, 9, from);
    w.PushFinger(FingerAction::kMotion, 9, from + Vec2{turn, 0});
    w.PushFinger(FingerAction::kUp, 9, from + Vec2{turn, 0});
    w.Step(false);
    ASSERT_GT(Player().Object().Forward().z, 0.9f) << "the view turned to the north wall";
    const Vec2 after = SpotOffset(w.Grab());
    EXPECT_LT(std::fabs(after.x), 0.1f) << "the spot is " << after.x << " of the width aside";
    EXPECT_LT(std::fabs(after.y), 0.15f) << "the spot is " << after.y << " of the height off";
  });
  EXPECT_EQ(rc, 0);
}

// The mean brightness of the picture's pixels within `half` (a share of its height) of `at`
// (shares of its width and height from its top left).
float Brightness(const desktop::Picture& p, Vec2 at, float half) {
  const int r = std::max(1, static_cast<int>(half * static_cast<float>(p.height)));
  const int cx = static_cast<int>(at.x * static_cast<float>(p.width));
  const int cy = static_cast<int>(at.y * static_cast<float>(p.height));
  double sum = 0;
  int n = 0;
  for (int y = std::max(0, cy - r); y < std::min(p.height, cy + r); ++y)
    for (int x = std::max(0, cx - r); x < std::min(p.width, cx + r); ++x) {
      const auto* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
      sum += 0.3 * px[0] + 0.59 * px[1] + 0.11 * px[2];
      ++n;
    }
  return n ? static_cast<float>(sum / n) : 0;
}

TEST(MovingWindow, CloseToAWallTheFlashlightsSpotCoversTheCrosshair) {
  Game g;
  const int rc = InWindow(g, [&](desktop::Window& w) {
    Hands h{w, g.runtime};
    IntoTheHouse(g, h, "GhostModeButton");
    // Facing the laundry's west wall (its face at x = 0.2) from as close as the body goes, and
    // from arm's length.
    for (const float feet : {0.65f, 1.3f}) {
      Place({feet, 0, 26}, {-1, 0, 0});
      for (int i = 0; i < 10; ++i) w.Step(false);
      const desktop::Picture p = w.Grab();
      const Vec2 spot = SpotOffset(p);
      EXPECT_LT(std::fabs(spot.x), 0.08f)
          << "at " << feet << ": the spot is " << spot.x << " aside";
      EXPECT_LT(std::fabs(spot.y), 0.1f) << "at " << feet << ": the spot is " << spot.y << " off";
      // The crosshair's target is as bright as the spot round it.
      const float middle = Brightness(p, {0.5f, 0.5f}, 0.02f);
      const float around = Brightness(p, {0.5f + spot.x, 0.5f + spot.y}, 0.02f);
      EXPECT_GT(middle, around * 0.6f) << "at " << feet << ": the crosshair's target is dark";
    }
  });
  EXPECT_EQ(rc, 0);
}

TEST(MovingWindow, TheItemInHandIsLitAgainstALitWall) {
  Game g;
  const int rc = InWindow(g, [&](desktop::Window& w) {
    Hands h{w, g.runtime};
    IntoTheHouse(g, h, "GhostModeButton");
    g.Run("teleport SecretBook");
    h.Key(Key::kE, "pickUpHand_BTN");
    SceneObject* held = g.runtime.ActiveScene()->Find("Player/PlayerCamera/Hand/gb_SecretBook");
    ASSERT_TRUE(held && held->ActiveInHierarchy()) << "the book is in hand";
    SceneObject& hand = *held;
    // Close before the laundry's west wall, where the book reaches into the wall.
    Place({0.65f, 0, 26}, {-1, 0, 0});
    for (int i = 0; i < 10; ++i) w.Step(false);
    const desktop::Picture p = w.Grab();
    // Where the book is drawn: its middle seen from the camera.
    SceneObject& camera = *Player().playerCamera;
    const Vec3 d = hand.Position() - camera.Position();
    const float ahead = Vec3::Dot(d, camera.Forward());
    ASSERT_GT(ahead, 0.05f);
    const float tanHalf = std::tan(camera.GetComponent<Camera>()->fieldOfView * 0.5f * 0.0174533f);
    const float aspect = static_cast<float>(p.width) / static_cast<float>(p.height);
    const Vec2 at{0.5f + Vec3::Dot(d, camera.Right()) / ahead / tanHalf / aspect * 0.5f,
                  0.5f - Vec3::Dot(d, camera.Up()) / ahead / tanHalf * 0.5f};
    const float book = Brightness(p, at, 0.02f);
    const float wall = Brightness(p, {0.5f, 0.5f}, 0.02f);
    EXPECT_GT(book, wall * 0.2f) << "the book at (" << at.x << ", " << at.y << ") is " << book
                                 << " against the wall's " << wall;
    EXPECT_GT(book, 30.0f) << "the book at (" << at.x << ", " << at.y << ")";
  });
  EXPECT_EQ(rc, 0);
}

// Whether the window draws the sign that the player is hidden.
bool SignShows(Game& g, desktop::Window& w) {
  desktop::UiLayout ui;
  ui.Build(*g.runtime.ActiveScene(), w.Width(), w.Height());
  return ui.Find("hiddenSign") != nullptr;
}

TEST(MovingWindow, TheHiddenSignShowsFromTheWardrobeShutUntilThePlayerWalksOut) {
  Game g;
  const int rc = InWindow(g, [&](desktop::Window& w) {
    Hands h{w, g.runtime};
    IntoTheHouse(g, h, "GhostModeButton");
    Scene& scene = *g.runtime.ActiveScene();
    SceneObject* spot = app::FindByName(scene, "WardrobeSpot");
    SceneObject* leaf = app::FindByName(scene, "WardrobeDoor");
    ASSERT_TRUE(spot && leaf);
    const Vec3 out = spot->Forward(), floor = spot->Position() - Vec3{0, 1.8f, 0};
    const auto door = [&] {  // E on the wardrobe's door, looked at
      Player().playerCamera->LookAt(leaf->Position() +
                                    leaf->Rotation() * leaf->GetComponent<BoxCollider>()->center);
      for (int i = 0; i < 3; ++i) w.Step(false);
      h.Key(Key::kE, "doorOpenClose_BTN");
      for (int i = 0; i < 90; ++i) w.Step(false);
    };
    Place(floor + out * 5.0f, out * -1.0f);
    door();  // open, from outside
    Place(floor + out * 0.3f, out);
    for (int i = 0; i < 10; ++i) w.Step(false);
    EXPECT_FALSE(SignShows(g, w)) << "inside with the door open: seen";
    door();  // shut, from inside
    EXPECT_TRUE(SignShows(g, w)) << "shut in";
    EXPECT_EQ(Player().Object().Tag(), "Untagged");
    door();  // open again, still inside
    EXPECT_TRUE(SignShows(g, w)) << "still inside, still hidden";
    EXPECT_EQ(Player().Object().Tag(), "Untagged");
    Player().playerCamera->LookAt(Player().playerCamera->Position() + out);
    HoldW(g, w, 2);
    EXPECT_FALSE(SignShows(g, w)) << "walked out";
    EXPECT_EQ(Player().Object().Tag(), "Player");
  });
  EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace lh::test
