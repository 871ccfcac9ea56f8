#pragma once
// Scene files: a scene's objects and components written as JSON (docs/scene-format.md).
//
// A file declares its scene's name, a table of audio clips and the object tree; each object lists
// its components with the fields to set, by the names the component types were registered with
// (platform/registry.h). References between objects and components are paths from the scene's
// root and are resolved once the whole tree is built. Every mistake in a file is a SceneError
// that names the file, the object and the field.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/runtime.h"

namespace lh {

class SceneFile {
 public:
  // Reads scene-file text; `origin` names it in messages, and relative sound files of its clip
  // table are taken from `baseDir`. Throws SceneError for broken JSON or a missing scene name.
  static SceneFile Parse(std::string_view text, std::string origin,
                         const std::filesystem::path& baseDir = {});
  static SceneFile Read(const std::filesystem::path& file);

  const std::string& SceneName() const;
  const std::string& Origin() const;

  // Builds the file's objects and components into `scene` (one that has not begun), with the
  // component types of the scene's registry. Throws SceneError.
  void Build(Scene& scene) const;

  struct Data;

 private:
  explicit SceneFile(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  std::shared_ptr<const Data> data_;
};

// Builds from the file as it is at each load, so an edited file takes effect the next time its
// scene starts (and a file broken since leaves the running scene in place).
SceneBuilder SceneFileBuilder(std::filesystem::path file);
SceneBuilder SceneTextBuilder(std::string text, std::string origin = "<text>");

// Registers every *.json file of `dir` with the runtime under the scene name it declares, in
// file-name order, and returns those names. Throws SceneError for a file that cannot be read or
// parsed, and for a scene name declared twice or registered already.
std::vector<std::string> RegisterContentFolder(Runtime& runtime, const std::filesystem::path& dir);

// Builds every *.json file of `dir` once, each into a scratch scene of the runtime that never
// starts (no component wakes), with the registry as it is: a file that does not build throws its
// SceneError, which names the file, the object and the field. Building is cheap, so a game checks
// all its scenes at start rather than find a broken one when the player reaches it.
void CheckContentFolderBuilds(Runtime& runtime, const std::filesystem::path& dir);

}  // namespace lh
