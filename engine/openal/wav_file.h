#pragma once
// Sound files for the clips: RIFF WAVE, PCM of 8, 16, 24 or 32 bits or 32-bit float, one or two
// channels, 8 to 96 kHz. Read with care, since a content folder is outside input: only a regular
// file is opened (a FIFO or a device would block the game), never more than kMaxWavBytes, and the
// header's claims (rate, channels, sizes) are checked against the file before anything is
// allocated. A bad file gives a reason, never a crash or a stall.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace lh::openal {

struct WavSound {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved, -1..1
  std::size_t Frames() const {
    return channels ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
};

constexpr std::uintmax_t kMaxWavBytes = 64u << 20;  // a few minutes of music at most
constexpr int kMinWavRate = 8000, kMaxWavRate = 96000;

// False with `why` (a phrase: "not a RIFF WAVE file") when the file cannot be played.
bool ReadWav(const std::filesystem::path& path, WavSound& sound, std::string& why);
// The same on bytes already in memory.
bool ParseWav(std::span<const std::uint8_t> bytes, WavSound& sound, std::string& why);

// A mono sound from any: the channels' mean.
std::vector<float> Mono(const WavSound& sound);

}  // namespace lh::openal
