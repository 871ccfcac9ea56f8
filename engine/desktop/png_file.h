#pragma once
// PNG pictures: screenshots out, and back in for the checks of what was drawn.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lh::desktop {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// False, with the reason, when the file cannot be written.
bool WritePng(const std::filesystem::path& path, const Picture& picture, std::string& error);
// False, with the reason, when the file is missing or not a PNG.
bool ReadPng(const std::filesystem::path& path, Picture& picture, std::string& error);

}  // namespace lh::desktop
