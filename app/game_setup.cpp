#include "app/game_setup.h"

#include <cstdlib>

#include "engine/scene_file.h"
#include "level/game_types.h"
#include "platform/registry.h"

namespace lh::app {

std::filesystem::path DefaultContentDir() {
  if (const char* env = std::getenv("LOCKHOUSE_CONTENT"); env && *env) return env;
  return LOCKHOUSE_CONTENT_DIR;
}

bool SetUpGame(Runtime& runtime, const std::filesystem::path& content, std::string& error) {
  RegisterGameTypes(*runtime.Engine().registry);
  try {
    if (RegisterContentFolder(runtime, content).empty()) {
      error = "no scene files in \"" + content.string() + "\"";
      return false;
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace lh::app
