#include "engine/core/log.h"

#include <algorithm>

namespace lh {

void MemoryLog::Write(std::string_view line) {
  if (lines_.size() >= 2 * keep_) {
    // Drop the older half at once, so that a line costs the same however long the run.
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(keep_));
    dropped_ += keep_;
  }
  lines_.emplace_back(line);
  if (echo_) {
    if (prefix_) {
      const std::string p = prefix_();
      std::fwrite(p.data(), 1, p.size(), echo_);
    }
    std::fwrite(line.data(), 1, line.size(), echo_);
    std::fputc('\n', echo_);
    std::fflush(echo_);
  }
}

bool MemoryLog::Contains(std::string_view line) const {
  return Count(line) > 0;
}

std::size_t MemoryLog::Count(std::string_view line) const {
  return static_cast<std::size_t>(
      std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) { return l == line; }));
}

}  // namespace lh
