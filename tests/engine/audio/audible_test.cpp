// What the listener hears, headless: each sounding voice's loudness after the mixes' volumes, the
// fall with distance and a wall or closed door between, and its direction from the listener's
// heading. The autoplayer's ears read this, so it must agree with what a player is played.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/physics/physics_world.h"
#include "platform/physics.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

constexpr int kDoorLayer = 9;

AudioClipRef Clip(std::string name, float length) {
  return std::make_shared<AudioClip>(AudioClip{std::move(name), length, "", ""});
}

// The listener at the origin looking along +Z (its right is +X); a wall at z = 6 spanning x in
// [-4, 4], and beside it a door on the door layer for x in [4, 6]; a crate on a layer that does
// not block sound; a source that the test places.
struct Room {
  Room() {
    w.Start("GamePlay", [&](Scene& s) {
      auto& wall = s.CreateObject("Wall");
      wall.SetLocalPosition({0, 0, 6});
      wall.AddComponent<BoxCollider>().size = {8, 8, 0.3f};
      door = &s.CreateObject("Door");
      door->SetLayer(kDoorLayer);
      door->SetLocalPosition({5, 0, 6});
      door->AddComponent<BoxCollider>().size = {2, 8, 0.2f};
      auto& crate = s.CreateObject("Crate");
      crate.SetLayer(12);
      crate.SetLocalPosition({-6, 0, 6});
      crate.AddComponent<BoxCollider>().size = {3, 8, 2};
      speaker = &s.CreateObject("Speaker");
      source = &speaker->AddComponent<AudioSource>();
      source->clip = Clip("steps", 100);
      source->loop = true;
    });
    audio().SetListener({0, 0, 0}, {0, 0, 1}, Vec3::Up());
    audio().SetOccluders(LayerBit(0) | LayerBit(kDoorLayer));
    w.Frames(1);  // a physics step builds the walls
  }
  AudioSystem& audio() { return *AudioSystem::Of(w.engine()); }
  // Plays the source at `at` and lets a frame go by.
  AudibleVoice HearAt(const Vec3& at) {
    speaker->SetLocalPosition(at);
    source->Stop();
    source->Play();
    w.Frames(1);
    const auto heard = audio().Audible();
    EXPECT_EQ(heard.size(), 1u);
    return heard.empty() ? AudibleVoice{} : heard.front();
  }
  float Fall(float distance) const {
    return DistanceGain(distance, source->referenceDistance, source->rolloff, source->maxDistance);
  }

  TestWorld w;
  SceneObject* door = nullptr;
  SceneObject* speaker = nullptr;
  AudioSource* source = nullptr;
};

TEST(Audible, DistanceFallsOffInverselyAndClampsAtBothEnds) {
  struct Case {
    float distance, expected;
  };
  // Reference 3, roll-off 1.5, held from 60.
  for (const Case c :
       {Case{0, 1}, {3, 1}, {6, 3 / 7.5f}, {12, 3 / 16.5f}, {60, 3 / 88.5f}, {200, 3 / 88.5f}})
    EXPECT_NEAR(DistanceGain(c.distance, 3, 1.5f, 60), c.expected, 1e-5f) << c.distance;
  EXPECT_FLOAT_EQ(DistanceGain(10, 3, 0, 60), 1);  // no roll-off: no fall
  EXPECT_FLOAT_EQ(DistanceGain(10, 0, 1, 0), 1);   // nothing to fall over: no division by 0
}

TEST(Audible, TellsEachVoiceItsLoudnessAndDirectionFromTheHeading) {
  Room r;
  struct Case {
    Vec3 at;
    Vec3 direction;
  };
  for (const Case c : {Case{{-3, 0, 0}, {-1, 0, 0}},
                       {{3, 0, 0}, {1, 0, 0}},
                       {{0, 0, 4}, {0, 0, 1}},
                       {{0, 0, -5}, {0, 0, -1}},
                       {{0, 5, 0}, {0, 1, 0}}}) {
    const AudibleVoice v = r.HearAt(c.at);
    EXPECT_EQ(v.clip, "steps");
    EXPECT_EQ(v.object.get(), r.speaker);
    EXPECT_FALSE(v.occluded);
    EXPECT_NEAR(v.distance, c.at.Length(), 1e-4f);
    EXPECT_NEAR(v.loudness, r.Fall(c.at.Length()), 1e-5f);
    EXPECT_TRUE(ApproxEqual(v.direction, c.direction)) << c.at.x << "," << c.at.y << "," << c.at.z;
  }
  // Turned to face +X and looking down: the sound at +X is ahead, the pitch changes nothing.
  r.audio().SetListener({0, 0, 0}, Vec3{1, -1, 0}.Normalized(), Vec3::Up());
  EXPECT_TRUE(ApproxEqual(r.HearAt({3, 0, 0}).direction, {0, 0, 1}));
}

