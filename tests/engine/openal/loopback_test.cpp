// The house's sound by ear, with no sound card: the engine's voices mixed by OpenAL Soft's
// loopback device and the mix measured. Left and right, a closed door in between, the pause, the
// two mixes' volumes, 3D sound off and headphones, one-shots over a source's clip, the rooms'
// reverb.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/openal/openal_audio.h"
#include "platform/physics.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

using openal::OpenAlAudio;
constexpr int kDoorLayer = 9;

// A mono 16-bit WAV at 44.1 kHz of `seconds`: a 440 Hz tone, or white noise.
void WriteWav(const std::filesystem::path& path, double seconds, bool noise) {
  const int rate = 44100;
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  const auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + frames * 2);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  std::fwrite("data", 1, 4, f);
  u32(frames * 2);
  std::uint32_t seed = 12345;
  for (std::uint32_t i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double v = noise ? static_cast<double>(seed >> 8) / (1u << 24) * 2 - 1
                           : std::sin(2 * 3.14159265358979 * 440 * i / rate);
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 12000)));
  }
  std::fclose(f);
}

struct Levels {
  double left = 0, right = 0;  // mean square of each side
  double high = 0;             // mean square above about 2 kHz, both sides
  double Total() const { return left + right; }
};

// A second-order high-pass at 2 kHz (Butterworth) over each side, then the energies.
Levels Measure(const std::vector<float>& mix) {
  const double w = 2 * 3.14159265358979 * 2000 / OpenAlAudio::kRate;
  const double alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
  const double a0 = 1 + alpha;
  const double b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0;
  const double a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
  Levels l;
  double x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
  const std::size_t frames = mix.size() / 2;
  for (std::size_t i = 0; i < frames; ++i) {
    for (int side = 0; side < 2; ++side) {
      const double x = mix[2 * i + static_cast<std::size_t>(side)];
      (side ? l.right : l.left) += x * x;
      const double y = b0 * x + b1 * x1[side] + b2 * x2[side] - a1 * y1[side] - a2 * y2[side];
      x2[side] = x1[side], x1[side] = x, y2[side] = y1[side], y1[side] = y;
      l.high += y * y;
    }
  }
  const double n = std::max<double>(1, static_cast<double>(frames));
  l.left /= n, l.right /= n, l.high /= n;
  return l;
}

// A room with the listener at the origin facing +Z (its right is +X), a wall at z = 6 with a
// door on the door layer across x in [-2, 2], and the loopback device playing the world.
struct Ears {
  Ears() {
    WriteWav(dir / "tone.wav", 20, false);
    WriteWav(dir / "noise.wav", 20, true);
    WriteWav(dir / "click.wav", 0.02, true);
    w.Start("GamePlay", [&](Scene& s) {
      auto& wall = s.CreateObject("Wall");
      wall.SetLocalPosition({0, 0, 6.2f});
      wall.AddComponent<BoxCollider>().size = {40, 8, 0.2f};
      wall.SetActive(false);  // only the door stands between
      door = &s.CreateObject("Door");
      door->SetLayer(kDoorLayer);
      door->SetLocalPosition({0, 0, 6});
      door->AddComponent<BoxCollider>().size = {4, 8, 0.2f};
      speaker = &s.CreateObject("Speaker");
      source = &speaker->AddComponent<AudioSource>();
      source->loop = true;
      auto& radio = s.CreateObject("Radio");
      music = &radio.AddComponent<AudioSource>();
      music->music = true;
      music->spatial = false;
      music->loop = true;
      music->clip = Clip("theme", "tone.wav");
    });
    std::string why;
    auto backend = OpenAlAudio::Open(
        openal::Output::kLoopback, [this](std::string_view line) { warnings.emplace_back(line); },
        why);
    EXPECT_TRUE(backend) << why;
    mix = backend.get();
    audio().SetBackend(std::move(backend));
    audio().SetListener({0, 0, 0}, {0, 0, 1}, Vec3::Up());
    audio().SetOccluders(LayerBit(0) | LayerBit(kDoorLayer));
    w.Frames(1);
  }
  ~Ears() { audio().SetBackend(nullptr); }
  AudioClipRef Clip(std::string name, const std::string& file, float length = 20) {
    return std::make_shared<AudioClip>(
        AudioClip{std::move(name), length, (dir / file).string(), ""});
  }
  AudioSystem& audio() { return *AudioSystem::Of(w.engine()); }
  // Plays `file` on the speaker at `at`.
  void Play(const std::string& file, const Vec3& at) {
    speaker->SetLocalPosition(at);
    source->clip = Clip("sound", file);
    source->Play();
  }
  // A room's sound of `reverb` over the box of `size` at `at`.
  AudioRoom& Room(const Vec3& at, const Vec3& size, const RoomReverb& reverb) {
    SceneObject& o = w.scene().CreateObject("Room");
    o.SetLocalPosition(at);
    AudioRoom& room = o.AddComponent<AudioRoom>();
    static_cast<RoomReverb&>(room) = reverb;
    room.size = size;
    return room;
  }
  // A click two units ahead of a listener standing at `at` (its room's sound faded in first),
  // and the energy of the mix from 0.15 s to 0.6 s after it, long after the click itself.
  double Ring(const Vec3& at) {
    if (!mix) return 0;
    audio().SetListener(at, {0, 0, 1}, Vec3::Up());
    w.Seconds(kReverbFadeSeconds + 0.1);
    speaker->SetLocalPosition(at + Vec3{0, 0, 2});
    mix->TakeMix();
    source->PlayOneShot(Clip("click", "click.wav", 0.02f));
    w.Seconds(0.6);
    std::vector<float> all = mix->TakeMix();
    const auto late = static_cast<std::ptrdiff_t>(0.15 * OpenAlAudio::kRate) * 2;
    if (static_cast<std::ptrdiff_t>(all.size()) <= late) return 0;
    return Measure({all.begin() + late, all.end()}).Total();
  }
  // A quarter second settles, then half a second is measured.
  Levels Listen() {
    if (!mix) return {};
    w.Seconds(0.25);
    mix->TakeMix();
    w.Seconds(0.5);
    return Measure(mix->TakeMix());
  }

