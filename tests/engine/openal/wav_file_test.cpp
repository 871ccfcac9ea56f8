// Sound files are outside input: every damaged or strange one is refused with its reason, quickly,
// and the game plays on with that sound silent; good ones of every supported shape decode.

#include "engine/openal/wav_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/openal/openal_audio.h"
#include "tests/support/temp_dir.h"

namespace lh::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Shifts pick the bytes out lowest first, so the order is the little-endian one of WAVE on
// whatever machine runs the test: 0xFFFFFFF0 goes out as F0 FF FF FF.
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Copies exactly four characters and no terminator, so a shorter tag needs padding in the literal,
// as "fmt " has.
void Tag(Bytes& b, const char* four) {
  b.insert(b.end(), four, four + 4);
}

// Left at its defaults it describes 16-bit mono PCM at 44100 Hz, so a case names only the fields
// in which it differs.
struct Shape {
  std::uint16_t format = 1, channels = 1, bits = 16;
  std::uint32_t rate = 44100;
  std::int64_t dataClaim = -1;  // the data chunk's size as written; -1: the real one
  bool dataFirst = false;
  bool extraChunk = false;  // an odd-sized chunk of something else before the data
};

// The chunks are gathered in a body first, because the RIFF header in front of them holds their
// total size. Nothing is checked here: wrong shapes are written as asked, which the refusal cases
// rely on.
Bytes Wav(const Shape& s, const Bytes& data) {
  Bytes fmt;
  Put16(fmt, s.format);
  Put16(fmt, s.channels);
  Put32(fmt, s.rate);
  // Bytes per second, then bytes per frame: 16-bit stereo at 44100 Hz gives 176400 and 4.
  Put32(fmt, s.rate * s.channels * s.bits / 8);
  Put16(fmt, static_cast<std::uint16_t>(s.channels * s.bits / 8));
  Put16(fmt, s.bits);
  Bytes body;
  // A claim of zero or more replaces only the written size; the content goes in whole, so header
  // and file can disagree.
  const auto chunk = [&](const char* tag, const Bytes& content, std::int64_t claim) {
    Tag(body, tag);
    Put32(body, static_cast<std::uint32_t>(claim < 0 ? static_cast<std::int64_t>(content.size())
                                                     : claim));
    body.insert(body.end(), content.begin(), content.end());
    // RIFF chunks start at even offsets, and the padding byte is not counted in the chunk's size:
    // the three-byte LIST writes size 3 but takes four bytes.
    if (content.size() % 2) body.push_back(0);
  };
  if (s.dataFirst) chunk("data", data, s.dataClaim);
  chunk("fmt ", fmt, -1);
  if (s.extraChunk) chunk("LIST", Bytes{1, 2, 3}, -1);
  if (!s.dataFirst) chunk("data", data, s.dataClaim);
  Bytes b;
  Tag(b, "RIFF");
  // The RIFF size leaves out its own tag and size field but counts the four bytes of "WAVE", hence
  // the + 4.
  Put32(b, static_cast<std::uint32_t>(body.size() + 4));
  Tag(b, "WAVE");
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

TEST(WavFile, RefusesWhatCannotBePlayedAndSaysWhy) {
  const Bytes pcm(400, 0);
  struct Case {
    const char* what;
    Bytes bytes;
    const char* reason;
  };
  Bytes noData = Wav({}, {});
  noData.resize(noData.size() - 8);  // the data chunk's header cut off
  // Apart from its one fault a case is kept well formed, so the reason can be matched: three
  // 16-bit channels make 6-byte frames, and 402 bytes are 67 whole ones where 400 would leave a
  // remainder.
  const Case cases[] = {
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "not a RIFF WAVE file"},
      {"a rate of 1 Hz", Wav({.rate = 1}, pcm), "rate of 1 Hz"},
      // "4 GB" of sound in a file of a few hundred bytes
      {"a data size of 4 GB", Wav({.dataClaim = 0xFFFFFFF0u}, pcm), "claims 4294967280 bytes"},
      {"three channels", Wav({.channels = 3}, Bytes(402, 0)), "3 channels"},
      {"12-bit samples", Wav({.bits = 12}, pcm), "12 bits"},
      {"ADPCM", Wav({.format = 2}, pcm), "not PCM"},
      {"data before format", Wav({.dataFirst = true}, pcm), "before its format"},
      {"no data", noData, "no sound data"},
  };
  for (const Case& c : cases) {
    openal::WavSound sound;
    std::string why;
    EXPECT_FALSE(openal::ParseWav(c.bytes, sound, why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    EXPECT_TRUE(sound.samples.empty()) << c.what;
  }
}

TEST(WavFile, DecodesEverySupportedShape) {
  struct Case {
    Shape shape;
    Bytes data;
    std::vector<float> samples;
  };
  // The odd-sized chunk ahead of the data makes the parser step over its padding byte as well;
  // without that it would look for the next tag one byte early.
  const Shape stereo{.channels = 2, .extraChunk = true};
  Bytes floats;
  for (const float f : {0.5f, -0.25f}) {
    // memcpy takes over the float's bit pattern unchanged, which Put32 then writes low byte first.
    std::uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    Put32(floats, u);
  }
  // The integer cases encode the same two values: 0x4000 is 16384 of 32768, or 0.5, and 0xC000 is
  // -0.5. 8-bit samples are unsigned around 128, so 0xC0 gives (192 - 128) / 128 = 0.5. In 24 bits
  // 0x400000 is again half of full scale.
  const Case cases[] = {
      {{}, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
      {{.bits = 8}, {0xC0, 0x40}, {0.5f, -0.5f}},
      {{.bits = 24}, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, {0.5f, -0.5f}},
      {{.format = 3, .bits = 32}, floats, {0.5f, -0.25f}},
      {stereo, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
  };
  for (const Case& c : cases) {
    openal::WavSound sound;
    std::string why;
    ASSERT_TRUE(openal::ParseWav(Wav(c.shape, c.data), sound, why)) << why;
    EXPECT_EQ(sound.channels, c.shape.channels);
    EXPECT_EQ(sound.rate, 44100);
    ASSERT_EQ(sound.samples.size(), c.samples.size());
    for (std::size_t i = 0; i < c.samples.size(); ++i)
      EXPECT_NEAR(sound.samples[i], c.samples[i], 1e-6f) << c.shape.bits << " bits, " << i;
  }
  openal::WavSound stereoSound;
  std::string why;
  // One stereo frame of 0.5 and 0.25 mixes down to their mean, 0.375, which a float holds exactly,
  // so plain equality will do.
  ASSERT_TRUE(openal::ParseWav(Wav(stereo, {0x00, 0x40, 0x00, 0x20}), stereoSound, why));
  EXPECT_EQ(openal::Mono(stereoSound), std::vector<float>{0.375f});
}

TEST(WavFile, OnlyRegularFilesOfASaneSizeAreOpened) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);  // would block a plain open
  std::filesystem::create_directory(dir / "folder.wav");
  {
    std::FILE* f = std::fopen((dir / "huge.wav").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // One byte over the limit is the smallest size that must be refused.
    std::filesystem::resize_file(dir / "huge.wav", openal::kMaxWavBytes + 1);  // sparse
  }
  struct Case {
    std::filesystem::path path;
    const char* reason;
  };
  for (const Case& c : {Case{dir / "fifo.wav", "not a regular file"},
                        {"/dev/zero", "not a regular file"},
                        {dir / "folder.wav", "not a regular file"},
                        {dir / "huge.wav", "more than a clip may be"},
                        {dir / "missing.wav", "No such file"}}) {
    openal::WavSound sound;
    std::string why;
    EXPECT_FALSE(openal::ReadWav(c.path, sound, why)) << c.path;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
  }
}

TEST(WavFile, ABadClipIsToldOnceAndSilentAndTooManyVoicesAreToo) {
  TempDir dir;
  {
    std::FILE* f = std::fopen((dir / "bad.wav").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a sound", f);
    std::fclose(f);
    const Bytes good = Wav({}, Bytes(44100 * 2, 0));
    f = std::fopen((dir / "good.wav").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(good.data(), 1, good.size(), f);
    std::fclose(f);
  }
  // The callback below writes here by reference, so this is declared before the audio object and
  // outlives it.
  std::vector<std::string> lines;
  std::string why;
  auto audio = openal::OpenAlAudio::Open(
      openal::Output::kLoopback, [&](std::string_view line) { lines.emplace_back(line); }, why);
  ASSERT_TRUE(audio) << why;
  const AudioClip bad{"Bad", 1, (dir / "bad.wav").string(), ""};
  const AudioClip good{"Good", 1, (dir / "good.wav").string(), ""};
  const VoiceParams params;
  // Two voices ask for the same bad clip but only one line is expected: the report goes by clip,
  // not by voice.
  audio->Start(1, bad, params);
  audio->Start(2, bad, params);
  EXPECT_EQ(audio->Sounding(), 0u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("bad.wav"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"Bad\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("not a RIFF WAVE file"), std::string::npos) << lines[0];
  lines.clear();
  // Ten starts exceed the limit, yet together they add a single line to the freshly cleared list.
  const std::size_t many = openal::OpenAlAudio::kMaxVoices + 10;
  for (std::size_t v = 0; v < many; ++v) audio->Start(100 + v, good, params);
  EXPECT_EQ(audio->Sounding(), openal::OpenAlAudio::kMaxVoices);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("too many sounds"), std::string::npos) << lines[0];
  // One ends: the next finds a source again.
  audio->Stop(100);
  audio->Start(1000, good, params);
  EXPECT_EQ(audio->Sounding(), openal::OpenAlAudio::kMaxVoices);
}

}  // namespace
}  // namespace lh::test
