// The animation and audio steps in a furnished house: doors swinging open and shut on a loop
// (keyframed poses, transitions, an event per swing), looping sources with one-shots layered on
// them, among many plain components. Reports the cost of one frame and the heap allocations of a
// steady-state frame (target: 0).

#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/core/runtime.h"
#include "engine/engine.h"
#include "platform/animation.h"
#include "platform/audio.h"

namespace lh {
namespace {

struct Plain : Component {};

// Toggles its door every 1.5 s and answers the swing's event.
struct DoorDriver : Component {
  AnimationController* anim = nullptr;
  AudioSource* creak = nullptr;
  AudioClipRef knock;
  float next = 1.5f;
  bool open = false;
  void Update() override {
    next -= Engine().clock->DeltaTime();
    if (next > 0) return;
    next += 1.5f;
    open = !open;
    anim->SetBool("Open", open);
  }
  bool ReceiveMessage(std::string_view handler) override {
    if (handler != "Creak") return false;
    creak->PlayOneShot(knock);
    return true;
  }
};

void BM_AnimationAudioFrame(benchmark::State& state) {
  const int doors = static_cast<int>(state.range(0));
  Runtime runtime({}, InstallEngineServices);
  runtime.RegisterScene("House", [&](Scene& s) {
    const auto music = std::make_shared<AudioClip>(AudioClip{"music", 30, "", ""});
    const auto knock = std::make_shared<AudioClip>(AudioClip{"knock", 0.4f, "", ""});
    for (int i = 0; i < doors; ++i) {
      auto& door = s.CreateObject("Door" + std::to_string(i));
      auto& anim = door.AddComponent<AnimationController>();
      anim.parameters = {{"Open", AnimationParameter::Kind::kBool, false}};
      const Quat shut{}, open = Quat::Euler(0, 90, 0);
      anim.states = {{"Closed", 1, false, {{0, {}, shut}}, {}},
                     {"Opening", 1, false, {{0, {}, shut}, {1, {}, open}}, {{0.1f, "Creak"}}},
                     {"Closing", 1, false, {{0, {}, open}, {1, {}, shut}}, {{0.1f, "Creak"}}}};
      anim.transitions = {{"Closed", "Opening", {{"Open", true}}, 0.25f},
                          {"Opening", "Closing", {{"Open", false}}, 0.25f},
                          {"Closing", "Opening", {{"Open", true}}, 0.25f}};
      auto& creak = door.AddComponent<AudioSource>();
      creak.clip = music;
      creak.loop = true;
      creak.playOnAwake = true;
      auto& driver = door.AddComponent<DoorDriver>();
      driver.anim = &anim;
      driver.creak = &creak;
      driver.knock = knock;
      driver.next = 0.01f * static_cast<float>(i % 150);
      for (int k = 0; k < 10; ++k) door.AddComponent<Plain>();
    }
  });
  runtime.StartScene("House");
  runtime.RunFrames(600);  // warm up: every list at its working size
  const std::uint64_t before = bench::Allocations();
  std::int64_t frames = 0;
  for (auto _ : state) {
    runtime.Frame();
    ++frames;
  }
  const std::uint64_t allocs = bench::Allocations() - before;
  state.counters["components"] =
      static_cast<double>(runtime.ActiveScene()->CreatedComponents().size());
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_AnimationAudioFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lh
