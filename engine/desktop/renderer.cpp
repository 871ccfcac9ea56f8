#include "engine/desktop/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>

#include "engine/desktop/font.h"
#include "engine/desktop/frame_plan.h"
#include "platform/animation.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace lh::desktop {
namespace {

// ---------------------------------------------------------------- shaders

constexpr const char* kSceneVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aMaterial;
uniform mat4 uModel, uViewProj, uLightVP;
out vec3 vWorld; out vec3 vNormal; out vec4 vLight;
out vec4 vColor; out float vRough; flat out int vTexture; flat out int vEmissive;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vColor = aColor; vRough = aMaterial.x;
  vTexture = int(aMaterial.y + 0.5); vEmissive = int(aMaterial.z + 0.5);
  vNormal = normalize(mat3(uModel) * aNormal);
  vLight = uLightVP * w;
  gl_Position = uViewProj * w;
})";

// Without SHADOWS (the quality that does without the flashlight's shadow map) the light falls
// through everything. BULBS is how many bulbs light the batch: a loop of a fixed length, which
// the compiler unrolls, so that each bulb's uniforms are read as they are and not gathered pixel
// by pixel (as a software renderer does with an index that varies).
constexpr int kMaxBatchBulbs = 4;
constexpr const char* kSceneFs = R"(
in vec3 vWorld; in vec3 vNormal; in vec4 vLight;
in vec4 vColor; in float vRough; flat in int vTexture; flat in int vEmissive;
out vec4 oColor;
uniform vec3 uCamPos; uniform vec3 uFlashPos; uniform vec3 uFlashDir;
uniform sampler2DShadow uShadow; uniform sampler2DArray uMaterials;
uniform vec3 uLightPos[4]; uniform vec3 uLightColor[4];
uniform float uLightInvRange[4]; uniform vec3 uLightLo[4]; uniform vec3 uLightHi[4];
uniform vec3 uAmbient; uniform vec3 uFogColor; uniform float uFogDensity;
// 1 for what the player holds: it is drawn over the house, and may reach into the wall before
// the player, where the shadow map would put it in the dark.
uniform float uHeld;
vec3 albedo(vec3 n) {
  vec3 c = vColor.rgb;
  if (vTexture == 0) return c;
  // The material's pattern, laid flat on the face's dominant plane, two metres a tile.
  vec3 a = abs(n);
  vec2 uv = a.y > 0.7 ? vWorld.xz : (a.x > a.z ? vWorld.zy : vWorld.xy);
  return c * texture(uMaterials, vec3(uv * 0.5, float(vTexture - 1))).r * 1.5;
}
float shadow() {
#ifndef SHADOWS
  return 1.0;
#endif
  vec3 s = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (vLight.w <= 0.0 || s.x < 0.0 || s.x > 1.0 || s.y < 0.0 || s.y > 1.0 || s.z > 1.0) return 1.0;
  return texture(uShadow, vec3(s.xy, s.z - 0.0002));
}
void main() {
  if (vEmissive == 1) { oColor = vColor; return; }
  // Lengths by their squares and one inverse square root each: a software renderer shades every
  // pixel of the house this way, and a square root and a division cost it more than a multiply.
  vec3 n = normalize(vNormal);
  vec3 toC = uCamPos - vWorld; float dC2 = dot(toC, toC); float invC = inversesqrt(dC2);
  vec3 v = toC * invC;
  if (dot(n, v) < 0.0) n = -n;
  vec3 base = albedo(n);
  vec3 light = uAmbient;
  // The flashlight: a cone from the camera, shadowed.
  vec3 toF = uFlashPos - vWorld; float dF2 = dot(toF, toF); vec3 lF = toF * inversesqrt(dF2);
  float cone = smoothstep(0.80, 0.95, dot(-lF, uFlashDir));
  float attF = cone / (1.0 + 0.02 * dF2);
  float diff = max(dot(n, lF), 0.0);
  // Its highlight: x / (k - k x + x) rises to 1 at x = 1 as x to the power k does (rough surfaces
  // a broad one, smooth ones a tight one), without the logarithm and exponential of a power.
  vec3 hv = lF + v;
  float hx = max(dot(n, hv), 0.0) * inversesqrt(max(dot(hv, hv), 1e-8));
  float shininess = mix(64.0, 4.0, clamp(vRough, 0.0, 1.0));
  float shine = hx / (shininess - shininess * hx + hx) * (1.0 - vRough) * (vTexture == 3 ? 1.2 : 0.5);
  light += vec3(1.0, 0.95, 0.85) * 2.2 * attF * (uHeld > 0.5 ? 1.0 : shadow()) * (diff + shine);
  // The flashlight's spill on what is in the hand, beside its beam.
  light += vec3(1.0, 0.95, 0.85) * 0.7 * uHeld * (0.3 + 0.7 * max(dot(n, v), 0.0));
#if BULBS > 0
  for (int i = 0; i < BULBS; ++i) {
    vec3 toL = uLightPos[i] - vWorld; float d2 = dot(toL, toL); float inv = inversesqrt(d2);
    float att = clamp(1.0 - d2 * inv * uLightInvRange[i], 0.0, 1.0);
    // A bulb lights its own room only: it casts no shadow to stop it at the walls.
    if (any(lessThan(vWorld, uLightLo[i])) || any(greaterThan(vWorld, uLightHi[i]))) att = 0.0;
    // The bulbs light without a highlight of their own: the flashlight's is the one that shows.
    light += uLightColor[i] * (att * att * max(dot(n, toL), 0.0) * inv);
  }
#endif
  vec3 c = base * light;
  float fog = 1.0 - exp2(-1.442695 * uFogDensity * dC2 * invC);
  oColor = vec4(mix(c, uFogColor, clamp(fog, 0.0, 1.0)), vColor.a);
})";

// The house's picture onto the whole screen: one triangle past the screen's corners.
constexpr const char* kPresentVs = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
})";

constexpr const char* kPresentFs = R"(#version 330 core
in vec2 vUv; out vec4 oColor;
uniform sampler2D uPicture;
void main() { oColor = texture(uPicture, vUv); })";

// The same under a fade: the veil over the whole screen (a fader on its way to black) laid on the
// picture as it is copied, instead of as one more pass over every pixel of the window.
constexpr const char* kFadedPresentFs = R"(#version 330 core
in vec2 vUv; out vec4 oColor;
uniform sampler2D uPicture; uniform vec4 uFade;
void main() { oColor = vec4(mix(texture(uPicture, vUv).rgb, uFade.rgb, uFade.a), 1.0); })";

