#include "engine/core/application.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

extern char** environ;

namespace lh {

EngineApplication::EngineApplication(Log& log, bool headless, std::string packageId)
    : log_(log), headless_(headless), packageId_(std::move(packageId)) {}

EngineApplication::~EngineApplication() {
  ReapChildren();
}

void EngineApplication::OpenURL(std::string_view address) {
  ReapChildren();
  const std::string url(address);
  // The opener takes one argument; one that looks like an option or holds control characters is
  // not an address.
  const bool bad =
      url.empty() || url.front() == '-' || std::any_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
      });
  if (bad) {
    log_.Write("Not opening \"" + url + "\": not an address");
    return;
  }
  opened_.push_back(url);
  if (headless_) {
    log_.Write("Open address: " + url);
    return;
  }
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), opened_.back().data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
    log_.Write("Could not open \"" + url + "\": xdg-open is not available");
    return;
  }
  children_.push_back(pid);
}

void EngineApplication::ReapChildren() {
  children_.erase(std::remove_if(children_.begin(), children_.end(),
                                 [](int pid) {
                                   int status = 0;
                                   return waitpid(pid, &status, WNOHANG) != 0;
                                 }),
                  children_.end());
}

}  // namespace lh
