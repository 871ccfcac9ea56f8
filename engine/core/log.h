#pragma once
// The engine's log: plain text lines, kept for tests and the runner, optionally echoed.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace lh {

// Keeps the newest lines only, at least `keep` of them (and at most twice that): a game that plays
// for hours writes a line every tenth of a second in a chase. Lines are numbered from 0 in the
// order written, and a reader that goes on from where it was counts by those numbers.
class MemoryLog final : public Log {
 public:
  static constexpr std::size_t kKeep = 10000;

  explicit MemoryLog(std::FILE* echo = nullptr, std::size_t keep = kKeep)
      : echo_(echo), keep_(keep > 0 ? keep : 1) {}
  void Write(std::string_view line) override;

  // The lines kept, oldest first: those numbered FirstKept() to Written() - 1.
  const std::vector<std::string>& Lines() const { return lines_; }
  // How many lines have been written in all, and the number of the oldest still kept.
  std::size_t Written() const { return dropped_ + lines_.size(); }
  std::size_t FirstKept() const { return dropped_; }
  // Line number `n`, one of those kept.
  const std::string& Line(std::size_t n) const { return lines_[n - dropped_]; }
  bool Contains(std::string_view line) const;  // an exact line, of those kept
  std::size_t Count(std::string_view line) const;
  void Clear() {
    dropped_ += lines_.size();
    lines_.clear();
  }
  void SetEcho(std::FILE* echo) { echo_ = echo; }
  // Text put before each echoed line (the runner's time stamps); the kept lines stay plain.
  void SetEchoPrefix(std::function<std::string()> prefix) { prefix_ = std::move(prefix); }

 private:
  std::vector<std::string> lines_;
  std::size_t dropped_ = 0;  // lines written and no longer kept
  std::FILE* echo_;
  std::size_t keep_;
  std::function<std::string()> prefix_;
};

}  // namespace lh
