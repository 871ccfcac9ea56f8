/*
 * Moves pictures between memory and PNG files through libpng's simplified API, always as 8-bit
 * RGBA in tightly packed rows, and reports a failure as false with a message in `error`.
 */
#include "engine/desktop/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace lh::desktop {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool WritePng(const std::filesystem::path& path, const Picture& picture, std::string& error) {
  // libpng gets a bare pointer and reads as many bytes as the size implies, so the buffer must
  // match exactly: 2 by 3 pixels need 24 bytes.
  if (picture.width < 1 || picture.height < 1 ||
      picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
    error = "screenshot " + path.string() + ": the picture has no pixels";
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr)) {
    error = "screenshot " + path.string() + ": cannot write (" + image.message + ")";
    return false;
  }
  return true;
}

bool ReadPng(const std::filesystem::path& path, Picture& picture, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = path.string() + ": not a readable PNG (" + image.message + ")";
    return false;
  }
  // Set after the header is read, which fills in the file's own format; this asks for conversion
  // to RGBA, and PNG_IMAGE_SIZE below depends on it.
  image.format = PNG_FORMAT_RGBA;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba.assign(PNG_IMAGE_SIZE(image), 0);
  // A failure here leaves `picture` already resized, while a failure at the header leaves it
  // untouched.
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    error = path.string() + ": broken PNG (" + image.message + ")";
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace lh::desktop
