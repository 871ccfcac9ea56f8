#pragma once
// A small world for tests: a runtime with one scene built in code, stepped by frames or seconds.

#include <functional>
#include <string>
#include <string_view>

#include "engine/audio/audio_system.h"
#include "engine/core/runtime.h"
#include "engine/engine.h"

namespace lh::test {

class TestWorld {
 public:
  // Tests keep the record of the sounds started.
  explicit TestWorld(RuntimeConfig config = {})
      : runtime(Recording(std::move(config)), InstallEngineServices) {}

  // Registers `name` with `build` and starts it.
  Scene& Start(const std::string& name, SceneBuilder build) {
    runtime.RegisterScene(name, std::move(build));
    runtime.StartScene(name);
    return *runtime.ActiveScene();
  }
  Scene& scene() { return *runtime.ActiveScene(); }
  void Frames(std::int64_t n) { runtime.RunFrames(n); }
  void Seconds(double s) { runtime.RunSeconds(s); }
  MemoryLog& log() { return runtime.GetLog(); }
  Services& engine() { return runtime.Engine(); }
  // Sounds started so far on the source at `path`, of `clip` when one is named, since `from` (real
  // seconds).
  int Started(std::string_view path, std::string_view clip = {}, double from = 0) {
    int n = 0;
    for (const SoundEvent& e : AudioSystem::Of(engine())->Events())
      n += e.source == path && (clip.empty() || e.clip == clip) && e.realTime >= from ? 1 : 0;
    return n;
  }

  Runtime runtime;

 private:
  static RuntimeConfig Recording(RuntimeConfig config) {
    config.recordSounds = true;
    return config;
  }
};

}  // namespace lh::test
