/*
 * Rasterizes the printable Latin-1 characters of a font once, packs them row by row into a square
 * coverage atlas, and looks them up again to measure text. Load fills the pixels and the glyph
 * table, so it has to succeed before the lookups mean anything. Measure passes its text through
 * Decode, which yields code points, and adds up the advance Get finds for each.
 */
#include "engine/desktop/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

namespace lh::desktop {
namespace {

struct LibraryCloser {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceCloser {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};

}  // namespace

bool FontAtlas::Load(const std::string& path, int pixelSize, std::string& error) {
  FT_Library rawLib = nullptr;
  if (FT_Init_FreeType(&rawLib)) {
    error = "font: FreeType does not start";
    return false;
  }
  // Declared before the face, so it is destroyed after it: a face must be released while its
  // library still lives.
  std::unique_ptr<FT_LibraryRec_, LibraryCloser> lib(rawLib);
  FT_Face rawFace = nullptr;
  if (FT_New_Face(lib.get(), path.c_str(), 0, &rawFace)) {
    error = "font: cannot read " + path + " (install fonts-dejavu-core: scripts/setup)";
    return false;
  }
  std::unique_ptr<FT_FaceRec_, FaceCloser> face(rawFace);
  FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixelSize));
  pixelSize_ = pixelSize;
  // FreeType gives these in 1/64 pixel, so 1216 becomes 19 pixels.
  ascender_ = static_cast<float>(face->size->metrics.ascender) / 64.0f;
  descender_ = static_cast<float>(face->size->metrics.descender) / 64.0f;
  pixels_.assign(static_cast<std::size_t>(kAtlas) * kAtlas, 0);
  int penX = 1, penY = 1, rowH = 0;
  for (std::uint32_t c = 32; c < 256; ++c) {
    if (c >= 127 && c < 160) continue;
    if (FT_Load_Char(face.get(), c, FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot g = face->glyph;
    const int w = static_cast<int>(g->bitmap.width), h = static_cast<int>(g->bitmap.rows);
    // One pixel stays empty between glyphs so that neighbours don't bleed in when sampled. At penX
    // 1000 a glyph 30 wide gives 1031, past 1024, and starts a new row below the tallest glyph of
    // this one.
    if (penX + w + 1 >= kAtlas) {
      penX = 1;
      penY += rowH + 1;
      rowH = 0;
    }
    // With the atlas full, the remaining characters keep a zero advance, which Get answers with
    // '?'.
    if (penY + h + 1 >= kAtlas) break;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        pixels_[static_cast<std::size_t>(penY + y) * kAtlas + static_cast<std::size_t>(penX + x)] =
            g->bitmap.buffer[y * g->bitmap.pitch + x];
    Glyph& out = glyphs_[c];
    const float inv = 1.0f / kAtlas;
    out.u0 = static_cast<float>(penX) * inv;
    out.v0 = static_cast<float>(penY) * inv;
    out.u1 = static_cast<float>(penX + w) * inv;
    out.v1 = static_cast<float>(penY + h) * inv;
    out.width = static_cast<float>(w);
    out.height = static_cast<float>(h);
    out.bearingX = static_cast<float>(g->bitmap_left);
    out.bearingY = static_cast<float>(g->bitmap_top);
    out.advance = static_cast<float>(g->advance.x) / 64.0f;
    penX += w + 1;
    rowH = std::max(rowH, h);
  }
  return true;
}

const Glyph& FontAtlas::Get(std::uint32_t codepoint) const {
  // A zero advance marks a character that was never loaded.
  if (codepoint < 256 && glyphs_[codepoint].advance > 0) return glyphs_[codepoint];
  return glyphs_['?'];
}

float FontAtlas::Measure(std::string_view utf8) const {
  float w = 0;
  for (const std::uint32_t c : Decode(utf8)) w += Get(c).advance;
  return w;
}

std::vector<std::uint32_t> FontAtlas::Decode(std::string_view s) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::uint32_t c = b;
    int extra = 0;
    if (b >= 0xF0) {
      c = b & 0x07u;
      extra = 3;
    } else if (b >= 0xE0) {
      c = b & 0x0Fu;
      extra = 2;
    } else if (b >= 0xC0) {
      // The lead byte's low bits come first, then six from each following byte: C3 A9 gives 3,
      // then 3 * 64 + 41 = 233, é.
      c = b & 0x1Fu;
      extra = 1;
    } else if (b >= 0x80) {
      c = '?';
    }
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i)
      c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3Fu);
    out.push_back(c);
  }
  return out;
}

}  // namespace lh::desktop
