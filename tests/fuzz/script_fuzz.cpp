// Script text of any shape: it parses, or it is refused with a message naming the line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string why;
  const auto script = lh::app::ParseScript(text, "fuzz.txt", why);
  // A refusal always says where: "fuzz.txt:LINE: why".
  if (!script && why.rfind("fuzz.txt:", 0) != 0) std::abort();
  return 0;
}
