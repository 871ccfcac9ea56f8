#include "engine/desktop/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/desktop/font.h"
#include "platform/animation.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace lh::desktop {
namespace {

// ---------------------------------------------------------------- matrices (column major)

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(i, k) * o.at(k, j);
        r.at(i, j) = s;
      }
    return r;
  }
};

Mat4 Perspective(float fovyDeg, float aspect, float n, float f) {
  Mat4 p;
  const float t = 1.0f / std::tan(fovyDeg * kDegToRad / 2);
  p.m.fill(0);
  p.at(0, 0) = t / aspect;
  p.at(1, 1) = t;
  p.at(2, 2) = (f + n) / (n - f);
  p.at(2, 3) = 2 * f * n / (n - f);
  p.at(3, 2) = -1;
  return p;
}

// A view from an eye looking along `fwd`, with `right` drawn to the right of the screen.
Mat4 View(const Vec3& eye, const Vec3& right, const Vec3& up, const Vec3& fwd) {
  Mat4 v;
  const Vec3 rows[3] = {right, up, -fwd};
  for (int i = 0; i < 3; ++i) {
    v.at(i, 0) = rows[i].x;
    v.at(i, 1) = rows[i].y;
    v.at(i, 2) = rows[i].z;
    v.at(i, 3) = -Vec3::Dot(rows[i], eye);
  }
  return v;
}

Mat4 Model(const Vec3& pos, const Quat& rot, const Vec3& centre, const Vec3& scale) {
  const Vec3 ax = rot * Vec3{1, 0, 0}, ay = rot * Vec3{0, 1, 0}, az = rot * Vec3{0, 0, 1};
  const Vec3 t = pos + rot * centre;
  Mat4 m;
  const Vec3 cols[3] = {ax * scale.x, ay * scale.y, az * scale.z};
  for (int c = 0; c < 3; ++c) {
    m.at(0, c) = cols[c].x;
    m.at(1, c) = cols[c].y;
    m.at(2, c) = cols[c].z;
  }
  m.at(0, 3) = t.x;
  m.at(1, 3) = t.y;
  m.at(2, 3) = t.z;
  return m;
}

// ---------------------------------------------------------------- shaders

constexpr const char* kSceneVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel, uViewProj, uLightVP;
out vec3 vWorld; out vec3 vNormal; out vec4 vLight; out vec3 vLocal;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vLocal = aPos;
  vNormal = normalize(mat3(uModel) * aNormal);
  vLight = uLightVP * w;
  gl_Position = uViewProj * w;
})";

constexpr const char* kSceneFs = R"(#version 330 core
in vec3 vWorld; in vec3 vNormal; in vec4 vLight; in vec3 vLocal;
out vec4 oColor;
uniform vec4 uColor; uniform float uRough; uniform int uTexture; uniform int uEmissive;
uniform vec3 uCamPos; uniform vec3 uFlashPos; uniform vec3 uFlashDir;
uniform sampler2DShadow uShadow; uniform sampler2DArray uMaterials;
uniform int uLightCount; uniform vec3 uLightPos[4]; uniform vec3 uLightColor[4];
uniform float uLightRange[4];
uniform vec3 uAmbient; uniform vec3 uFogColor; uniform float uFogDensity;
vec3 albedo(vec3 n) {
  vec3 c = uColor.rgb;
  if (uTexture == 0) return c;
  // The material's pattern, laid flat on the face's dominant plane, two metres a tile.
  vec3 a = abs(n);
  vec2 uv = a.y > 0.7 ? vWorld.xz : (a.x > a.z ? vWorld.zy : vWorld.xy);
  return c * texture(uMaterials, vec3(uv * 0.5, float(uTexture - 1))).r * 1.5;
}
float shadow() {
  vec3 s = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (vLight.w <= 0.0 || s.x < 0.0 || s.x > 1.0 || s.y < 0.0 || s.y > 1.0 || s.z > 1.0) return 1.0;
  return texture(uShadow, vec3(s.xy, s.z - 0.0015));
}
void main() {
  if (uEmissive == 1) { oColor = vec4(uColor.rgb, uColor.a); return; }
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uCamPos - vWorld);
  if (dot(n, v) < 0.0) n = -n;
  vec3 base = albedo(n);
  float shininess = mix(64.0, 4.0, clamp(uRough, 0.0, 1.0));
  float glossK = (1.0 - uRough) * (uTexture == 3 ? 1.2 : 0.5);
  vec3 light = uAmbient;
  // The flashlight: a cone from the camera, shadowed.
  vec3 toF = uFlashPos - vWorld; float dF = length(toF); vec3 lF = toF / dF;
  float cone = smoothstep(0.80, 0.95, dot(-lF, uFlashDir));
  float attF = cone / (1.0 + 0.02 * dF * dF);
  if (attF > 0.0) {
    float diff = max(dot(n, lF), 0.0);
    float shine = pow(max(dot(n, normalize(lF + v)), 0.0), shininess) * glossK;
    light += vec3(1.0, 0.95, 0.85) * 2.2 * attF * shadow() * (diff + shine);
  }
  for (int i = 0; i < uLightCount; ++i) {
    vec3 toL = uLightPos[i] - vWorld; float d = length(toL); vec3 l = toL / d;
    float att = clamp(1.0 - d / uLightRange[i], 0.0, 1.0); att *= att;
    float diff = max(dot(n, l), 0.0);
    float shine = pow(max(dot(n, normalize(l + v)), 0.0), shininess) * glossK;
    light += uLightColor[i] * att * (diff + shine);
  }
  vec3 c = base * light;
  float fog = 1.0 - exp(-uFogDensity * length(uCamPos - vWorld));
  oColor = vec4(mix(c, uFogColor, clamp(fog, 0.0, 1.0)), uColor.a);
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
out vec2 vUv; out vec4 vColor; flat out int vKind; out vec2 vSize;
void main() {
  vUv = aUv; vColor = aColor; vKind = int(aKind + 0.5); vSize = aSize;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
})";

