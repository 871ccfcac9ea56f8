/*
 * Reads a file in binary chunks under a byte limit and turns each failure into a short reason for
 * a message.
 */
#include "engine/core/text_file.h"

#include <fstream>
#include <system_error>

namespace lh {

bool ReadTextFile(const std::filesystem::path& file, std::size_t limit, std::string& text,
                  std::string& why) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    why = "it is a folder, not a file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = std::filesystem::exists(file, ec) ? "it may not be read" : "there is no such file";
    return false;
  }
  text.clear();
  char chunk[1 << 14];
  // The last, short read fails but still delivers bytes, hence gcount: 20000 bytes come as 16384
  // and then 3616.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (text.size() > limit) {
      why = "it is larger than " + std::to_string(limit) + " bytes";
      return false;
    }
  }
  if (in.bad()) {
    why = "it could not be read to its end";
    return false;
  }
  return true;
}

}  // namespace lh