  TempDir dir;
  TestWorld w;
  SceneObject* door = nullptr;
  SceneObject* speaker = nullptr;
  AudioSource* source = nullptr;
  AudioSource* music = nullptr;
  OpenAlAudio* mix = nullptr;
  std::vector<std::string> warnings;
};

TEST(Loopback, ASoundToOneSideIsLouderInThatEar) {
  Ears e;
  ASSERT_TRUE(e.mix);
  struct Case {
    const char* where;
    Vec3 at;
    bool left;
  };
  for (const Case c : {Case{"left", {-3, 0, 0}, true},
                       {"right", {3, 0, 0}, false},
                       {"left and behind", {-3, 0, -3}, true}}) {
    e.Play("tone.wav", c.at);
    const Levels l = e.Listen();
    const double near = c.left ? l.left : l.right, far = c.left ? l.right : l.left;
    EXPECT_GT(near, 1e-4) << c.where;
    EXPECT_GT(near, 4 * far) << c.where << ": " << l.left << " left, " << l.right << " right";
  }
  // Turned to face -X, a sound at (-3, 0, 0) is ahead: both ears alike.
  e.speaker->SetLocalPosition({-3, 0, 0});
  e.audio().SetListener({0, 0, 0}, {-1, 0, 0}, Vec3::Up());
  const Levels ahead = e.Listen();
  EXPECT_NEAR(ahead.left / ahead.right, 1, 0.2);
}

TEST(Loopback, BehindAClosedDoorQuieterAndDarkerThanWithItOpen) {
  Ears e;
  ASSERT_TRUE(e.mix);
  e.Play("noise.wav", {0, 0, 9});
  const Levels shut = e.Listen();
  e.door->SetActive(false);  // the door out of the way
  const Levels open = e.Listen();
  ASSERT_GT(open.Total(), 1e-5);
  EXPECT_LT(shut.Total(), 0.6 * open.Total());
  EXPECT_LT(shut.high, 0.3 * open.high);
  EXPECT_LT(shut.high / shut.Total(), 0.7 * (open.high / open.Total()))
      << "the share above 2 kHz falls too: duller, not only quieter";
}

TEST(Loopback, ThePausedGameIsSilentAndPlaysOnAfter) {
  Ears e;
  ASSERT_TRUE(e.mix);
  e.Play("tone.wav", {0, 0, 2});
  e.music->Play();
  ASSERT_GT(e.Listen().Total(), 1e-4);
  e.audio().SetPaused(true);
  EXPECT_LT(e.Listen().Total(), 1e-9);
  e.source->PlayOneShot(e.Clip("knock", "noise.wav", 2));  // waits for the pause to end
  EXPECT_LT(e.Listen().Total(), 1e-9);
  e.audio().SetPaused(false);
  EXPECT_GT(e.Listen().Total(), 1e-4);
  EXPECT_EQ(e.mix->Sounding(), 3u);  // the clip, the music, the one-shot over the clip
}