constexpr const char* kUiFs = R"(#version 330 core
in vec2 vUv; in vec4 vColor; flat in int vKind; in vec2 vSize;
out vec4 oColor;
uniform sampler2D uFont;
float roundedBox(vec2 p, vec2 hs, float r) {
  vec2 q = abs(p) - hs + r; return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float h(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
  vec2 p = (vUv - 0.5) * vSize;
  if (vKind == 0) { oColor = vColor; return; }
  if (vKind == 1) { oColor = vec4(vColor.rgb, vColor.a * texture(uFont, vUv).r); return; }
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
  if (vKind == 5) {  // blood at the edges of the screen
    vec2 e = abs(vUv - 0.5) * 2.0;
    float edge = max(e.x, e.y);
    float spots = h(floor(vUv * 24.0));
    float a = smoothstep(0.45, 1.0, edge + 0.25 * spots);
    oColor = vec4(0.45, 0.0, 0.0, a * 0.85 * vColor.a);
    return;
  }
  if (vKind == 6) {  // a padlock over a level that is not open yet
    vec2 q = p / (min(vSize.x, vSize.y) * 0.5);
    float body = roundedBox(q - vec2(0.0, -0.2), vec2(0.42, 0.32), 0.06);
    float shackle = abs(length(q - vec2(0.0, 0.12)) - 0.25) - 0.06;
    shackle = max(shackle, -(q.y - 0.12));
    float icon = min(body, shackle);
    vec4 dim = vec4(0.0, 0.0, 0.0, 0.55);
    oColor = icon < 0.0 ? vec4(0.85, 0.72, 0.3, 1.0) : dim;
    oColor.a *= vColor.a;
    return;
  }
  oColor = vColor;
})";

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

// ---------------------------------------------------------------- meshes

struct MeshData {
  std::vector<float> v;  // position, normal
  void Add(const Vec3& p, const Vec3& n) { v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z}); }
};

MeshData BoxMesh() {
  MeshData m;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    const Vec3 a = std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 b = Vec3::Cross(n, a);
    const Vec3 c = n * 0.5f;
    const Vec3 q[4] = {c - a * 0.5f - b * 0.5f, c + a * 0.5f - b * 0.5f, c + a * 0.5f + b * 0.5f,
                       c - a * 0.5f + b * 0.5f};
    for (int i : {0, 1, 2, 0, 2, 3}) m.Add(q[i], n);
  }
  return m;
}

MeshData PlaneMesh() {
  MeshData m;
  const Vec3 q[4] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
  for (int i : {0, 1, 2, 0, 2, 3}) m.Add(q[i], {0, 1, 0});
  return m;
}