TEST(Audible, VolumesOfTheMixesScaleTheirOwnVoicesOnly) {
  Room r;
  r.speaker->SetLocalPosition({0, 0, 2});
  r.source->volume = 0.8f;
  r.source->Play();
  r.source->PlayOneShot(Clip("creak", 5), 0.5f);
  auto& radio = r.w.scene().CreateObject("Radio");
  auto& music = radio.AddComponent<AudioSource>();
  music.clip = Clip("theme", 100);
  music.music = true;
  music.spatial = false;
  music.Play();
  r.audio().SetMixVolume(AudioMix::kEffects, 0.5f);
  r.audio().SetMixVolume(AudioMix::kMusic, 0.25f);
  r.w.Frames(1);
  const auto heard = r.audio().Audible();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].clip, "steps");
  EXPECT_NEAR(heard[0].loudness, 0.8f * 0.5f, 1e-5f);  // within reach: no fall
  EXPECT_EQ(heard[1].clip, "creak");
  EXPECT_TRUE(heard[1].oneShot);
  EXPECT_NEAR(heard[1].loudness, 0.8f * 0.5f * 0.5f, 1e-5f);
  EXPECT_EQ(heard[2].clip, "theme");
  EXPECT_TRUE(heard[2].music);
  EXPECT_NEAR(heard[2].loudness, 0.25f, 1e-5f);
  EXPECT_EQ(heard[2].distance, 0);  // music has no place
  EXPECT_TRUE(ApproxEqual(heard[2].direction, {}));
}

TEST(Audible, WallsAndClosedDoorsBetweenMuffleAndAnOpenDoorLetsItThrough) {
  Room r;
  struct Case {
    const char* what;
    Vec3 at;
    bool occluded;
  };
  for (const Case c : {Case{"behind the wall", {0, 0, 10}, true},
                       {"behind the closed door", {7.5f, 0, 9}, true},
                       {"behind a crate", {-10, 0, 10}, false},
                       {"before the wall", {0, 0, 5}, false},
                       {"on the door's own leaf", {5, 0, 6.05f}, false}}) {
    const AudibleVoice v = r.HearAt(c.at);
    EXPECT_EQ(v.occluded, c.occluded) << c.what;
    const float gain = r.Fall(c.at.Length()) * (c.occluded ? kOccludedGain : 1.0f);
    EXPECT_NEAR(v.loudness, gain, 1e-5f) << c.what;
  }
  // The door opens while the sound plays on: clear within a probe's interval.
  ASSERT_TRUE(r.HearAt({7.5f, 0, 9}).occluded);
  r.door->SetActive(false);
  r.w.Seconds(kOcclusionProbeSeconds + 0.05);
  const auto heard = r.audio().Audible();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FALSE(heard[0].occluded);
  EXPECT_NEAR(heard[0].loudness, r.Fall(Vec3{7.5f, 0, 9}.Length()), 1e-5f);
}

TEST(Audible, WallsAreProbedAFewTimesASecondNotEveryFrame) {
  Room r;
  auto* world = dynamic_cast<PhysicsWorld*>(r.w.engine().physics);
  ASSERT_NE(world, nullptr);
  int rays = 0;
  r.audio().SetWallRay([&](const Vec3& origin, const Vec3& direction, float maxDistance,
                           std::uint32_t layerMask, RaycastHit& hit) {
    ++rays;
    return world->RaycastAsStepped(origin, direction, maxDistance, layerMask, hit);
  });
  r.HearAt({0, 0, 10});
  for (int i = 0; i < 10; ++i) r.source->PlayOneShot(Clip("knock", 0.1f));  // a burst of sounds
  r.w.Seconds(2);
  EXPECT_GE(rays, 2);  // it keeps listening for doors opening
  EXPECT_LE(rays, 1 + static_cast<int>(2 / kOcclusionProbeSeconds) + 1);
}

TEST(Audible, NothingDuringThePauseAndNothingOnceStopped) {
  Room r;
  r.HearAt({0, 0, 2});
  r.audio().SetPaused(true);
  EXPECT_TRUE(r.audio().Audible().empty());
  r.audio().SetPaused(false);
  EXPECT_EQ(r.audio().Audible().size(), 1u);
  r.source->Stop();
  EXPECT_TRUE(r.audio().Audible().empty());
  // Without occluders set, nothing muffles.
  r.audio().SetOccluders(0);
  r.w.Seconds(1);
  EXPECT_FALSE(r.HearAt({0, 0, 10}).occluded);
}

}  // namespace
}  // namespace lh::test
