/*
 * Keeps a session's bytes in one fixed buffer and writes them to a file, on request or from a
 * signal handler. Write appends and then publishes the new length in kept_, which Save and OnFault
 * read. WriteOnFault prepares everything the handler needs in the global gFault, because a handler
 * cannot safely allocate or format text.
 */
#include "engine/replay/flight_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <fstream>

namespace lh {
namespace {

constexpr std::array kFaults = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What a signal handler may touch: plain memory set up beforehand. The one recorder that listens
// for faults, and the file and message it writes then.
struct FaultPlan {
  // Null means there is nothing to write. OnFault takes the pointer by exchange, so a second fault
  // during the writing skips straight to ending the program.
  std::atomic<const char*> bytes{nullptr};
  // Points at the recorder's live count, so the handler sees the length at the fault, not at the
  // time of the setup.
  const std::atomic<std::size_t>* kept = nullptr;
  char file[4096] = {};
  char message[4200] = {};
  int note = 2;
  std::array<struct sigaction, kFaults.size()> before{};
};
FaultPlan gFault;  // a signal handler has no other way to it
std::array<char, 64 * 1024> gFaultStack;

// A single write may take only part of the bytes, hence the loop; an error ends it.
void WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) return;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

extern "C" void OnFault(int sig) {
  if (const char* bytes = gFault.bytes.exchange(nullptr)) {
    const int fd = ::open(gFault.file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      WriteAll(fd, bytes, gFault.kept->load(std::memory_order_acquire));
      ::close(fd);
      WriteAll(gFault.note, gFault.message, std::strlen(gFault.message));
    }
  }
  // Ends the program as the fault would have (a core, the shell's "Segmentation fault").
  for (std::size_t i = 0; i < kFaults.size(); ++i)
    if (kFaults[i] == sig) ::sigaction(sig, &gFault.before[i], nullptr);
  ::raise(sig);
}

}  // namespace

FlightRecorder::FlightRecorder(std::FILE* note, std::size_t capacity)
    : capacity_(capacity), bytes_(new char[capacity]), note_(note) {}

FlightRecorder::~FlightRecorder() {
  if (!onFault_) return;
  // Disarms the handler before the buffer it points to is freed.
  gFault.bytes.store(nullptr);
  for (std::size_t i = 0; i < kFaults.size(); ++i)
    ::sigaction(kFaults[i], &gFault.before[i], nullptr);
}

void FlightRecorder::Write(std::string_view bytes) {
  const std::size_t kept = kept_.load(std::memory_order_relaxed);
  if (full_) return;
  if (bytes.size() > capacity_ - kept) {
    // Stays set, so nothing follows a gap: with 10 bytes left, a piece of 20 is refused and so is
    // a later one of 5.
    full_ = true;
    if (note_)
      std::fprintf(note_,
                   "lockhouse: the flight recorder is full (%zu MB); a replay it writes now "
                   "ends here\n",
                   capacity_ >> 20);
    return;
  }
  std::memcpy(bytes_.get() + kept, bytes.data(), bytes.size());
  // Stored after the copy, so a reader of the count finds those bytes in place.
  kept_.store(kept + bytes.size(), std::memory_order_release);
}

bool FlightRecorder::Save(const std::filesystem::path& file, std::string& error) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes_.get(), static_cast<std::streamsize>(Size()));
  // Closing flushes, so a late write error shows in the check below.
  out.close();
  if (!out) {
    error = "cannot write the replay \"" + file.string() + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

void FlightRecorder::WriteOnFault(const std::filesystem::path& file) {
  const std::string path = file.string();
  std::snprintf(gFault.file, sizeof gFault.file, "%s", path.c_str());
  std::snprintf(gFault.message, sizeof gFault.message,
                "lockhouse: stopped by a fault; the flight recorder wrote the session's replay to "
                "%s\n",
                path.c_str());
  gFault.note = note_ ? ::fileno(note_) : 2;
  gFault.kept = &kept_;
  gFault.bytes.store(bytes_.get());
  // Installed once: a second pass would save OnFault itself as the earlier action, and its raise
  // would come back to it without end.
  if (!onFault_) {
    // Its own stack: a fault of a stack that overflowed still gets its replay written.
    stack_t alt{};
    alt.ss_sp = gFaultStack.data();
    alt.ss_size = gFaultStack.size();
    ::sigaltstack(&alt, nullptr);
    struct sigaction sa {};
    sa.sa_handler = OnFault;
    sa.sa_flags = SA_ONSTACK | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    for (std::size_t i = 0; i < kFaults.size(); ++i)
      ::sigaction(kFaults[i], &sa, &gFault.before[i]);
  }
  onFault_ = true;
}

}  // namespace lh