MeshData SphereMesh(int slices, int stacks) {
  MeshData m;
  const auto at = [&](int i, int j) {
    const float th = static_cast<float>(j) / static_cast<float>(stacks) * 3.14159265f;
    const float ph = static_cast<float>(i) / static_cast<float>(slices) * 6.2831853f;
    return Vec3{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
  };
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      const Vec3 p[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
      for (int k : {0, 1, 2, 0, 2, 3}) m.Add(p[k] * 0.5f, p[k]);
    }
  return m;
}

MeshData CylinderMesh(int slices) {
  MeshData m;
  for (int i = 0; i < slices; ++i) {
    const float a0 = static_cast<float>(i) / static_cast<float>(slices) * 6.2831853f;
    const float a1 = static_cast<float>(i + 1) / static_cast<float>(slices) * 6.2831853f;
    const Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
    const Vec3 b0 = n0 * 0.5f + Vec3{0, -0.5f, 0}, b1 = n1 * 0.5f + Vec3{0, -0.5f, 0};
    const Vec3 t0 = n0 * 0.5f + Vec3{0, 0.5f, 0}, t1 = n1 * 0.5f + Vec3{0, 0.5f, 0};
    m.Add(b0, n0), m.Add(b1, n1), m.Add(t1, n1), m.Add(b0, n0), m.Add(t1, n1), m.Add(t0, n0);
    m.Add({0, 0.5f, 0}, {0, 1, 0}), m.Add(t0, {0, 1, 0}), m.Add(t1, {0, 1, 0});
    m.Add({0, -0.5f, 0}, {0, -1, 0}), m.Add(b1, {0, -1, 0}), m.Add(b0, {0, -1, 0});
  }
  return m;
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

enum MeshKind { kBox, kPlane, kSphere, kCylinder, kMeshKinds };

int TextureCode(const std::string& t) {
  if (t == "wood") return 1;
  if (t == "plaster") return 2;
  if (t == "metal") return 3;
  if (t == "tiles") return 4;
  if (t == "fabric") return 5;
  return 0;
}

struct DrawItem {
  MeshKind mesh;
  Mat4 model;
  Color color;
  float roughness;
  int texture;
  bool emissive;
};

// The sphere around a unit mesh drawn with `m`.
void Bounds(const Mat4& m, Vec3& centre, float& radius) {
  centre = {m.at(0, 3), m.at(1, 3), m.at(2, 3)};
  float sum = 0;
  for (int c = 0; c < 3; ++c)
    sum += m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c);
  radius = 0.5f * std::sqrt(sum);
}

// The six planes of a view-projection's frustum, each (a, b, c, d) with the inside positive.
struct Frustum {
  std::array<std::array<float, 4>, 6> planes{};
  explicit Frustum(const Mat4& vp) {
    for (int i = 0; i < 3; ++i)
      for (int sign = -1; sign <= 1; sign += 2) {
        auto& pl = planes[static_cast<std::size_t>(i * 2 + (sign > 0 ? 1 : 0))];
        for (int c = 0; c < 4; ++c)
          pl[static_cast<std::size_t>(c)] = vp.at(3, c) + sign * vp.at(i, c);
        const float l = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
        for (float& v : pl) v /= l;
      }
  }
  bool Sees(const Vec3& c, float r) const {
    for (const auto& pl : planes)
      if (pl[0] * c.x + pl[1] * c.y + pl[2] * c.z + pl[3] < -r) return false;
    return true;
  }
};

bool Contains(std::string_view s, std::string_view part) {
  return s.find(part) != s.npos;
}

// Scenes built before their meshes were written still show their solid colliders.
void ColliderFallback(const SceneObject& o, std::vector<DrawItem>& out) {
  const Vec3 p = o.Position();
  const Quat r = o.Rotation();
  const std::string& name = o.Name();
  const std::string parent = o.Parent() ? o.Parent()->Name() : std::string();
  if (const BoxCollider* b = o.GetComponent<BoxCollider>(); b && !b->isTrigger && b->Enabled()) {
    DrawItem d{kBox, Model(p, r, b->center, b->size), {0.5f, 0.5f, 0.5f, 1}, 0.8f, 2, false};
    if (parent == "Walls") {
      d.color = {0.55f, 0.5f, 0.42f, 1};
    } else if (name == "Ground" || Contains(name, "Upper") || name == "Landing" ||
               name == "Stairs") {
      d.color = {0.42f, 0.28f, 0.17f, 1}, d.texture = 1;
    } else if (name == "Roof") {
      d.color = {0.3f, 0.28f, 0.26f, 1};
    } else if (Contains(name, "Door") || Contains(name, "door") || Contains(name, "Drawer") ||
               Contains(name, "Plank") || Contains(name, "plank")) {
      d.color = {0.36f, 0.2f, 0.1f, 1}, d.texture = 1;
    } else if (Contains(name, "Lock") || Contains(name, "lock") || Contains(name, "Key") ||
               Contains(name, "key") || Contains(name, "Cutter") || Contains(name, "Hammer")) {
      d.color = {0.7f, 0.62f, 0.35f, 1}, d.texture = 3, d.roughness = 0.3f;
    } else {
      const auto h = static_cast<unsigned>(std::hash<std::string>{}(name));
      d.color = {0.35f + static_cast<float>(h % 7) * 0.04f,
                 0.3f + static_cast<float>(h % 5) * 0.04f, 0.25f, 1};
      d.texture = 1;
    }
    out.push_back(d);
  }
  if (const CapsuleCollider* c = o.GetComponent<CapsuleCollider>();
      c && !c->isTrigger && c->Enabled()) {
    // A figure: a dark body, a pale head and two eyes that glow.
    const float rad = c->radius, height = std::max(c->Height(), 2 * rad);
    const Color skin{0.12f, 0.1f, 0.1f, 1};
    out.push_back({kCylinder, Model(p, r, c->center, {rad * 1.6f, height - 2 * rad, rad * 1.2f}),
                   skin, 0.9f, 5, false});
    const Vec3 head = c->center + Vec3{0, height / 2 - rad * 0.8f, 0};
    out.push_back({kSphere,
                   Model(p, r, head, Vec3{1, 1.1f, 1} * rad * 1.3f),
                   {0.55f, 0.5f, 0.45f, 1},
                   0.9f,
                   2,
                   false});
    for (float side : {-1.0f, 1.0f})
      out.push_back({kSphere,
                     Model(p, r, head + Vec3{side * rad * 0.25f, 0.05f, rad * 0.6f},
                           Vec3{1, 1, 1} * rad * 0.18f),
                     {1, 0.1f, 0.05f, 1},
                     0,
                     0,
                     true});
  }
}

bool HasMeshBelow(const SceneObject& o) {
  for (const auto& ch : o.Children())
    if (ch->GetComponent<MeshRenderer>() || HasMeshBelow(*ch)) return true;
  return false;
}

// How far a limb swings forward (degrees about its object's right axis) in the state of the
// animation controller that moves its figure.
float LimbSwing(const SceneObject& o, const std::string& limb, double time) {
  const SceneObject* parent = o.Parent();
  const AnimationController* a =
      parent ? parent->GetComponentInParent<AnimationController>() : nullptr;
  if (!a) return 0;
  const std::string& state = a->IsInTransition() ? a->NextState() : a->CurrentState();
  const bool arm = limb == "leftArm" || limb == "rightArm";
  const float side = limb == "leftArm" || limb == "rightLeg" ? 1.0f : -1.0f;
  const auto t = static_cast<float>(time);
  if (state == "Attack") {
    const float k = std::clamp(a->NormalizedTime(), 0.0f, 1.0f);
    return arm ? -150.0f * std::sin(k * 3.14159f) : 0.0f;
  }
  float speed = 1.5f, amplitude = 3;
  if (state == "Walk") speed = 6, amplitude = 28;
  if (state == "Run") speed = 11, amplitude = 50;
  return side * amplitude * std::sin(t * speed) * (arm ? 0.8f : 1.0f);
}

void Collect(const SceneObject& o, const SceneObject* skip, std::vector<DrawItem>& out,
             std::vector<const SceneObject*>& lights, double time) {
  if (&o == skip) {
    // The player's own body is not drawn; what it carries under its camera is.
  } else if (const MeshRenderer* mr = o.GetComponent<MeshRenderer>()) {
    for (const auto& c : o.Components()) {
      const auto* m = dynamic_cast<const MeshRenderer*>(c.get());
      if (!m || !m->Enabled()) continue;
      const Vec3 p = o.Position();
      Quat r = o.Rotation();
      if (!m->limb.empty()) r = r * Quat::AngleAxis(LimbSwing(o, m->limb, time), Vec3::Right());
      const int tex = TextureCode(m->texture);
      if (m->mesh == "capsule") {
        const float rad = std::min(m->size.x, m->size.z) / 2;
        const float body = std::max(0.0f, m->size.y - 2 * rad);
        out.push_back({kCylinder, Model(p, r, m->center, {m->size.x, body, m->size.z}), m->color,
                       m->roughness, tex, m->emissive});
        for (float s : {-1.0f, 1.0f})
          out.push_back(
              {kSphere,
               Model(p, r, m->center + Vec3{0, s * body / 2, 0}, {m->size.x, rad * 2, m->size.z}),
               m->color, m->roughness, tex, m->emissive});
        continue;
      }
      MeshKind k = kBox;
      if (m->mesh == "sphere") k = kSphere;
      if (m->mesh == "cylinder") k = kCylinder;
      if (m->mesh == "plane") k = kPlane;
      out.push_back({k, Model(p, r, m->center, m->size), m->color, m->roughness, tex, m->emissive});
    }
    (void)mr;
  } else if (!o.GetComponent<CapsuleCollider>() || !HasMeshBelow(o)) {
    ColliderFallback(o, out);
  }
  if (const Light* l = o.GetComponent<Light>(); l && l->Enabled()) lights.push_back(&o);
  for (const auto& ch : o.Children())
    if (ch->ActiveSelf() && !ch->IsDestroyPending()) Collect(*ch, skip, out, lights, time);
}

float Flicker(double time, std::size_t seed) {
  const double s = static_cast<double>(seed % 97);
  const double v = std::sin(time * 13.0 + s) * std::sin(time * 7.3 + s * 2.1) +
                   std::sin(time * 31.0 + s * 0.7) * 0.5;
  return v > 0.9 ? 0.1f : static_cast<float>(0.85 + 0.15 * std::sin(time * 50.0 + s));
}

}  // namespace

