// Scene-file text of any shape: it builds into a scene with the game's types, or it is refused
// with a SceneError. Anything else (a crash, another exception, a leak) is a fault.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/runtime.h"
#include "engine/engine.h"
#include "engine/scene_file/scene_file.h"
#include "level/game_types.h"
#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One scratch runtime for the whole run: its services stay, each input gets a fresh scene.
  static lh::Runtime runtime({}, lh::InstallEngineServices);
  static const bool registered = (lh::RegisterGameTypes(*runtime.Engine().registry), true);
  (void)registered;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const lh::SceneFile file = lh::SceneFile::Parse(text, "fuzz.json");
    lh::Scene scene("Fuzz", runtime.Engine(), runtime.Scheduler());
    file.Build(scene);
  } catch (const lh::SceneError&) {
    // Refused, with its reason: what should happen to a broken file.
  }
  return 0;
}
