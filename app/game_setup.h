#pragma once
// Puts the game into a runtime: its component types and the scenes of its content folder.

#include <filesystem>
#include <string>

#include "engine/core/runtime.h"

namespace lh::app {

// The content folder: --content, else $LOCKHOUSE_CONTENT, else the one this build came from.
std::filesystem::path DefaultContentDir();

// False, with the reason, when the content cannot be read or one of its scenes does not build.
bool SetUpGame(Runtime& runtime, const std::filesystem::path& content, std::string& error);

// Reads ad settings (identifiers, how the simulated networks behave) over the current ones.
// False, with the reason, when the file cannot be read or holds a bad value.
bool ApplyAdSettings(Runtime& runtime, const std::filesystem::path& file, std::string& error);

}  // namespace lh::app