struct Renderer::Gl {
  GLuint scene = 0, depth = 0, ui = 0;
  GLuint vao[kMeshKinds]{}, vbo[kMeshKinds]{};
  GLsizei count[kMeshKinds]{};
  GLuint uiVao = 0, uiVbo = 0;
  GLuint font = 0;
  GLuint shadowFbo = 0, shadowTex = 0, materials = 0;
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneW = 0, sceneH = 0;
  // The offscreen target the house is drawn into, remade when the size changes.
  void SceneTarget(int w, int h) {
    if (sceneFbo && w == sceneW && h == sceneH) return;
    if (!sceneFbo) {
      glGenFramebuffers(1, &sceneFbo);
      glGenRenderbuffers(1, &sceneColor);
      glGenRenderbuffers(1, &sceneDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    sceneW = w;
    sceneH = h;
  }
  static constexpr int kShadowSize = 512;
  FontAtlas atlas;
  std::vector<float> uiVerts;
  std::vector<DrawItem> draws;
  struct Order {
    float distance;
    std::size_t index;
    int lights;
  };
  std::vector<Order> order;
  std::vector<const SceneObject*> lights;

  ~Gl() {
    glDeleteProgram(scene);
    glDeleteProgram(depth);
    glDeleteProgram(ui);
    glDeleteVertexArrays(kMeshKinds, vao);
    glDeleteBuffers(kMeshKinds, vbo);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &uiVbo);
    glDeleteTextures(1, &font);
    glDeleteTextures(1, &shadowTex);
    glDeleteTextures(1, &materials);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteFramebuffers(1, &sceneFbo);
    glDeleteRenderbuffers(1, &sceneColor);
    glDeleteRenderbuffers(1, &sceneDepth);
  }

  GLint U(GLuint prog, const char* name) const { return glGetUniformLocation(prog, name); }

  void Quad(const ScreenRect& r, float u0, float v0, float u1, float v1, const Color& c, int kind) {
    const float k = static_cast<float>(kind);
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    const float corners[6][4] = {{x0, y0, u0, v1}, {x1, y0, u1, v1}, {x1, y1, u1, v0},
                                 {x0, y0, u0, v1}, {x1, y1, u1, v0}, {x0, y1, u0, v0}};
    for (const auto& q : corners)
      uiVerts.insert(uiVerts.end(), {q[0], q[1], q[2], q[3], c.r, c.g, c.b, c.a, k, r.w, r.h});
  }

  void Text(const std::string& text, const ScreenRect& r, float px, const Color& c) {
    // Lines split at '\n', each centred; the whole shrinks to fit the rectangle's width.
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
      float pen = r.x + (r.w - atlas.Measure(l) * s) / 2;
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
};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

bool Renderer::Init(std::string& error) {
  auto gl = std::make_unique<Gl>();
  gl->scene = Program(kSceneVs, kSceneFs, error);
  if (!gl->scene) return false;
  gl->depth = Program(kDepthVs, kDepthFs, error);
  if (!gl->depth) return false;
  gl->ui = Program(kUiVs, kUiFs, error);
  if (!gl->ui) return false;
  if (!gl->atlas.Load(LOCKHOUSE_FONT, 48, error)) return false;

  const MeshData meshes[kMeshKinds] = {BoxMesh(), PlaneMesh(), SphereMesh(12, 8), CylinderMesh(12)};
  glGenVertexArrays(kMeshKinds, gl->vao);
  glGenBuffers(kMeshKinds, gl->vbo);
  for (int i = 0; i < kMeshKinds; ++i) {
    glBindVertexArray(gl->vao[i]);
    glBindBuffer(GL_ARRAY_BUFFER, gl->vbo[i]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshes[i].v.size() * sizeof(float)),
                 meshes[i].v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    gl->count[i] = static_cast<GLsizei>(meshes[i].v.size() / 6);
  }
  glGenVertexArrays(1, &gl->uiVao);
  glGenBuffers(1, &gl->uiVbo);
  glBindVertexArray(gl->uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, gl->uiVbo);
  const GLsizei stride = 11 * sizeof(float);
  const int sizes[5] = {2, 2, 4, 1, 2};
  std::size_t offset = 0;
  for (GLuint a = 0; a < 5; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset * sizeof(float)));
    offset += static_cast<std::size_t>(sizes[a]);
  }
  glBindVertexArray(0);