// The same with the blood of a catch over the whole screen (its picture over uBloodRect, in the
// window's pixels, uBloodA its share) under the fade.
constexpr const char* kBloodyPresentFs = R"(#version 330 core
in vec2 vUv; out vec4 oColor;
uniform sampler2D uPicture; uniform sampler2D uBlood; uniform vec4 uFade;
uniform vec4 uBloodRect; uniform float uBloodA;
void main() {
  vec2 at = (gl_FragCoord.xy - uBloodRect.xy) / uBloodRect.zw;
  vec4 b = texture(uBlood, vec2(at.x, 1.0 - at.y));
  vec3 c = mix(texture(uPicture, vUv).rgb, b.rgb, b.a * uBloodA);
  oColor = vec4(mix(c, uFade.rgb, uFade.a), 1.0);
})";

constexpr const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel, uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); })";

constexpr const char* kDepthFs = R"(#version 330 core
void main() {})";

constexpr const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aKind;
layout(location = 4) in vec2 aSize;
uniform vec2 uScreen;
// The veil over the whole screen, on what the batch holds before it (its first vertices).
uniform vec4 uFade; uniform int uFadeVertices;
// The same for the blood, laid on what the batch holds before it.
uniform int uBloodVertices;
out vec2 vUv; out vec4 vColor; flat out int vKind; out vec2 vSize; flat out float vFade;
flat out float vBloody;
void main() {
  vUv = aUv; vColor = aColor; vKind = int(aKind + 0.5); vSize = aSize;
  vFade = gl_VertexID < uFadeVertices ? uFade.a : 0.0;
  vBloody = gl_VertexID < uBloodVertices ? 1.0 : 0.0;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
})";

// The UI's shapes. A software renderer runs every branch of a shader for every pixel, so each draw
// of the UI uses a program that holds only the shapes it draws: flat quads always, the letters
// (kind 1), the rounded buttons, panels and rings (kinds 2 to 4), the blood (kind 5) and the
// padlock (kind 6) only where they are drawn. The UI is drawn in a few draws, in its order: what
// covers a large part of the screen (a dialogue's flat middle, the blood, the joystick's ring) on
// its own, the small things between them together.
constexpr unsigned kUiRounded = 1, kUiBlood = 2, kUiLock = 4, kUiLetters = 8, kUiVariants = 16;
// A part of the UI that covers this share of the screen or more is drawn on its own.
constexpr float kLargeUi = 0.04f;
constexpr std::size_t kUiVertexFloats = 11;  // position, uv, colour, kind, size

constexpr const char* kUiFs = R"(
in vec2 vUv; in vec4 vColor; flat in int vKind; in vec2 vSize; flat in float vFade;
flat in float vBloody;
out vec4 oColor;
uniform sampler2D uFont; uniform vec4 uFade;
#ifdef BLOOD
uniform sampler2D uBlood; uniform vec4 uBloodRect; uniform float uBloodA;
#endif
float roundedBox(vec2 p, vec2 hs, float r) {
  vec2 q = abs(p) - hs + r; return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void shape() {
  vec2 p = (vUv - 0.5) * vSize;
  if (vKind == 0) { oColor = vColor; return; }
#ifdef LETTERS
  if (vKind == 1) { oColor = vec4(vColor.rgb, vColor.a * texture(uFont, vUv).r); return; }
#endif
#ifdef ROUNDED
  if (vKind == 2 || vKind == 3) {  // a button, a panel: rounded, with a rim
    float r = min(vSize.x, vSize.y) * (vKind == 2 ? 0.18 : 0.04);
    float d = roundedBox(p, vSize * 0.5, r);
    if (d > 0.0) discard;
    float rim = smoothstep(-3.0, -1.0, d);
    vec3 body = vKind == 2 ? mix(vec3(0.32, 0.07, 0.06), vec3(0.14, 0.03, 0.03), vUv.y * 0.0 + 1.0 - vUv.y)
                           : vec3(0.05, 0.05, 0.07);
    vec3 c = mix(body, vec3(0.85, 0.75, 0.6), rim * 0.8);
    oColor = vec4(c * vColor.rgb, (vKind == 2 ? 0.95 : 0.88) * vColor.a);
    return;
  }
  if (vKind == 4) {  // a ring: the joystick, the knob
    float d = length(p) / (min(vSize.x, vSize.y) * 0.5);
    if (d > 1.0) discard;
    float ring = smoothstep(0.80, 0.86, d);
    oColor = vec4(vColor.rgb, vColor.a * mix(0.18, 0.7, ring));
    return;
  }
#endif
#ifdef BLOOD
  if (vKind == 5) {  // blood over the whole screen: its picture, made once (BloodPicture)
    vec4 b = texture(uBlood, vUv);
    oColor = vec4(b.rgb, b.a * vColor.a);
    return;
  }
#endif
#ifdef LOCK
  if (vKind == 6) {  // a padlock over a level that is not open yet, on the level's rounded tile
    if (roundedBox(p, vSize * 0.5, min(vSize.x, vSize.y) * 0.18) > 0.0) discard;
    vec2 q = p / (min(vSize.x, vSize.y) * 0.5) * vec2(1.0, -1.0);
    float body = roundedBox(q - vec2(0.0, -0.2), vec2(0.42, 0.32), 0.06);
    float shackle = abs(length(q - vec2(0.0, 0.12)) - 0.25) - 0.06;
    shackle = max(shackle, -(q.y - 0.12));
    float icon = min(body, shackle);
    float hole = length(q - vec2(0.0, -0.16)) - 0.07;
    vec4 c = icon < 0.0 ? vec4(0.85, 0.72, 0.3, 1.0) : vec4(0.0, 0.0, 0.0, 0.85);
    if (icon < 0.0 && hole < 0.0) c = vec4(0.2, 0.15, 0.05, 1.0);
    oColor = vec4(c.rgb, c.a * vColor.a);
    return;
  }
#endif
  oColor = vColor;
}
// Drawn over the house's faded picture, a shape under the veil is faded as the veil would have
// faded it: blending its faded colour with its alpha comes to the same.
void main() {
  shape();
#ifdef BLOOD
  // The blood laid on the house's picture as it was copied reddens what is drawn under it the same.
  vec2 at = (gl_FragCoord.xy - uBloodRect.xy) / uBloodRect.zw;
  vec4 b = texture(uBlood, vec2(at.x, 1.0 - at.y));
  oColor.rgb = mix(oColor.rgb, b.rgb, b.a * uBloodA * vBloody);
#endif
  oColor.rgb = mix(oColor.rgb, uFade.rgb, vFade);
})";

// The shapes a UI kind needs in the program.
unsigned UiShapesOf(int kind) {
  return kind == 1                ? kUiLetters
         : kind >= 2 && kind <= 4 ? kUiRounded
         : kind == 5              ? kUiBlood
         : kind == 6              ? kUiLock
                                  : 0;
}

