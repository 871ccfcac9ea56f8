// Scene-file text of any shape, played: a file that builds is started in a fresh runtime with
// every game component type (Awake, Start on whatever values the file gives), its navigation mesh
// is baked at its first frame, and it runs a few frames. A file that does not build must be
// refused with a SceneError. Anything else (a crash, another exception, a hang, a leak) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>

#include "engine/core/runtime.h"
#include "engine/engine.h"
#include "engine/scene_file/scene_file.h"
#include "level/game_types.h"
#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<lh::SceneFile> file;
  try {
    file = lh::SceneFile::Parse(text, "fuzz.json");
  } catch (const lh::SceneError&) {
    return 0;  // refused, with its reason
  }
  // A runtime of its own for each input: nothing of one scene is kept for the next.
  lh::RuntimeConfig config;
  config.logLines = 64;
  lh::Runtime runtime(config, lh::InstallEngineServices);
  lh::RegisterGameTypes(*runtime.Engine().registry);
  runtime.RegisterScene("Fuzz", [&file](lh::Scene& scene) {
    try {
      file->Build(scene);
    } catch (const lh::SceneError&) {
      throw;  // refused: the runtime logs it and starts nothing
    } catch (const std::exception&) {
      std::abort();  // a build fails only with a SceneError
    }
  });
  if (!runtime.StartScene("Fuzz")) return 0;
  runtime.RunFrames(5);
  return 0;
}