  glGenTextures(1, &gl->font);
  glBindTexture(GL_TEXTURE_2D, gl->font);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, gl->atlas.AtlasSize(), gl->atlas.AtlasSize(), 0, GL_RED,
               GL_UNSIGNED_BYTE, gl->atlas.Pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  {
    const std::vector<std::uint8_t> layers = MaterialLayers();
    glGenTextures(1, &gl->materials);
    glBindTexture(GL_TEXTURE_2D_ARRAY, gl->materials);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8, kMaterialSize, kMaterialSize, kMaterialLayers, 0,
                 GL_RED, GL_UNSIGNED_BYTE, layers.data());
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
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

FrameStats Renderer::Draw(const Scene& scene, const UiLayout& ui, int width, int height,
                          double time, const std::vector<Overlay>& overlays,
                          const std::vector<CardPart>& card) {
  FrameStats stats;
  Gl& g = *gl_;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glClearColor(0.01f, 0.012f, 0.02f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // The camera: a cut-scene camera that is on takes over from the player's.
  const Camera* camera = nullptr;
  const RigidbodyFirstPersonController* player = nullptr;
  for (const Component* c : scene.CreatedComponents()) {
    if (const auto* p = dynamic_cast<const RigidbodyFirstPersonController*>(c);
        p && p->IsActiveAndEnabled())
      player = p;
  }
  const SceneObject* playerCam = player ? player->camera.get() : nullptr;
  for (const Component* c : scene.CreatedComponents()) {
    const auto* cam = dynamic_cast<const Camera*>(c);
    if (!cam || !cam->IsActiveAndEnabled()) continue;
    if (!camera || &camera->Object() == playerCam) camera = cam;
  }

  if (camera) {
    const SceneObject& co = camera->Object();
    const Vec3 eye = co.Position(), fwd = co.Forward(), right = co.Right(), up = co.Up();
    listenerPos_ = eye;
    listenerRight_ = right;
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
    const Mat4 viewProj = Perspective(camera->fieldOfView, aspect, camera->nearPlane,
                                      std::min(camera->farPlane, 120.0f)) *
                          View(eye, right, up, fwd);
    g.draws.clear();
    g.lights.clear();
    const SceneObject* skip = player ? &player->Object() : nullptr;
    for (const auto& root : scene.Roots())
      if (root->ActiveSelf()) Collect(*root, skip, g.draws, g.lights, time);
    stats.meshes = static_cast<int>(g.draws.size());

    // The flashlight sits a little right of and below the eye, and casts the shadows.
    const Vec3 flashPos = eye + right * 0.25f - up * 0.2f;
    const Mat4 lightVP = Perspective(70, 1, 0.1f, 40) * View(flashPos, right, up, fwd);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glViewport(0, 0, Gl::kShadowSize, Gl::kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(g.depth);
    glUniformMatrix4fv(g.U(g.depth, "uViewProj"), 1, GL_FALSE, lightVP.m.data());
    const GLint depthModel = g.U(g.depth, "uModel");
    const Frustum lightView(lightVP);
    for (const auto& d : g.draws) {
      if (d.emissive) continue;
      Vec3 centre;
      float radius = 0;
      Bounds(d.model, centre, radius);
      if (!lightView.Sees(centre, radius)) continue;
      glBindVertexArray(g.vao[d.mesh]);
      glUniformMatrix4fv(depthModel, 1, GL_FALSE, d.model.m.data());
      glDrawArrays(GL_TRIANGLES, 0, g.count[d.mesh]);
      ++stats.drawCalls;
    }
    // The house is drawn at a fraction of the screen's resolution and scaled up, as phones do.
    const int sw = std::max(1, static_cast<int>(static_cast<float>(width) * renderScale_));
    const int sh = std::max(1, static_cast<int>(static_cast<float>(height) * renderScale_));
    g.SceneTarget(sw, sh);
    glBindFramebuffer(GL_FRAMEBUFFER, g.sceneFbo);
    glViewport(0, 0, sw, sh);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glUseProgram(g.scene);
    glUniformMatrix4fv(g.U(g.scene, "uViewProj"), 1, GL_FALSE, viewProj.m.data());
    glUniformMatrix4fv(g.U(g.scene, "uLightVP"), 1, GL_FALSE, lightVP.m.data());
    glUniform3f(g.U(g.scene, "uCamPos"), eye.x, eye.y, eye.z);
    glUniform3f(g.U(g.scene, "uFlashPos"), flashPos.x, flashPos.y, flashPos.z);
    glUniform3f(g.U(g.scene, "uFlashDir"), fwd.x, fwd.y, fwd.z);
    glUniform3f(g.U(g.scene, "uAmbient"), 0.05f, 0.05f, 0.075f);
    glUniform3f(g.U(g.scene, "uFogColor"), 0.01f, 0.012f, 0.02f);
    glUniform1f(g.U(g.scene, "uFogDensity"), 0.045f);
    // The nearest bulbs light the room.
    std::sort(g.lights.begin(), g.lights.end(), [&](const SceneObject* a, const SceneObject* b) {
      return Vec3::Distance(a->Position(), eye) < Vec3::Distance(b->Position(), eye);
    });
    const int n = std::min<int>(8, static_cast<int>(g.lights.size()));
    float pos[24]{}, col[24]{}, range[8]{};
    for (int i = 0; i < n; ++i) {
      const SceneObject& lo = *g.lights[static_cast<std::size_t>(i)];
      const Light& l = *lo.GetComponent<Light>();
      const float k =
          l.intensity * (l.flicker ? Flicker(time, std::hash<std::string>{}(lo.Name())) : 1);
      const Vec3 p = lo.Position();
      const std::size_t j = static_cast<std::size_t>(i) * 3;
      pos[j] = p.x, pos[j + 1] = p.y, pos[j + 2] = p.z;
      col[j] = l.color.r * k, col[j + 1] = l.color.g * k, col[j + 2] = l.color.b * k;
      range[i] = std::max(0.1f, l.range);
    }
    const GLint uCount = g.U(g.scene, "uLightCount"), uPos = g.U(g.scene, "uLightPos"),
                uCol = g.U(g.scene, "uLightColor"), uRange = g.U(g.scene, "uLightRange");
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.shadowTex);
    glUniform1i(g.U(g.scene, "uShadow"), 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, g.materials);
    glUniform1i(g.U(g.scene, "uMaterials"), 1);
    const GLint uModel = g.U(g.scene, "uModel"), uColor = g.U(g.scene, "uColor"),
                uRough = g.U(g.scene, "uRough"), uTex = g.U(g.scene, "uTexture"),
                uEm = g.U(g.scene, "uEmissive");
    // What the camera sees, nearest first so that the depth test spares hidden pixels; each lit
    // only by the bulbs that reach it.
    const Frustum view(viewProj);
    g.order.clear();
    for (std::size_t i = 0; i < g.draws.size(); ++i) {
      Vec3 centre;
      float radius = 0;
      Bounds(g.draws[i].model, centre, radius);
      if (!view.Sees(centre, radius)) continue;
      int mask = 0;
      for (int k = 0; k < n; ++k) {
        const std::size_t j = static_cast<std::size_t>(k) * 3;
        const Vec3 lp{pos[j], pos[j + 1], pos[j + 2]};
        if (Vec3::Distance(lp, centre) < range[k] + radius) mask |= 1 << k;
      }
      g.order.push_back({std::max(0.0f, Vec3::Distance(centre, eye) - radius), i, mask});
    }
    std::sort(g.order.begin(), g.order.end(),
              [](const Gl::Order& a, const Gl::Order& b) { return a.distance < b.distance; });
    int lastMask = -1;
    for (const Gl::Order& o : g.order) {
      const DrawItem& d = g.draws[o.index];
      if (o.lights != lastMask) {
        // At most four bulbs a mesh: the nearest that reach it.
        float lp[12]{}, lc[12]{}, lr[4]{};
        int count = 0;
        for (int k = 0; k < n && count < 4; ++k) {
          if (!(o.lights & (1 << k))) continue;
          for (int c = 0; c < 3; ++c) {
            lp[count * 3 + c] = pos[k * 3 + c];
            lc[count * 3 + c] = col[k * 3 + c];
          }
          lr[count++] = range[k];
        }
        glUniform1i(uCount, count);
        glUniform3fv(uPos, 4, lp);
        glUniform3fv(uCol, 4, lc);
        glUniform1fv(uRange, 4, lr);
        lastMask = o.lights;
      }
      glBindVertexArray(g.vao[d.mesh]);
      glUniformMatrix4fv(uModel, 1, GL_FALSE, d.model.m.data());
      glUniform4f(uColor, d.color.r, d.color.g, d.color.b, d.color.a);
      glUniform1f(uRough, d.roughness);
      glUniform1i(uTex, d.texture);
      glUniform1i(uEm, d.emissive ? 1 : 0);
      glDrawArrays(GL_TRIANGLES, 0, g.count[d.mesh]);
      ++stats.drawCalls;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
  }

  // The UI, in one batch.
  g.uiVerts.clear();
  for (const UiItem& item : ui.Items()) {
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
      if (c.a > 0.004f) g.Quad(item.rect, 0, 0, 1, 1, tint, kind);
    }
    if (item.slider) {  // the knob, where the value is along the track
      const float d = item.rect.h * 1.3f;
      const float x = item.rect.x + item.slider->value * item.rect.w;
      g.Quad({x - d / 2, item.rect.y + item.rect.h / 2 - d / 2, d, d}, 0, 0, 1, 1,
             {1, 0.85f, 0.6f, 1}, 4);
    }
    if (item.label && !item.label->text.empty())
      g.Text(item.label->text, item.rect, item.label->fontSize * ui.Scale(), item.label->color);
  }
  for (const Overlay& o : overlays)
    g.Quad({o.centre.x - o.radius, o.centre.y - o.radius, o.radius * 2, o.radius * 2}, 0, 0, 1, 1,
           o.color, 4);
  for (const CardPart& part : card) {
    if (part.text.empty())
      g.Quad(part.rect, 0, 0, 1, 1, part.color, 0);
    else
      g.Text(part.text, part.rect, part.textPixels, part.color);
  }
  if (!g.uiVerts.empty()) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.ui);
    glUniform2f(g.U(g.ui, "uScreen"), static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.font);
    glUniform1i(g.U(g.ui, "uFont"), 0);
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.uiVerts.size() * sizeof(float)),
                 g.uiVerts.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.uiVerts.size() / 11));
    ++stats.drawCalls;
  }
  glBindVertexArray(0);
  return stats;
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