TEST(Loopback, TheMusicAndEffectsVolumesScaleTheirOwnMixes) {
  Ears e;
  ASSERT_TRUE(e.mix);
  e.music->Play();
  const double full = e.Listen().Total();
  e.audio().SetMixVolume(AudioMix::kMusic, 0.5f);
  EXPECT_NEAR(e.Listen().Total() / full, 0.25, 0.03);  // half the amplitude: a quarter the energy
  e.audio().SetMixVolume(AudioMix::kEffects, 0);
  EXPECT_NEAR(e.Listen().Total() / full, 0.25, 0.03);  // the effects' volume leaves music be
  e.music->Stop();
  e.Play("tone.wav", {0, 0, 2});
  EXPECT_LT(e.Listen().Total(), 1e-9);
  e.audio().SetMixVolume(AudioMix::kEffects, 1);
  EXPECT_GT(e.Listen().Total(), 1e-4);
}

TEST(Loopback, ThreeDOffIsCentredAndHeadphonesReachBothEars) {
  Ears e;
  ASSERT_TRUE(e.mix);
  e.Play("tone.wav", {-3, 0, 0});
  const Levels speakers = e.Listen();
  e.audio().SetSpatialSound(SpatialSound::kOff);
  const Levels off = e.Listen();
  EXPECT_NEAR(off.left / off.right, 1, 0.05);
  e.speaker->SetLocalPosition({-12, 0, 0});  // still quieter with distance
  EXPECT_LT(e.Listen().Total(), 0.5 * off.Total());
  e.speaker->SetLocalPosition({-3, 0, 0});
  e.audio().SetSpatialSound(SpatialSound::kHeadphones);
  const Levels phones = e.Listen();
  // Through the head: the far ear hears it too, later and softer, unlike plain loudspeaker panning.
  EXPECT_GT(phones.left, 1.5 * phones.right);
  EXPECT_GT(phones.right / phones.left, 4 * speakers.right / speakers.left);
  EXPECT_TRUE(e.warnings.empty()) << e.warnings.front();
}

TEST(Loopback, AClickRingsLongInATiledRoomNotInASoftOneNorOutside) {
  Ears e;
  ASSERT_TRUE(e.mix);
  ASSERT_TRUE(e.mix->HasReverb());
  EXPECT_LT(e.Ring({0, 0, 0}), 1e-10) << "no room: dry, as ever";
  RoomReverb tiled;
  tiled.decayTime = 1.9f;
  tiled.lateGain = 1.8f;
  RoomReverb soft;
  soft.decayTime = 0.3f;
  soft.decayHighRatio = 0.4f;
  soft.gain = 0.12f;
  soft.lateGain = 0.3f;
  e.Room({0, 0, 0}, {10, 8, 10}, tiled);
  e.Room({10, 0, 0}, {10, 8, 10}, soft);  // the next room, through the wall at x = 5
  const double ringing = e.Ring({0, 0, 0});
  const double dry = e.Ring({10, 0, 0});
  EXPECT_GT(ringing, 1e-6);
  EXPECT_GT(ringing, 20 * dry) << ringing << " in the tiled room, " << dry << " in the soft";
  EXPECT_NEAR(e.Ring({0, 0, 0}) / ringing, 1, 0.2) << "back in the tiled room";
  EXPECT_LT(e.Ring({30, 0, 0}), 1e-10) << "out of both: dry again";
}

// Opens the loopback device with OpenAL's reverb left out (its configuration's "excludefx") and
// says what went otherwise than a device without reverb should.
std::string WithoutReverb() {
  TempDir conf;
  std::FILE* f = std::fopen((conf / "alsoft.conf").c_str(), "w");
  if (!f) return "no configuration written";
  std::fputs("[general]\nexcludefx = reverb,eaxreverb\n", f);
  std::fclose(f);
  ::setenv("ALSOFT_CONF", (conf / "alsoft.conf").c_str(), 1);
  Ears e;
  RoomReverb tiled;
  tiled.decayTime = 1.9f;
  e.Room({0, 0, 0}, {10, 8, 10}, tiled);
  std::string wrong;
  if (!e.mix || e.mix->HasReverb()) wrong += "a reverb; ";
  if (e.warnings !=
      std::vector<std::string>{"sound: the audio device has no EFX reverb: every room sounds dry"})
    wrong += "not the one line; ";
  if (e.Ring({0, 0, 0}) > 1e-10) wrong += "it rings; ";
  e.Play("tone.wav", {-3, 0, 0});
  if (!(e.Listen().left > 1e-4)) wrong += "silent; ";
  return wrong;
}

// In a process of its own: OpenAL reads its configuration once, as it starts.
TEST(Loopback, ADeviceWithoutReverbSaysSoOnceAndPlaysOnDry) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string wrong = WithoutReverb();
        std::fprintf(stderr, "%s\n", wrong.empty() ? "dry, and said once" : wrong.c_str());
        std::exit(wrong.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "dry, and said once");
}

}  // namespace
}  // namespace lh::test
