// The sound's cost a frame through OpenAL Soft: N sources sounding at once in a walled room (the
// listener turning among them, a wall probe a few times a second each, one-shots over the clips),
// with the room's reverb or without, mixed by the loopback device: the audio system's step, the
// sources' updates and the rendering of one frame's samples (what the device's own thread does in
// the window).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/audio/audio_system.h"
#include "engine/core/runtime.h"
#include "engine/engine.h"
#include "engine/openal/openal_audio.h"
#include "platform/audio.h"
#include "platform/physics.h"

namespace lh {
namespace {

// A 2 s mono 16-bit tone at 44.1 kHz.
std::filesystem::path ToneFile() {
  const auto path = std::filesystem::temp_directory_path() / "lockhouse-bench-tone.wav";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return path;
  const std::uint32_t frames = 88200;
  const auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  const auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + frames * 2);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16), u16(1), u16(1), u32(44100), u32(88200), u16(2), u16(16);
  std::fwrite("data", 1, 4, f);
  u32(frames * 2);
  for (std::uint32_t i = 0; i < frames; ++i)
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.0627))));
  std::fclose(f);
  return path;
}

void BM_SoundFrame(benchmark::State& state) {
  const int sources = static_cast<int>(state.range(0));
  const bool reverb = state.range(1) != 0;
  const std::string tone = ToneFile().string();
  Runtime runtime({}, InstallEngineServices);
  std::vector<AudioSource*> all;
  runtime.RegisterScene("Room", [&](Scene& s) {
    const auto clip = std::make_shared<AudioClip>(AudioClip{"tone", 2, tone, ""});
    auto& wall = s.CreateObject("Wall");
    wall.SetLocalPosition({0, 0, 5});
    wall.AddComponent<BoxCollider>().size = {6, 6, 0.3f};
    if (reverb) {  // a tiled room's figures, round everything
      auto& room = s.CreateObject("Room").AddComponent<AudioRoom>();
      room.size = {30, 10, 30};
      room.decayTime = 1.9f;
      room.lateGain = 1.8f;
    }
    for (int i = 0; i < sources; ++i) {
      auto& o = s.CreateObject("Source" + std::to_string(i));
      const float a = 6.2832f * static_cast<float>(i) / static_cast<float>(sources);
      o.SetLocalPosition({8 * std::sin(a), 0, 8 * std::cos(a)});
      auto& src = o.AddComponent<AudioSource>();
      src.clip = clip;
      src.loop = true;
      src.playOnAwake = true;
      all.push_back(&src);
    }
  });
  runtime.StartScene("Room");
  AudioSystem& audio = *AudioSystem::Of(runtime.Engine());
  openal::OpenAlAudio* mix = openal::PlayThrough(audio, openal::Output::kLoopback, stderr);
  if (!mix) {
    state.SkipWithError("no loopback device");
    return;
  }
  audio.SetOccluders(LayerBit(0));
  runtime.RunFrames(60);  // a second: the room's reverb faded in
  std::int64_t frame = 0;
  for (auto _ : state) {
    const float turn = static_cast<float>(frame) * 0.01f;
    audio.SetListener({0, 1.7f, 0}, {std::sin(turn), 0, std::cos(turn)}, Vec3::Up());
    if (frame % 30 == 0 && !all.empty())
      all[static_cast<std::size_t>(frame / 30) % all.size()]->PlayOneShot(all[0]->clip);
    runtime.RunFrames(1);
    benchmark::DoNotOptimize(mix->TakeMix());
    ++frame;
  }
  state.counters["sounding"] = static_cast<double>(mix->Sounding());
  audio.SetBackend(nullptr);
}
BENCHMARK(BM_SoundFrame)
    ->ArgNames({"sources", "reverb"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lh
