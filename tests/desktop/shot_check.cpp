// Checks a screenshot: that it is not blank, and that the given regions show what should be drawn
// there. Usage: shot_check FILE REGION...; a region is "x0,y0,x1,y1=kind" in fractions of the
// picture (0,0 top left), and kind is
//   button  the red-brown face of a button covers a good part of it,
//   text    light text is drawn in it (a few near-white pixels, most not),
//   lit     the house is lit there: not black, with shades,
//   pale    a pale thing under the light is in it (a note, a page): a fair share of its pixels
//           are light and nearly grey,
//   dark    nothing is drawn over the dark house there (no button, no text),
//   card    an opaque card covers it: one flat colour fills most of it, with some light text,
//   gold    the gold of an ad's mark covers most of it,
//   NAME-coloured  a thing of that colour is in it (red, gold, green, blue): a fair share of its
//           pixels are strongly coloured, and far more of them have that colour's hue than any
//           other's (the brown of wood is none of them).
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "engine/desktop/png_file.h"

namespace {

// The hues that name colours, in degrees: [from, to).
struct Hue {
  const char* name;
  float from, to;
};
constexpr Hue kHues[] = {
    {"red", -15, 12}, {"gold", 36, 62}, {"green", 90, 160}, {"blue", 200, 250}};

// The named hue of a strongly coloured pixel, or -1.
int HueOf(int r, int g, int b) {
  const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  if (hi < 70 || hi - lo < hi * 2 / 5) return -1;
  float h = 0;
  const float d = static_cast<float>(hi - lo);
  if (hi == r)
    h = 60 * static_cast<float>(g - b) / d;
  else if (hi == g)
    h = 120 + 60 * static_cast<float>(b - r) / d;
  else
    h = 240 + 60 * static_cast<float>(r - g) / d;
  if (h > 345) h -= 360;
  for (int i = 0; i < 4; ++i)
    if (h >= kHues[i].from && h < kHues[i].to) return i;
  return -1;
}

struct Counts {
  long pixels = 0, button = 0, light = 0, dark = 0, lit = 0, gold = 0, pale = 0;
  long hue[4] = {};
  std::map<int, long> shades;  // pixels of each shade (4 bits a channel)
  long Flattest() const {
    long most = 0;
    for (const auto& [shade, n] : shades) most = std::max(most, n);
    return most;
  }
};

Counts Count(const lh::desktop::Picture& p, float x0, float y0, float x1, float y1) {
  Counts c;
  const int ax = static_cast<int>(x0 * static_cast<float>(p.width));
  const int bx = static_cast<int>(x1 * static_cast<float>(p.width));
  const int ay = static_cast<int>(y0 * static_cast<float>(p.height));
  const int by = static_cast<int>(y1 * static_cast<float>(p.height));
  for (int y = std::max(0, ay); y < std::min(p.height, by); ++y)
    for (int x = std::max(0, ax); x < std::min(p.width, bx); ++x) {
      const auto* px = &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                                static_cast<std::size_t>(x)) *
                               4];
      const int r = px[0], g = px[1], b = px[2];
      ++c.pixels;
      if (r > 30 && r > g * 2 && r > b * 2) ++c.button;
      if (r > 200 && g > 200 && b > 200) ++c.light;
      if (r + g + b < 120) ++c.dark;
      if (r + g + b > 60) ++c.lit;
      if (r > 200 && g > 150 && b < 100) ++c.gold;
      // Light, and less coloured than wood or a painted wall: paper under a warm light.
      if (const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
          lo > 120 && (hi - lo) * 50 < hi * 21)
        ++c.pale;
      ++c.shades[(r / 16) * 256 + (g / 16) * 16 + b / 16];
      if (const int h = HueOf(r, g, b); h >= 0) ++c.hue[h];
    }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: shot_check FILE [x0,y0,x1,y1=kind]...\n");
    return 2;
  }
  lh::desktop::Picture pic;
  std::string why;
  if (!lh::desktop::ReadPng(argv[1], pic, why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  int failures = 0;
  const Counts whole = Count(pic, 0, 0, 1, 1);
  if (whole.shades.size() < 8) {
    std::fprintf(stderr, "%s: blank (%zu shades)\n", argv[1], whole.shades.size());
    ++failures;
  }
  for (int i = 2; i < argc; ++i) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    char kind[32] = {};
    if (std::sscanf(argv[i], "%f,%f,%f,%f=%31s", &x0, &y0, &x1, &y1, kind) != 5) {
      std::fprintf(stderr, "region \"%s\": expected x0,y0,x1,y1=kind\n", argv[i]);
      return 2;
    }
    const Counts c = Count(pic, x0, y0, x1, y1);
    const std::string k = kind;
    bool ok = false;
    if (k == "button")
      ok = c.button * 3 > c.pixels;
    else if (k == "text")
      ok = c.light * 300 > c.pixels && c.light * 2 < c.pixels;
    else if (k == "dark")
      ok = c.button * 50 < c.pixels && c.light == 0;
    else if (k == "lit")
      ok = c.lit * 4 > c.pixels && c.shades.size() >= 12;
    else if (k == "card")
      ok = c.Flattest() * 2 > c.pixels && c.light * 300 > c.pixels && c.light * 4 < c.pixels;
    else if (k == "pale")
      ok = c.pale * 5 > c.pixels;
    else if (k == "gold")
      ok = c.gold * 2 > c.pixels;
    else if (const auto dash = k.find("-coloured"); dash != std::string::npos) {
      int named = -1;
      for (int h = 0; h < 4; ++h)
        if (k.compare(0, dash, kHues[h].name) == 0) named = h;
      if (named < 0) {
        std::fprintf(stderr, "region \"%s\": unknown colour in \"%s\"\n", argv[i], kind);
        return 2;
      }
      ok = c.hue[named] * 50 > c.pixels;
      for (int h = 0; h < 4; ++h)
        if (h != named && c.hue[h] * 4 > c.hue[named]) ok = false;
      if (!ok)
        std::fprintf(stderr, "  hues: %ld red, %ld gold, %ld green, %ld blue\n", c.hue[0], c.hue[1],
                     c.hue[2], c.hue[3]);
    } else {
      std::fprintf(stderr, "region \"%s\": unknown kind \"%s\"\n", argv[i], kind);
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr,
                   "%s: region %s is not %s (of %ld pixels: %ld button, %ld light, %ld dark, %ld "
                   "lit, %ld gold, %ld pale, %zu shades, %ld of the commonest)\n",
                   argv[1], argv[i], kind, c.pixels, c.button, c.light, c.dark, c.lit, c.gold,
                   c.pale, c.shades.size(), c.Flattest());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