std::string UiFragmentShader(unsigned shapes) {
  std::string src = "#version 330 core\n";
  if (shapes & kUiRounded) src += "#define ROUNDED\n";
  if (shapes & kUiBlood) src += "#define BLOOD\n";
  if (shapes & kUiLock) src += "#define LOCK\n";
  if (shapes & kUiLetters) src += "#define LETTERS\n";
  return src + kUiFs;
}

GLuint Compile(GLenum kind, const char* src, std::string& error) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("renderer: a shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Program(const char* vs, const char* fs, std::string& error) {
  const GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("renderer: shaders do not link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// The bound vertex array's attributes, 0 onwards, from the bound buffer's vertices of floats laid
// one after another: `sizes` floats each.
void FloatAttributes(std::initializer_list<int> sizes) {
  int floats = 0;
  for (const int n : sizes) floats += n;
  const GLsizei stride = floats * static_cast<GLsizei>(sizeof(float));
  std::size_t offset = 0;
  GLuint a = 0;
  for (const int n : sizes) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a++, n, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset * sizeof(float)));
    offset += static_cast<std::size_t>(n);
  }
}

// ---------------------------------------------------------------- materials
// The procedural patterns, made once into the layers of a texture array (texture code - 1):
// wood, plaster, metal, tiles, fabric. Each texel is the factor on the colour, over 1.5.

constexpr int kMaterialSize = 256, kMaterialLayers = 5;

float Hash2(int x, int y, int layer) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(layer) * 2147483647u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// Value noise that repeats over the texture: `fx` and `fy` cells across it.
float Noise(float u, float v, int fx, int fy, int layer) {
  const float x = u * static_cast<float>(fx), y = v * static_cast<float>(fy);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float tx = x - static_cast<float>(x0), ty = y - static_cast<float>(y0);
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  const auto h = [&](int a, int b) {
    return Hash2(((a % fx) + fx) % fx, ((b % fy) + fy) % fy, layer);
  };
  const float top = h(x0, y0) + (h(x0 + 1, y0) - h(x0, y0)) * tx;
  const float bottom = h(x0, y0 + 1) + (h(x0 + 1, y0 + 1) - h(x0, y0 + 1)) * tx;
  return top + (bottom - top) * ty;
}

std::vector<std::uint8_t> MaterialLayers() {
  constexpr float kTau = 6.2831853f;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kMaterialSize) * kMaterialSize *
                                kMaterialLayers);
  for (int layer = 0; layer < kMaterialLayers; ++layer)
    for (int y = 0; y < kMaterialSize; ++y)
      for (int x = 0; x < kMaterialSize; ++x) {
        const float u = static_cast<float>(x) / kMaterialSize,
                    v = static_cast<float>(y) / kMaterialSize;
        float f = 1;
        switch (layer) {
          case 0:  // wood: grain with knots
            f = 0.75f + 0.25f * std::sin(kTau * 10 * v + 6 * Noise(u, v, 3, 12, 0)) +
                0.1f * Noise(u, v, 48, 48, 1);
            break;
          case 1: {  // plaster: stains and speckle
            f = 0.8f + 0.25f * Noise(u, v, 4, 4, 2) + 0.08f * Noise(u, v, 64, 64, 3);
            const float stain = std::clamp((Noise(u, v, 2, 2, 4) - 0.6f) / 0.3f, 0.0f, 1.0f);
            f *= 1 - 0.3f * stain * stain * (3 - 2 * stain);
            break;
          }
          case 2:  // metal: brushed
            f = 0.85f + 0.15f * Noise(u, v, 128, 4, 5);
            break;
          case 3: {  // tiles: three a side, grout between
            const float tu = u * 3 - std::floor(u * 3), tv = v * 3 - std::floor(v * 3);
            const bool grout = tu < 0.05f || tv < 0.05f;
            f = (grout ? 0.45f : 1.0f) *
                (0.9f + 0.1f * Hash2(static_cast<int>(u * 3), static_cast<int>(v * 3), 6));
            break;
          }
          default:  // fabric: a fine weave
            f = 0.85f + 0.15f * std::sin(kTau * 64 * u) * std::sin(kTau * 64 * v);
            break;
        }
        out[(static_cast<std::size_t>(layer) * kMaterialSize + static_cast<std::size_t>(y)) *
                kMaterialSize +
            static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>(std::clamp(f / 1.5f, 0.0f, 1.0f) * 255.0f);
      }
  return out;
}

// The blood over the whole screen when the player is caught, thickest at its edges, in smooth
// runs: its colour and cover across the screen, made once. Worked out for each pixel by the UI's
// shader, its trigonometry cost the software renderer more than the rest of the frame's UI.
constexpr int kBloodSize = 256;

std::vector<std::uint8_t> BloodPicture() {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kBloodSize) * kBloodSize * 4);
  const auto smooth = [](float lo, float hi, float x) {
    const float t = std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
  };
  for (int y = 0; y < kBloodSize; ++y)
    for (int x = 0; x < kBloodSize; ++x) {
      const float cx = (static_cast<float>(x) + 0.5f) / kBloodSize - 0.5f;
      const float cy = (static_cast<float>(y) + 0.5f) / kBloodSize - 0.5f;
      const float edge = std::max(std::abs(cx), std::abs(cy)) * 2;
      const float ang = std::atan2(cy, cx);
      const float runs = 0.07f * std::sin(ang * 7 + 0.8f) + 0.05f * std::sin(ang * 13 + 2.3f) +
                         0.03f * std::sin(ang * 29 + 4.1f);
      const float a = smooth(0.5f, 1.0f, edge + runs) * 0.85f + 0.12f;
      const float deep = smooth(0.75f, 1.05f, edge + runs);
      const float rgba[4] = {0.42f + (0.22f - 0.42f) * deep, 0, 0.01f * deep, a};
      std::uint8_t* px = &out[(static_cast<std::size_t>(y) * kBloodSize + x) * 4];
      for (int c = 0; c < 4; ++c)
        px[c] = static_cast<std::uint8_t>(std::lround(std::clamp(rgba[c], 0.0f, 1.0f) * 255));
    }
  return out;
}

}  // namespace

