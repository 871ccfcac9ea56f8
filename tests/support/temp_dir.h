/*
 * Ties a uniquely named folder under the system's temporary directory to one object's lifetime.
 */
#pragma once
// A fresh folder for one test, removed afterwards.

#include <unistd.h>

#include <filesystem>
#include <string>

namespace lh::test {

class TempDir {
 public:
  // mkdtemp replaces the X's in place, so tmpl then holds the real name; on failure path_ stays
  // empty.
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lockhouse-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy's destructor would delete the folder while the original still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace lh::test
