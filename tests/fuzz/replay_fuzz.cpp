// Replay files of any shape: read, their header checked, and their steps (up to a few dozen)
// played into a small scene with a button, a slider and a movement controller. A file that is
// not a replay must be refused with a message that names it; a step that cannot be played must
// say so. Anything else (a crash, an exception, a hang, a leak) is a fault.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/recording.h"
#include "engine/core/runtime.h"
#include "engine/engine.h"
#include "engine/replay/replay_file.h"
#include "engine/replay/tape_player.h"
#include "platform/input.h"
#include "platform/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lh::Replay replay;
  std::string why;
  if (!lh::ParseReplay(bytes, "fuzz.replay", replay, why)) {
    if (why.find("fuzz.replay") == std::string::npos) std::abort();
    return 0;
  }
  lh::app::RunStart start;
  if (!lh::app::ReadRunStart(replay.header, start, why) && why.empty()) std::abort();
  lh::RuntimeConfig config;
  config.logLines = 64;
  lh::Runtime runtime(config, lh::InstallEngineServices);
  runtime.RegisterScene("Fuzz", [](lh::Scene& scene) {
    auto& canvas = scene.CreateObject("Canvas");
    canvas.CreateChild("Play").AddComponent<lh::Button>();
    canvas.CreateChild("Volume").AddComponent<lh::Slider>();
    scene.CreateObject("Player").AddComponent<lh::RigidbodyFirstPersonController>();
  });
  if (!runtime.StartScene("Fuzz")) std::abort();
  lh::TapePlayer player(runtime, replay);
  for (int i = 0; i < 40 && !player.Done(); ++i)
    if (!player.Step(why)) {
      if (why.rfind("step ", 0) != 0) std::abort();
      break;
    }
  return 0;
}