struct Renderer::Gl {
  // By whether the flashlight casts shadows, then by how many bulbs light the batch.
  std::array<std::array<GLuint, kMaxBatchBulbs + 1>, 2> scene{};
  GLuint present = 0, fadedPresent = 0, bloodyPresent = 0, presentVao = 0;
  bool presentWarm = false;  // the faded and bloody copies drawn once, before the first copy
  bool sceneWarm = false;    // each scene program drawn once into the house's target
  GLuint depth = 0;
  std::array<GLuint, kUiVariants> ui{};  // by the shapes they draw (kUiRounded, kUiBlood, ...)
  // A batch's triangles on the GPU, made again when its revision changes.
  struct GpuBatch {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::uint64_t revision = 0;
  };
  std::map<BatchKey, GpuBatch> gpu;
  FramePlan plan;
  // A batch's vertices as the scene programs read them, into the vertex array `vao`.
  static void BatchLayout(GLuint vao, GLuint vbo, GLuint ibo) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    static_assert(kBatchVertexFloats == 3 + 3 + 4 + 3);
    FloatAttributes({3, 3, 4, 3});
  }
  const GpuBatch& Upload(const BatchKey& key, const Batch& b) {
    GpuBatch& g = gpu[key];
    if (g.revision == b.revision) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
      BatchLayout(g.vao, g.vbo, g.ibo);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(float)),
                 b.vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(b.indices.size() * sizeof(std::uint32_t)),
                 b.indices.data(), GL_STATIC_DRAW);
    g.revision = b.revision;
    return g;
  }
  // A planned draw's pieces of its batch, in one call.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
  std::vector<GLsizei> runCounts;
  std::vector<const void*> runStarts;
  void DrawPieces(const PlannedDraw& d) {
    PieceRuns(*d.batch, d.pieces, runs);
    runCounts.clear();
    runStarts.clear();
    for (const auto& [first, count] : runs) {
      runCounts.push_back(static_cast<GLsizei>(count));
      runStarts.push_back(reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    }
    glMultiDrawElements(GL_TRIANGLES, runCounts.data(), GL_UNSIGNED_INT, runStarts.data(),
                        static_cast<GLsizei>(runs.size()));
  }
  // Frees what the scene no longer has.
  void Forget() {
    const auto& live = plan.Batches().Batches();
    for (auto it = gpu.begin(); it != gpu.end();) {
      if (live.count(it->first)) {
        ++it;
        continue;
      }
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = gpu.erase(it);
    }
  }
  GLuint uiVao = 0, uiVbo = 0;
  GLuint font = 0, blood = 0;
  GLuint shadowFbo = 0, shadowTex = 0, materials = 0;
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneW = 0, sceneH = 0;
  bool sceneSmooth = true;
  // The offscreen target the house is drawn into, remade when the size changes.
  // Its picture is a texture, read by the pass that brings it onto the screen: smooth or in
  // blocks of whole pixels (nearest: a software renderer samples a quarter as much).
  void SceneTarget(int w, int h, bool smooth) {
    if (sceneFbo && w == sceneW && h == sceneH && smooth == sceneSmooth) return;
    if (!sceneFbo) {
      glGenFramebuffers(1, &sceneFbo);
      glGenTextures(1, &sceneColor);
      glGenRenderbuffers(1, &sceneDepth);
    }
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    sceneW = w;
    sceneH = h;
    sceneSmooth = smooth;
  }
  static constexpr int kShadowSize = 512;
  FontAtlas atlas;
  std::vector<float> uiVerts;
  // The batch's runs of quads of the same shapes, in order, and how many pixels each covers.
  struct UiRun {
    GLint first = 0, count = 0;
    unsigned shapes = 0;
    float area = 0;
  };
  std::vector<UiRun> uiRuns, uiDraws;
  bool uiCovers = false;  // something in it hides the whole screen
  Color cover{};          // its colour, the screen cleared to it
  // A flat quad over the whole screen, not opaque (a fader on its way): laid on the house's
  // picture as it is copied and on the first `fadeVertices` of the batch, not drawn.
  Color fade{0, 0, 0, 0};
  GLint fadeVertices = 0;
  // The blood over the whole screen, laid on the copy and the first `bloodVertices` the same way.
  float bloodA = 0;
  ScreenRect bloodRect{0, 0, 1, 1};  // never empty: the shaders divide by its size
  GLint bloodVertices = 0;
  float uiWidth = 0, uiHeight = 0;

  // Begins the UI batch for a screen of width × height.
  void StartUi(int width, int height) {
    uiVerts.clear();
    uiRuns.clear();
    uiCovers = false;
    fade = {0, 0, 0, 0};
    fadeVertices = 0;
    bloodA = 0;
    bloodRect = {0, 0, 1, 1};
    bloodVertices = 0;
    uiWidth = static_cast<float>(width);
    uiHeight = static_cast<float>(height);
  }

  ~Gl() {
    for (const auto& byBulbs : scene)
      for (const GLuint p : byBulbs) glDeleteProgram(p);
    glDeleteProgram(present);
    glDeleteProgram(fadedPresent);
    glDeleteProgram(bloodyPresent);
    glDeleteVertexArrays(1, &presentVao);
    glDeleteProgram(depth);
    for (const GLuint p : ui) glDeleteProgram(p);
    for (auto& [key, g] : gpu) {
      glDeleteVertexArrays(1, &g.vao);
      glDeleteBuffers(1, &g.vbo);
    }
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &uiVbo);
    glDeleteTextures(1, &font);
    glDeleteTextures(1, &blood);
    glDeleteTextures(1, &shadowTex);
    glDeleteTextures(1, &materials);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteFramebuffers(1, &sceneFbo);
    glDeleteTextures(1, &sceneColor);
    glDeleteRenderbuffers(1, &sceneDepth);
  }

  // A uniform's location, looked up by its name once a program: looking it up at each draw cost
  // the frame more than setting it. (Names are the literals of this file: their addresses do.)
  std::map<std::pair<GLuint, const char*>, GLint> locations;
  GLint U(GLuint prog, const char* name) {
    const auto [it, fresh] = locations.try_emplace({prog, name}, -1);
    if (fresh) it->second = glGetUniformLocation(prog, name);
    return it->second;
  }

  void Quad(const ScreenRect& r, float u0, float v0, float u1, float v1, const Color& c, int kind) {
    const bool whole =
        kind == 0 && r.x <= 0 && r.y <= 0 && r.x + r.w >= uiWidth && r.y + r.h >= uiHeight;
    // A flat quad over the whole screen, opaque, hides everything the batch holds before it: the
    // screen is cleared to its colour.
    if (whole && c.a >= 0.999f) {
      StartUi(static_cast<int>(uiWidth), static_cast<int>(uiHeight));
      uiCovers = true;
      cover = c;
      return;
    }
    // The first one that lets the house show through is a veil (a second is drawn as it is).
    if (whole && fade.a <= 0) {
      fade = c;
      fadeVertices = static_cast<GLint>(uiVerts.size() / kUiVertexFloats);
      return;
    }
    // The blood over the whole screen, under no veil yet: laid on the copy of the house's picture
    // too, and on what the batch holds before it (the controls, the captions).
    if (kind == 5 && bloodA <= 0 && fade.a <= 0 && r.x <= 0 && r.y <= 0 && r.x + r.w >= uiWidth &&
        r.y + r.h >= uiHeight) {
      bloodA = c.a;
      bloodRect = r;
      bloodVertices = static_cast<GLint>(uiVerts.size() / kUiVertexFloats);
      return;
    }
    // A large panel: its middle is flat, only its rounded edge and rim need the panel's shape.
    const float edge = std::min(r.w, r.h) * 0.04f + 4;  // the corners' radius, the rim inside it
    if (kind == 3 && r.w * r.h >= kLargeUi * uiWidth * uiHeight && r.w > 3 * edge &&
        r.h > 3 * edge) {
      const float midW = r.w - 2 * edge, midH = r.h - 2 * edge;
      Emit({r.x + edge, r.y + edge, midW, midH}, 0, 0, 1, 1,
           {0.05f * c.r, 0.05f * c.g, 0.07f * c.b, 0.88f * c.a}, 0, midW, midH);
      for (const ScreenRect& e :
           {ScreenRect{r.x, r.y, r.w, edge}, ScreenRect{r.x, r.y + r.h - edge, r.w, edge},
            ScreenRect{r.x, r.y + edge, edge, midH},
            ScreenRect{r.x + r.w - edge, r.y + edge, edge, midH}})
        Emit(e, (e.x - r.x) / r.w, 1 - (e.y + e.h - r.y) / r.h, (e.x + e.w - r.x) / r.w,
             1 - (e.y - r.y) / r.h, c, kind, r.w, r.h);
      return;
    }
    Emit(r, u0, v0, u1, v1, c, kind, r.w, r.h);
  }

  // A quad of `kind` into the batch; `w` × `h` is the size of the whole shape it is part of.
  void Emit(const ScreenRect& r, float u0, float v0, float u1, float v1, const Color& c, int kind,
            float w, float h) {
    const unsigned shapes = UiShapesOf(kind);
    const auto first = static_cast<GLint>(uiVerts.size() / kUiVertexFloats);
    if (uiRuns.empty() || uiRuns.back().shapes != shapes) uiRuns.push_back({first, 0, shapes, 0});
    uiRuns.back().count += 6;
    uiRuns.back().area += std::abs(r.w * r.h);
    const float k = static_cast<float>(kind);
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    const float corners[6][4] = {{x0, y0, u0, v1}, {x1, y0, u1, v1}, {x1, y1, u1, v0},
                                 {x0, y0, u0, v1}, {x1, y1, u1, v0}, {x0, y1, u0, v0}};
    for (const auto& q : corners)
      uiVerts.insert(uiVerts.end(), {q[0], q[1], q[2], q[3], c.r, c.g, c.b, c.a, k, w, h});
    static_assert(kUiVertexFloats == 11);
  }

  // The runs into at most kMostUiDrawCalls draws: each large run on its own, the small ones
  // between them together, then the two neighbours that cover least together until few enough.
  void PlanUiDraws() {
    const float large = kLargeUi * uiWidth * uiHeight;
    uiDraws.clear();
    for (const UiRun& run : uiRuns) {
      if (!uiDraws.empty() && run.area < large && uiDraws.back().area < large) {
        UiRun& d = uiDraws.back();
        d.count = run.first + run.count - d.first;
        d.shapes |= run.shapes;
        d.area += run.area;
      } else {
        uiDraws.push_back(run);
      }
    }
    while (uiDraws.size() > static_cast<std::size_t>(kMostUiDrawCalls)) {
      std::size_t best = 0;
      for (std::size_t i = 1; i + 1 < uiDraws.size(); ++i)
        if (uiDraws[i].area + uiDraws[i + 1].area < uiDraws[best].area + uiDraws[best + 1].area)
          best = i;
      UiRun& d = uiDraws[best];
      const UiRun& next = uiDraws[best + 1];
      d.count = next.first + next.count - d.first;
      d.shapes |= next.shapes;
      d.area += next.area;
      uiDraws.erase(uiDraws.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    }
  }

  void Text(const std::string& text, const ScreenRect& r, float px, const Color& c,
            const Color& backing = {0, 0, 0, 0}) {
    // Lines split at '\n', each centred; the whole shrinks to fit the rectangle's width. A
    // backing is a band behind each line, a little wider and taller than its letters.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
      if (i == text.size() || text[i] == '\n') {
        lines.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    float widest = 0;
    for (const auto& l : lines) widest = std::max(widest, atlas.Measure(l));
    float s = px / atlas.PixelSize();
    if (widest * s > r.w * 0.96f && widest > 0) s = r.w * 0.96f / widest;
    const float lineH = (atlas.Ascender() - atlas.Descender()) * s;
    const float total = lineH * static_cast<float>(lines.size());
    float baseline = r.y + r.h / 2 + total / 2 - atlas.Ascender() * s;
    for (const auto& l : lines) {
      const float width = atlas.Measure(l) * s;
      float pen = r.x + (r.w - width) / 2;
      if (backing.a > 0.004f && width > 0) {
        const float pad = lineH * 0.25f;
        Quad({pen - pad, baseline + atlas.Descender() * s - pad * 0.3f, width + 2 * pad,
              lineH + pad * 0.6f},
             0, 0, 1, 1, backing, 0);
      }
      for (const std::uint32_t cp : FontAtlas::Decode(l)) {
        const Glyph& g = atlas.Get(cp);
        if (g.width > 0) {
          const ScreenRect q{pen + g.bearingX * s, baseline + (g.bearingY - g.height) * s,
                             g.width * s, g.height * s};
          Quad(q, g.u0, g.v0, g.u1, g.v1, c, 1);
        }
        pen += g.advance * s;
      }
      baseline -= lineH;
    }
  }

  // The steps of a frame (Renderer::Draw), each saying how many draw calls it made.
  int DrawShadowMap();
  // A pass of solid, depth-tested faces into `fbo`, only those turned towards its eye (wound the
  // other way when its view is mirrored).
  void BeginSolidPass(GLuint fbo, bool mirrored, int width, int height);
  int DrawHouse(int width, int height, float renderScale, bool shadows, bool smooth);
  void SetFrameUniforms(GLuint program);
  void WarmScenePrograms();
  static int BulbCount(std::uint64_t lights);
  void SetBulbs(std::uint64_t lights, GLuint program);
  int Present(int width, int height);
  void AddUi(const UiLayout& layout, const std::vector<Overlay>& overlays);
  void AddCard(const std::vector<CardPart>& card);
  int DrawUi(int width, int height);
  // The UI's state: blended over what is drawn, with its textures (the letters, the blood).
  void UiState() {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, blood);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font);
  }
  // A UI program in use for a screen of width × height, with the veil of a fade over its first
  // `veiled` vertices.
  void UseUi(GLuint program, int width, int height, const Color& veil = {0, 0, 0, 0},
             GLint veiled = 0) {
    glUseProgram(program);
    glUniform2f(U(program, "uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(U(program, "uFont"), 0);
    glUniform1i(U(program, "uBlood"), 1);
    glUniform4f(U(program, "uFade"), veil.r, veil.g, veil.b, veil.a);
    glUniform1i(U(program, "uFadeVertices"), veiled);
    glUniform4f(U(program, "uBloodRect"), bloodRect.x, bloodRect.y, bloodRect.w, bloodRect.h);
    glUniform1f(U(program, "uBloodA"), bloodA);
    glUniform1i(U(program, "uBloodVertices"), bloodVertices);
  }
};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

bool Renderer::Init(std::string& error) {
  auto gl = std::make_unique<Gl>();
  for (const bool shadows : {false, true})
    for (int bulbs = 0; bulbs <= kMaxBatchBulbs; ++bulbs) {
      const std::string src = std::string("#version 330 core\n") +
                              (shadows ? "#define SHADOWS\n" : "") + "#define BULBS " +
                              std::to_string(bulbs) + "\n" + kSceneFs;
      GLuint& program = gl->scene[shadows][static_cast<std::size_t>(bulbs)];
      program = Program(kSceneVs, src.c_str(), error);
      if (!program) return false;
    }
  gl->present = Program(kPresentVs, kPresentFs, error);
  if (!gl->present) return false;
  gl->fadedPresent = Program(kPresentVs, kFadedPresentFs, error);
  if (!gl->fadedPresent) return false;
  gl->bloodyPresent = Program(kPresentVs, kBloodyPresentFs, error);
  if (!gl->bloodyPresent) return false;
  glGenVertexArrays(1, &gl->presentVao);
  gl->depth = Program(kDepthVs, kDepthFs, error);
  if (!gl->depth) return false;
  for (unsigned shapes = 0; shapes < kUiVariants; ++shapes) {
    gl->ui[shapes] = Program(kUiVs, UiFragmentShader(shapes).c_str(), error);
    if (!gl->ui[shapes]) return false;
  }
  if (!gl->atlas.Load(LOCKHOUSE_FONT, 48, error)) return false;

  glGenVertexArrays(1, &gl->uiVao);
  glGenBuffers(1, &gl->uiVbo);
  glBindVertexArray(gl->uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, gl->uiVbo);
  static_assert(kUiVertexFloats == 2 + 2 + 4 + 1 + 2);
  FloatAttributes({2, 2, 4, 1, 2});
  glGenTextures(1, &gl->font);
  glBindTexture(GL_TEXTURE_2D, gl->font);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, gl->atlas.AtlasSize(), gl->atlas.AtlasSize(), 0, GL_RED,
               GL_UNSIGNED_BYTE, gl->atlas.Pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  glGenTextures(1, &gl->blood);
  glBindTexture(GL_TEXTURE_2D, gl->blood);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kBloodSize, kBloodSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               BloodPicture().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  {
    // Each UI program drawn once, with nothing to show, as the UI draws (its textures bound as
    // they are then): the software renderer compiles a program for the state it is drawn in at
    // its first draw, which would otherwise hold up the first frame with the blood or a padlock.
    const std::array<float, 33> none{};
    glBufferData(GL_ARRAY_BUFFER, sizeof none, none.data(), GL_STREAM_DRAW);
    gl->UiState();
    for (const GLuint program : gl->ui) {
      gl->UseUi(program, 1, 1);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glFinish();
  }
  glBindVertexArray(0);

  {
    const std::vector<std::uint8_t> layers = MaterialLayers();
    glGenTextures(1, &gl->materials);
    glBindTexture(GL_TEXTURE_2D_ARRAY, gl->materials);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8, kMaterialSize, kMaterialSize, kMaterialLayers, 0,
                 GL_RED, GL_UNSIGNED_BYTE, layers.data());
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    // One mipmap level a pixel, not a blend of two: the patterns are soft noise, where the step
    // between levels does not show, and a software renderer samples half as much.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  glGenTextures(1, &gl->shadowTex);
  glBindTexture(GL_TEXTURE_2D, gl->shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, Gl::kShadowSize, Gl::kShadowSize, 0,
               GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &gl->shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, gl->shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, gl->shadowTex, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    error = "renderer: the shadow map's framebuffer is incomplete";
    return false;
  }
  gl_ = std::move(gl);
  return true;
}

namespace {

// The whole screen cleared to one colour, `fade` laid over it.
void ClearScreen(int width, int height, Color c, const Color& fade) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  const auto over = [&](float x, float f) { return x + (f - x) * fade.a; };
  glClearColor(over(c.r, fade.r), over(c.g, fade.g), over(c.b, fade.b), 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

// The night's dark, where there is no camera to draw from.
constexpr Color kNight{0.01f, 0.012f, 0.02f, 1};

}  // namespace

void Renderer::Gl::BeginSolidPass(GLuint fbo, bool mirrored, int width, int height) {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glFrontFace(mirrored ? GL_CW : GL_CCW);
  glDisable(GL_BLEND);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, width, height);
}

// The flashlight's depth map of what casts shadows.
int Renderer::Gl::DrawShadowMap() {
  int calls = 0;
  // Only the faces towards the light: the nearest surface is what the map keeps.
  BeginSolidPass(shadowFbo, plan.lightMirrored, kShadowSize, kShadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Depths pushed back by their slope: no acne on the floors the light grazes, and no light
  // leaking under a wall into the next room, as a large even bias would let in.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(depth);
  glUniformMatrix4fv(U(depth, "uViewProj"), 1, GL_FALSE, plan.lightVP.m.data());
  const GLint depthModel = U(depth, "uModel");
  for (const PlannedDraw& d : plan.shadow) {
    const GpuBatch& gb = Upload(*d.key, *d.batch);
    glBindVertexArray(gb.vao);
    glUniformMatrix4fv(depthModel, 1, GL_FALSE, d.batch->model.m.data());
    DrawPieces(d);
    ++calls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  return calls;
}

// What every scene program reads the same this frame: the camera, the flashlight, the night.
void Renderer::Gl::SetFrameUniforms(GLuint program) {
  glUseProgram(program);
  const Vec3 eye = plan.eye, flashPos = plan.flashPos, flashDir = plan.flashDir;
  glUniformMatrix4fv(U(program, "uViewProj"), 1, GL_FALSE, plan.viewProj.m.data());
  glUniformMatrix4fv(U(program, "uLightVP"), 1, GL_FALSE, plan.lightVP.m.data());
  glUniform3f(U(program, "uCamPos"), eye.x, eye.y, eye.z);
  glUniform3f(U(program, "uFlashPos"), flashPos.x, flashPos.y, flashPos.z);
  glUniform3f(U(program, "uFlashDir"), flashDir.x, flashDir.y, flashDir.z);
  glUniform1f(U(program, "uHeld"), 0);
  glUniform3f(U(program, "uAmbient"), 0.05f, 0.05f, 0.075f);
  glUniform3f(U(program, "uFogColor"), 0.01f, 0.012f, 0.02f);
  glUniform1f(U(program, "uFogDensity"), 0.045f);
  glUniform1i(U(program, "uShadow"), 0);
  glUniform1i(U(program, "uMaterials"), 1);
}

// Each scene program drawn once, with nothing to show (a triangle of one point), into the house's
// target as the house is drawn, from vertices laid out as a batch's: the software renderer
// compiles a program, its pixels' part and its vertices' part, for the state of its first draw,
// which would otherwise hold up the first frame that shows a batch with one more bulb.
void Renderer::Gl::WarmScenePrograms() {
  if (sceneWarm) return;
  sceneWarm = true;
  GLuint vao = 0, buffers[2] = {};
  glGenVertexArrays(1, &vao);
  glGenBuffers(2, buffers);
  BatchLayout(vao, buffers[0], buffers[1]);
  const std::array<float, 3 * kBatchVertexFloats> point{};
  const std::array<std::uint32_t, 3> corners{0, 1, 2};
  glBufferData(GL_ARRAY_BUFFER, sizeof point, point.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof corners, corners.data(), GL_STATIC_DRAW);
  for (const auto& byBulbs : scene)
    for (const GLuint program : byBulbs) {
      glUseProgram(program);
      glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
    }
  glFinish();
  glBindVertexArray(0);
  glDeleteBuffers(2, buffers);
  glDeleteVertexArrays(1, &vao);
}

// The house lit, drawn at a fraction of the screen's resolution, as phones do.
int Renderer::Gl::DrawHouse(int width, int height, float renderScale, bool shadows, bool smooth) {
  int calls = 0;
  const int sw = std::max(1, static_cast<int>(static_cast<float>(width) * renderScale));
  const int sh = std::max(1, static_cast<int>(static_cast<float>(height) * renderScale));
  SceneTarget(sw, sh, smooth);
  // Its own state: the shadow pass, which sets the same, is not drawn at every quality. Every
  // mesh is closed or has a back side of its own, so the faces turned away are not drawn.
  BeginSolidPass(sceneFbo, plan.mirrored, sw, sh);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, materials);
  WarmScenePrograms();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const auto& programs = scene[shadows];
  std::array<bool, kMaxBatchBulbs + 1> set{}, held{};
  GLuint current = 0;
  std::uint64_t lastLights = ~std::uint64_t{0};
  bool overHouse = false;
  for (const PlannedDraw& d : plan.colour) {
    if (d.batch->held && !overHouse) {
      glClear(GL_DEPTH_BUFFER_BIT);
      overHouse = true;
    }
    const auto bulbs = static_cast<std::size_t>(BulbCount(d.lights));
    const GLuint program = programs[bulbs];
    if (!set[bulbs]) {
      SetFrameUniforms(program);
      set[bulbs] = true;
    }
    if (program != current) {
      glUseProgram(program);
      current = program;
      lastLights = ~std::uint64_t{0};
    }
    if (held[bulbs] != overHouse) {  // what the player holds has the flashlight's spill
      glUniform1f(U(program, "uHeld"), overHouse ? 1 : 0);
      held[bulbs] = overHouse;
    }
    if (d.lights != lastLights) {
      SetBulbs(d.lights, program);
      lastLights = d.lights;
    }
    const GpuBatch& gb = Upload(*d.key, *d.batch);
    glBindVertexArray(gb.vao);
    glUniformMatrix4fv(U(program, "uModel"), 1, GL_FALSE, d.batch->model.m.data());
    DrawPieces(d);
    ++calls;
  }
  glDisable(GL_CULL_FACE);  // the UI's quads are wound either way
  return calls;
}

// The house's picture scaled up onto the whole screen, under the UI, through the veil if there
// is one.
int Renderer::Gl::Present(int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneColor);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, blood);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(presentVao);
  const auto Copy = [&](GLuint program) {
    glUseProgram(program);
    glUniform1i(U(program, "uPicture"), 0);
    if (program != present) glUniform4f(U(program, "uFade"), fade.r, fade.g, fade.b, fade.a);
    if (program == bloodyPresent) {
      glUniform1i(U(program, "uBlood"), 1);
      glUniform4f(U(program, "uBloodRect"), bloodRect.x, bloodRect.y, bloodRect.w, bloodRect.h);
      glUniform1f(U(program, "uBloodA"), bloodA);
    }
    glDrawArrays(GL_TRIANGLES, 0, 3);
  };
  // The faded and bloody copies drawn once before the first copy, under it: the software renderer
  // compiles a program for the state of its first draw, which would otherwise hold up the first
  // fade or catch.
  if (!presentWarm) {
    Copy(fadedPresent);
    Copy(bloodyPresent);
    presentWarm = true;
  }
  Copy(bloodA > 0 ? bloodyPresent : fade.a > 0 ? fadedPresent : present);
  return 1;
}

// How many bulbs a set holds (up to four indices into the plan's bulbs, a byte each, 0 ending it).
int Renderer::Gl::BulbCount(std::uint64_t lights) {
  int count = 0;
  while (count < kMaxBatchBulbs && ((lights >> (8 * count)) & 0xff) != 0) ++count;
  return count;
}

// The bulbs of a set into the scene shader's light uniforms.
void Renderer::Gl::SetBulbs(std::uint64_t lights, GLuint program) {
  float lp[12]{}, lc[12]{}, lr[4]{}, llo[12]{}, lhi[12]{};
  const int count = BulbCount(lights);
  for (int i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(((lights >> (8 * i)) & 0xff) - 1);
    const Bulb& bulb = plan.bulbs[k];
    for (int c = 0; c < 3; ++c) {
      lp[i * 3 + c] = bulb.position[c];
      lc[i * 3 + c] = bulb.colour[c];
    }
    const Vec3 &lo = bulb.room.lo, &hi = bulb.room.hi;
    std::copy_n(std::array{lo.x, lo.y, lo.z}.begin(), 3, llo + i * 3);
    std::copy_n(std::array{hi.x, hi.y, hi.z}.begin(), 3, lhi + i * 3);
    lr[i] = 1 / bulb.range;  // the shader multiplies by it
  }
  glUniform3fv(U(program, "uLightPos"), 4, lp);
  glUniform3fv(U(program, "uLightColor"), 4, lc);
  glUniform1fv(U(program, "uLightInvRange"), 4, lr);
  glUniform3fv(U(program, "uLightLo"), 4, llo);
  glUniform3fv(U(program, "uLightHi"), 4, lhi);
}

// The UI's widgets into the UI batch in their order, the touch controls' rings with the joystick.
void Renderer::Gl::AddUi(const UiLayout& layout, const std::vector<Overlay>& overlays) {
  bool overlaysDrawn = false;
  const auto DrawOverlays = [&] {
    for (const Overlay& o : overlays)
      Quad({o.centre.x - o.radius, o.centre.y - o.radius, o.radius * 2, o.radius * 2}, 0, 0, 1, 1,
           o.color, 4);
  };
  // A lock badge covers its whole tile, the tile's own label too: it waits until the last item
  // under its tile is drawn.
  struct Badge {
    ScreenRect rect;
    Color tint;
    const SceneObject* tile;
  };
  std::vector<Badge> badges;
  const auto Under = [](const SceneObject* o, const SceneObject* tile) {
    for (; o; o = o->Parent())
      if (o == tile) return true;
    return false;
  };
  const auto FlushBadges = [&](const SceneObject* next) {
    while (!badges.empty() && !Under(next, badges.back().tile)) {
      Quad(badges.back().rect, 0, 0, 1, 1, badges.back().tint, 6);
      badges.pop_back();
    }
  };
  for (const UiItem& item : layout.Items()) {
    FlushBadges(item.object);
    if (item.image) {
      const std::string& s = item.image->sprite;
      Color c = item.image->color;
      c.a *= item.fade;
      int kind = 3;
      Color tint = c;
      if (s == "button")
        kind = 2;
      else if (s == "joystick")
        kind = 4, tint = {0.9f, 0.9f, 0.9f, c.a};
      else if (s == "blood")
        kind = 5;
      else if (s == "lock")
        kind = 6;
      else if (s == "black" || s == "splash")
        kind = 0, tint = {0, 0, 0, c.a};
      if (kind == 6 && item.object->Parent() && c.a > 0.004f)
        badges.push_back({item.rect, tint, item.object->Parent()});
      else if (c.a > 0.004f)
        Quad(item.rect, 0, 0, 1, 1, tint, kind);
      // The finger's rings belong to the joystick: they go where it goes in the UI's order, under
      // any panel shown over the controls.
      if (kind == 4 && !overlaysDrawn) {
        DrawOverlays();
        overlaysDrawn = true;
      }
    }
    if (item.slider) {  // the knob, where the value is along the track
      const float d = item.rect.h * 1.3f;
      const float x = item.rect.x + item.slider->value * item.rect.w;
      Quad({x - d / 2, item.rect.y + item.rect.h / 2 - d / 2, d, d}, 0, 0, 1, 1,
           {1, 0.85f, 0.6f, 1}, 4);
    }
    if (item.toggle) {  // on: a lit block in its right half; off: a dim knob at its left end
      const float inset = item.rect.h * 0.16f, side = item.rect.h - 2 * inset;
      if (item.toggle->isOn)
        Quad({item.rect.x + item.rect.w / 2, item.rect.y + inset, item.rect.w / 2 - inset, side}, 0,
             0, 1, 1, {1, 0.85f, 0.6f, 1}, 0);
      else
        Quad({item.rect.x + inset, item.rect.y + inset, side, side}, 0, 0, 1, 1,
             {0.6f, 0.6f, 0.65f, 0.8f}, 4);
    }
    if (item.label && !item.label->text.empty())
      Text(item.label->text, item.rect, item.label->fontSize * layout.Scale(), item.label->color,
           item.label->backing);
  }
  FlushBadges(nullptr);
  if (!overlaysDrawn) DrawOverlays();
}

// The card's parts over everything, in their order.
void Renderer::Gl::AddCard(const std::vector<CardPart>& card) {
  for (const CardPart& part : card) {
    if (part.text.empty())
      Quad(part.rect, 0, 0, 1, 1, part.color, 0);
    else
      Text(part.text, part.rect, part.textPixels, part.color);
  }
}

// The UI batch onto the screen in one draw call, if it holds anything.
int Renderer::Gl::DrawUi(int width, int height) {
  if (uiVerts.empty()) return 0;
  UiState();
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts.size() * sizeof(float)),
               uiVerts.data(), GL_STREAM_DRAW);
  PlanUiDraws();
  for (const UiRun& d : uiDraws) {
    // A draw of what lies under the blood laid on the copy takes the program with the blood.
    UseUi(ui[d.shapes | (d.first < bloodVertices ? kUiBlood : 0)], width, height, fade,
          fadeVertices);
    glDrawArrays(GL_TRIANGLES, d.first, d.count);
  }
  return static_cast<int>(uiDraws.size());
}

