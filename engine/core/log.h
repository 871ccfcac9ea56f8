#pragma once
// The engine's log: plain text lines, kept for tests and the runner, optionally echoed.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace lh {

class MemoryLog final : public Log {
 public:
  explicit MemoryLog(std::FILE* echo = nullptr) : echo_(echo) {}
  void Write(std::string_view line) override;

  const std::vector<std::string>& Lines() const { return lines_; }
  bool Contains(std::string_view line) const;  // an exact line
  std::size_t Count(std::string_view line) const;
  void Clear() { lines_.clear(); }
  void SetEcho(std::FILE* echo) { echo_ = echo; }
  // Text put before each echoed line (the runner's time stamps); the kept lines stay plain.
  void SetEchoPrefix(std::function<std::string()> prefix) { prefix_ = std::move(prefix); }

 private:
  std::vector<std::string> lines_;
  std::FILE* echo_;
  std::function<std::string()> prefix_;
};

}  // namespace lh
