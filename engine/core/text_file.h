#pragma once
// Reads a small text file whole (a script, the ad settings), refusing a folder and a file larger
// than the reader expects, so that a name like /dev/zero ends in a message and not in a hang.

#include <cstddef>
#include <filesystem>
#include <string>

namespace lh {

// False, with `why` ("it is a folder, not a file", "there is no such file", "it is larger than N
// bytes", ...), when the file cannot be read whole within `limit` bytes.
bool ReadTextFile(const std::filesystem::path& file, std::size_t limit, std::string& text,
                  std::string& why);

}  // namespace lh