FrameStats Renderer::Draw(const Scene& scene, const UiLayout& ui, int width, int height,
                          double time, const std::vector<Overlay>& overlays,
                          const std::vector<CardPart>& card) {
  FrameStats stats;
  Gl& g = *gl_;
  // The UI first: when something over the whole screen hides the house (an advert, the black
  // of a fade), the house is not drawn at all.
  g.StartUi(width, height);
  g.AddUi(ui, overlays);
  g.AddCard(card);
  FramePlan& plan = g.plan;
  if (g.uiCovers) {
    ClearScreen(width, height, g.cover, g.fade);
  } else if (!plan.Make(scene, ui, width, height, time)) {
    ClearScreen(width, height, kNight, g.fade);
  } else {
    g.Forget();
    stats.meshes = plan.Batches().Meshes();
    stats.remade = plan.Batches().Remade();
    if (shadows_) stats.shadowTriangles = plan.shadowTriangles;
    stats.houseTriangles = plan.colourTriangles;
    if (shadows_) stats.drawCalls += g.DrawShadowMap();
    stats.drawCalls += g.DrawHouse(width, height, renderScale_, shadows_, smooth_);
    stats.drawCalls += g.Present(width, height);
  }
  // The UI, in one batch.
  stats.drawCalls += g.DrawUi(width, height);
  glBindVertexArray(0);
  return stats;
}

float Renderer::TextWidth(std::string_view line, float pixelSize) const {
  return gl_->atlas.Measure(line) * pixelSize / gl_->atlas.PixelSize();
}

Picture Renderer::ReadPixels(int width, int height) const {
  Picture p;
  p.width = width;
  p.height = height;
  p.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  std::vector<std::uint8_t> raw(p.rgba.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(p.rgba.data() + static_cast<std::size_t>(y) * row,
                raw.data() + static_cast<std::size_t>(height - 1 - y) * row, row);
  for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
  return p;
}

}  // namespace lh::desktop
