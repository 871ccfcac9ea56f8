#include "engine/core/application.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

extern char** environ;

namespace lh {

EngineApplication::EngineApplication(Log& log, bool headless, std::string packageId)
    : log_(log), headless_(headless), packageId_(std::move(packageId)) {}

EngineApplication::~EngineApplication() {
  ReapChildren();
}

namespace {

// A web page's address: http or https, a host name (and port), then a path without spaces or
// control characters. Nothing else is handed to the opener: no files, no other programs' schemes,
// no user names before the host.
bool IsWebAddress(std::string_view url) {
  std::size_t at = 0;
  for (const std::string_view scheme : {"https://", "http://"})
    if (url.size() >= scheme.size() &&
        std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        })) {
      at = scheme.size();
      break;
    }
  if (at == 0) return false;
  const std::size_t end = std::min(url.find_first_of("/?#", at), url.size());
  const std::string_view authority = url.substr(at, end - at);
  const std::string_view host = authority.substr(0, authority.find(':'));
  const std::string_view port =
      host.size() < authority.size() ? authority.substr(host.size() + 1) : std::string_view("0");
  const auto hostChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
  };
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  const auto printable = [](char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7f; };
  return !host.empty() && host.front() != '-' && std::all_of(host.begin(), host.end(), hostChar) &&
         !port.empty() && std::all_of(port.begin(), port.end(), digit) &&
         std::all_of(url.begin(), url.end(), printable);
}

}  // namespace

void EngineApplication::OpenURL(std::string_view address) {
  ReapChildren();
  const std::string url(address);
  if (!IsWebAddress(url)) {
    log_.Write("Not opening \"" + url +
               "\": only http and https addresses of a web page are opened");
    return;
  }
  opened_.push_back(url);
  if (opened_.size() > kKeptAddresses) opened_.pop_front();
  ++openedCount_;
  // Said in the window too, so that a replay of a window's run logs what the run did.
  log_.Write("Open address: " + url);
  if (headless_) return;
  std::string program = "xdg-open";
  std::string argument = url;
  std::vector<char*> argv{program.data(), argument.data(), nullptr};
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
