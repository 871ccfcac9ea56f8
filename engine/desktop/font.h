#pragma once
// A font rasterized once into an atlas of coverage values, for the UI's labels.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lh::desktop {

struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // in the atlas, 0..1
  float width = 0, height = 0;           // pixels at the atlas size
  float bearingX = 0, bearingY = 0;      // from the pen to the bitmap's top left
  float advance = 0;
};

class FontAtlas {
 public:
  // False, with the reason, when the font file cannot be read.
  bool Load(const std::string& path, int pixelSize, std::string& error);
  int AtlasSize() const { return kAtlas; }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  float PixelSize() const { return static_cast<float>(pixelSize_); }
  float Ascender() const { return ascender_; }
  float Descender() const { return descender_; }
  // Latin-1 characters of the UTF-8 text; others come out as '?'.
  const Glyph& Get(std::uint32_t codepoint) const;
  // Width of the text at the atlas size.
  float Measure(std::string_view utf8) const;
  static std::vector<std::uint32_t> Decode(std::string_view utf8);

 private:
  static constexpr int kAtlas = 1024;
  std::array<Glyph, 256> glyphs_{};
  std::vector<std::uint8_t> pixels_;
  int pixelSize_ = 0;
  float ascender_ = 0, descender_ = 0;
};

}  // namespace lh::desktop
