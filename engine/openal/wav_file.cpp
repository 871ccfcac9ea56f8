/*
 * Turns the bytes of a RIFF WAVE file into interleaved float samples. ReadWav opens the path,
 * checks that it is a regular file within the size limit and loads it into memory; ParseWav then
 * walks the chunks, remembers the format and converts the first data chunk it reaches. A failure
 * at either stage returns false with a phrase in `why`. Mono works afterwards on a finished sound
 * and touches no file.
 */
#include "engine/openal/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lh::openal {
namespace {

// WAVE numbers are little-endian, so they are put together byte by byte, whatever the host's order
// or the pointer's alignment. Each byte is widened to unsigned first: shifting a plain int 0x80
// left by 24 would run into its sign bit.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// Closes the descriptor it holds.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// One sample scaled to -1..1. Integers are divided by the size of their negative extreme, so
// 16-bit -32768 gives exactly -1 while 32767 stays just under 1.
float Sample(const std::uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    float f = 0;
    std::memcpy(&f, p, sizeof f);
    return f == f ? std::clamp(f, -1.0f, 1.0f) : 0.0f;  // NaN reads as silence
  }
  switch (bits) {
    // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives about
    // 0.992.
    case 8:
      return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16:
      return static_cast<float>(static_cast<std::int16_t>(U16(p))) / 32768.0f;
    case 24: {
      // The three bytes go to the top of the word so that their sign bit lands on bit 31. Bytes 00
      // 00 80 become 0x80000000, which reads as -1.
      const std::uint32_t top = static_cast<std::uint32_t>(p[0]) << 8 |
                                static_cast<std::uint32_t>(p[1]) << 16 |
                                static_cast<std::uint32_t>(p[2]) << 24;
      return static_cast<float>(static_cast<std::int32_t>(top)) / 2147483648.0f;
    }
    default:
      return static_cast<float>(static_cast<std::int32_t>(U32(p))) / 2147483648.0f;
  }
}

}  // namespace

bool ParseWav(std::span<const std::uint8_t> b, WavSound& sound, std::string& why) {
  // Cleared first and filled only after the checks on format and sizes, so a refused file leaves
  // an empty sound.
  sound = {};
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    why = "not a RIFF WAVE file";
    return false;
  }
  bool haveFormat = false;
  std::uint16_t format = 0, channels = 0, bits = 0, align = 0;
  std::uint32_t rate = 0;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint32_t size = U32(b.data() + at + 4);
    const std::size_t body = at + 8;
    // The loop condition keeps `body` within the buffer, so this subtraction cannot wrap.
    if (size > b.size() - body) {
      why = "a chunk claims " + std::to_string(size) + " bytes but the file has " +
            std::to_string(b.size() - body) + " left";
      return false;
    }
    const std::uint8_t* p = b.data() + body;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
      if (size < 16) {
        why = "its format chunk is too short";
        return false;
      }
      format = U16(p);
      channels = U16(p + 2);
      rate = U32(p + 4);
      align = U16(p + 12);
      bits = U16(p + 14);
      // The extensible form keeps the real encoding in the first two bytes of its subformat, at
      // offset 24, hence the 26 bytes needed. A shorter chunk keeps 0xFFFE and is refused when the
      // data comes.
      if (format == kExtensible && size >= 26) format = U16(p + 24);
      haveFormat = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      if (!haveFormat) {
        why = "its data comes before its format";
        return false;
      }
      const bool isFloat = format == kFloat;
      if (format != kPcm && !(isFloat && bits == 32)) {
        why = "its encoding (" + std::to_string(format) + ", " + std::to_string(bits) +
              " bits) is not PCM or 32-bit float";
        return false;
      }
      if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        why = std::to_string(bits) + " bits a sample is not 8, 16, 24 or 32";
        return false;
      }
      if (channels < 1 || channels > 2) {
        why = std::to_string(channels) + " channels (one or two are played)";
        return false;
      }
      if (rate < kMinWavRate || rate > kMaxWavRate) {
        why = "a rate of " + std::to_string(rate) + " Hz (" + std::to_string(kMinWavRate) + " to " +
              std::to_string(kMaxWavRate) + " are played)";
        return false;
      }
      // At least 1 after the checks above, so the division below is sound; 16-bit stereo gives 2 *
      // 2 = 4.
      const std::size_t bytesPerFrame = static_cast<std::size_t>(bits / 8) * channels;
      if (align != bytesPerFrame) {
        why = "its block size " + std::to_string(align) + " does not fit " +
              std::to_string(channels) + " channels of " + std::to_string(bits) + " bits";
        return false;
      }
      // Only whole frames count: 10 bytes of 16-bit stereo make 2 frames, and the last 2 bytes are
      // dropped.
      const std::size_t frames = size / bytesPerFrame;
      sound.rate = static_cast<int>(rate);
      sound.channels = channels;
      sound.samples.resize(frames * channels);
      const std::size_t step = bits / 8;
      for (std::size_t i = 0; i < sound.samples.size(); ++i)
        sound.samples[i] = Sample(p + i * step, bits, isFloat);
      return true;
    }
    at = body + size + (size & 1u);  // chunks are padded to even sizes
  }
  why = haveFormat ? "it has no sound data" : "it has no format chunk";
  return false;
}

bool ReadWav(const std::filesystem::path& path, WavSound& sound, std::string& why) {
  // Not blocking: a FIFO with no writer would hold the game at open.
  Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Asked of the open descriptor, not the path, so the file checked is the one read.
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    return false;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxWavBytes) {
    why = "it is " + std::to_string(st.st_size) + " bytes, more than a clip may be (" +
          std::to_string(kMaxWavBytes) + ")";
    return false;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // A read may return less than asked, so it repeats. End of file or an error stops it, and the
  // parser judges the bytes that did arrive.
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return ParseWav(bytes, sound, why);
}

std::vector<float> Mono(const WavSound& sound) {
  if (sound.channels <= 1) return sound.samples;
  std::vector<float> mono(sound.Frames());
  const auto c = static_cast<std::size_t>(sound.channels);
  for (std::size_t f = 0; f < mono.size(); ++f) {
    float sum = 0;
    for (std::size_t k = 0; k < c; ++k) sum += sound.samples[f * c + k];
    mono[f] = sum / static_cast<float>(c);
  }
  return mono;
}

}  // namespace lh::openal
