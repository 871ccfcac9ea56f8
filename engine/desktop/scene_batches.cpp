#include "engine/desktop/scene_batches.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/animation.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace lh::desktop {
namespace {

// How far a limb swings forward (degrees about its object's right axis) in the state of the
// animation controller that moves its figure, as the state says: a stride of the legs and arms
// (the arms at 0.8 of it), or a strike that raises the arms once over the state.
float LimbSwing(const SceneObject& o, const std::string& limb, double time) {
  const SceneObject* parent = o.Parent();
  const AnimationController* a =
      parent ? parent->GetComponentInParent<AnimationController>() : nullptr;
  if (!a) return 0;
  const std::string& name = a->IsInTransition() ? a->NextState() : a->CurrentState();
  const auto state = std::find_if(a->states.begin(), a->states.end(),
                                  [&](const AnimationState& s) { return s.name == name; });
  if (state == a->states.end()) return 0;
  const bool arm = limb == "leftArm" || limb == "rightArm";
  const float side = limb == "leftArm" || limb == "rightLeg" ? 1.0f : -1.0f;
  const auto t = static_cast<float>(time);
  if (state->limbStrike != 0) {
    const float k = std::clamp(a->NormalizedTime(), 0.0f, 1.0f);
    return arm ? -state->limbStrike * std::sin(k * 3.14159f) : 0.0f;
  }
  return side * state->limbStride * std::sin(t * state->limbPace) * (arm ? 0.8f : 1.0f);
}

constexpr float kSame = 1e-4f;

bool Same(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i] - b[i]) > kSame) return false;
  return true;
}

}  // namespace

int TextureCode(const std::string& t) {
  if (t == "wood") return 1;
  if (t == "plaster") return 2;
  if (t == "metal") return 3;
  if (t == "tiles") return 4;
  if (t == "fabric") return 5;
  return 0;
}

int SceneBatches::CellOf(const Vec3& p) {
  const int x = static_cast<int>(std::floor(p.x / 8)) + 64;
  const int y = static_cast<int>(std::floor(p.y / 6)) + 64;
  const int z = static_cast<int>(std::floor(p.z / 8)) + 64;
  return (x & 127) | (y & 127) << 7 | (z & 127) << 14;
}

void SceneBatches::AddMesh(const SceneObject& o, const SceneObject* anchor, bool held,
                           const Quat& rot, Shape shape, const Vec3& centre, const Vec3& size,
                           const Quat& turn, const Color& color, float roughness, int texture,
                           bool emissive) {
  Part part{{anchor, 0},
            Model(o.Position(), rot, centre, size, turn),
            shape,
            color,
            roughness,
            texture,
            emissive,
            held,
            0};
  if (!anchor) {
    // The still house is batched by the rooms each part reaches into (a wall: the two it parts),
    // and outside the rooms by blocks of the grid.
    const Mat4& m = part.model;
    const Vec3 c{m.at(0, 3), m.at(1, 3), m.at(2, 3)};
    Vec3 half{};
    for (int col = 0; col < 3; ++col)
      half = half +
             Vec3{std::abs(m.at(0, col)), std::abs(m.at(1, col)), std::abs(m.at(2, col))} * 0.5f;
    part.reach = rooms_.RoomsOf({c - half, c + half});
    // Batched with the room it stands in (a wall between two: the first), seen when any room it
    // reaches into is.
    for (int i = 0; i < rooms_.Rooms() && i < 32; ++i)
      if ((part.reach >> i & 1u) && rooms_.Room(i).Contains(c)) {
        part.key.rooms = 1u << i;
        break;
      }
    if (!part.key.rooms && part.reach) part.key.rooms = part.reach & (~part.reach + 1);
    if (!part.key.rooms) part.key.cell = CellOf(c);
  }
  parts_.push_back(part);
}

const SceneBatches::Drawn& SceneBatches::DrawnOf(const SceneObject& o) {
  const auto [it, fresh] = drawn_.try_emplace(&o);
  Drawn& d = it->second;
  if (!fresh) return d;
  // An object that moves as a whole, with what lies under it: a body, an animated thing, a
  // camera.
  d.moves = o.GetComponent<Rigidbody>() || o.GetComponent<AnimationController>() ||
            o.GetComponent<Camera>();
  for (const auto& c : o.Components())
    if (const auto* m = dynamic_cast<const MeshRenderer*>(c.get())) d.meshes.push_back(m);
  d.light = o.GetComponent<Light>();
  d.room = o.GetComponent<RenderRoom>();
  d.doorway = o.GetComponent<RenderDoorway>();
  return d;
}

void SceneBatches::Collect(const SceneObject& o, const SceneObject* anchor, bool held,
                           double time) {
  if (&o == camera_) held = true;
  const Drawn& drawn = DrawnOf(o);
  if (drawn.moves) {
    anchor = &o;
    frames_[{&o, 0}] = Model(o.Position(), o.Rotation(), {}, {1, 1, 1});
  }
  if (&o == body_) {
    // The player's own body is not drawn; what it carries under its camera is.
  } else {
    for (const MeshRenderer* m : drawn.meshes) {
      if (!m->Enabled()) continue;
      Quat r = o.Rotation();
      const SceneObject* a = anchor;
      if (!m->limb.empty()) {
        // A limb swings about its own origin, as a batch of its own.
        r = r * Quat::AngleAxis(LimbSwing(o, m->limb, time), Vec3::Right());
        a = &o;
        frames_[{&o, 1}] = Model(o.Position(), r, {}, {1, 1, 1});
      }
      const std::size_t first = parts_.size();
      const int tex = TextureCode(m->texture);
      Shape shape = Shape::kBox;
      if (m->mesh == "capsule") {
        const float rad = std::min(m->size.x, m->size.z) / 2;
        const float bodyLength = std::max(0.0f, m->size.y - 2 * rad);
        AddMesh(o, a, held, r, Shape::kCylinder, m->center, {m->size.x, bodyLength, m->size.z},
                m->rotation, m->color, m->roughness, tex, m->emissive);
        for (float s : {-1.0f, 1.0f})
          AddMesh(o, a, held, r, Shape::kSphere,
                  m->center + m->rotation * Vec3{0, s * bodyLength / 2, 0},
                  {m->size.x, rad * 2, m->size.z}, m->rotation, m->color, m->roughness, tex,
                  m->emissive);
      } else {
        ShapeNamed(m->mesh, shape);
        AddMesh(o, a, held, r, shape, m->center, m->size, m->rotation, m->color, m->roughness, tex,
                m->emissive);
      }
      if (!m->limb.empty())
        for (std::size_t i = first; i < parts_.size(); ++i) parts_[i].key = {&o, 1};
    }
  }
  if (drawn.light && drawn.light->Enabled()) lights_.push_back(&o);
  for (const auto& ch : o.Children())
    if (ch->ActiveSelf() && !ch->IsDestroyPending()) Collect(*ch, anchor, held, time);
}

// Whether the solid boxes of the doors fill a doorway's opening: across its two wide sides, to
// within a few centimetres, and within its depth.
bool SceneBatches::Shut(const Box& opening, const std::vector<Ref<SceneObject>>& doors) {
  if (doors.empty()) return false;
  Box leaves{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
  for (const Ref<SceneObject>& door : doors) {
    if (!door || !door->ActiveInHierarchy()) return false;
    const BoxCollider* c = door->GetComponent<BoxCollider>();
    if (!c || !c->Enabled()) return false;
    const Mat4 m = Model(door->Position(), door->Rotation(), c->center, c->size);
    const Vec3 centre{m.at(0, 3), m.at(1, 3), m.at(2, 3)};
    Vec3 half{};
    for (int col = 0; col < 3; ++col)
      half = half +
             Vec3{std::abs(m.at(0, col)), std::abs(m.at(1, col)), std::abs(m.at(2, col))} * 0.5f;
    leaves.lo = {std::min(leaves.lo.x, centre.x - half.x), std::min(leaves.lo.y, centre.y - half.y),
                 std::min(leaves.lo.z, centre.z - half.z)};
    leaves.hi = {std::max(leaves.hi.x, centre.x + half.x), std::max(leaves.hi.y, centre.y + half.y),
                 std::max(leaves.hi.z, centre.z + half.z)};
  }
  const Vec3 size = opening.hi - opening.lo;
  const float thinnest = std::min({size.x, size.y, size.z});
  constexpr float kSlack = 0.05f;
  const float lo[3] = {opening.lo.x, opening.lo.y, opening.lo.z};
  const float hi[3] = {opening.hi.x, opening.hi.y, opening.hi.z};
  const float llo[3] = {leaves.lo.x, leaves.lo.y, leaves.lo.z};
  const float lhi[3] = {leaves.hi.x, leaves.hi.y, leaves.hi.z};
  const float extent[3] = {size.x, size.y, size.z};
  bool thinDone = false;
  for (int a = 0; a < 3; ++a) {
    if (!thinDone && extent[a] == thinnest) {  // the depth: the leaves stand within it
      thinDone = true;
      if (lhi[a] < lo[a] || llo[a] > hi[a]) return false;
      continue;
    }
    if (llo[a] > lo[a] + kSlack || lhi[a] < hi[a] - kSlack) return false;
  }
  return true;
}

void SceneBatches::FindRooms(const SceneObject& o) {
  const Drawn& drawn = DrawnOf(o);
  if (const RenderRoom* r = drawn.room; r && r->Enabled()) {
    const Vec3 p = o.Position();
    roomBoxes_.push_back({p - r->size * 0.5f, p + r->size * 0.5f});
  }
  if (const RenderDoorway* d = drawn.doorway; d && d->Enabled()) {
    const Vec3 p = o.Position();
    const Box opening{p - d->size * 0.5f, p + d->size * 0.5f};
    if (!Shut(opening, d->doors)) doorBoxes_.push_back(opening);
  }
  for (const auto& ch : o.Children())
    if (ch->ActiveSelf() && !ch->IsDestroyPending()) FindRooms(*ch);
}

void SceneBatches::Build(Batch& b, const std::vector<const Part*>& parts,
                         const std::vector<int>& pieceOf, const std::vector<bool>& casts,
                         const Mat4& inverse) {
  b.vertices.clear();
  b.indices.clear();
  b.pieces.clear();
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  const auto grow = [](Box& box, const Vec3& q) {
    box.lo = {std::min(box.lo.x, q.x), std::min(box.lo.y, q.y), std::min(box.lo.z, q.z)};
    box.hi = {std::max(box.hi.x, q.x), std::max(box.hi.y, q.y), std::max(box.hi.z, q.z)};
  };
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const Part* p = parts[k];
    if (k == 0 || pieceOf[k] != pieceOf[k - 1]) {
      BatchPiece& piece = b.pieces.emplace_back();
      piece.first = static_cast<std::uint32_t>(b.indices.size());
      piece.box = {{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
      piece.casts = casts[static_cast<std::size_t>(pieceOf[k])];
    }
    BatchPiece& piece = b.pieces.back();
    piece.rooms |= p->reach;
    const Mat4 local = inverse * p->model;
    // Normals go through the cofactors of the 3 × 3 part (the inverse transpose, up to scale);
    // a mirrored part turns them back out and winds its triangles the other way.
    float n[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
        n[i][j] = local.at(i1, j1) * local.at(i2, j2) - local.at(i1, j2) * local.at(i2, j1);
      }
    const float det =
        local.at(0, 0) * n[0][0] + local.at(0, 1) * n[0][1] + local.at(0, 2) * n[0][2];
    const float side = det < 0 ? -1.0f : 1.0f;
    const ShapeMesh& shape = UnitShape(p->shape);
    const auto base = static_cast<std::uint32_t>(b.vertices.size() / kBatchVertexFloats);
    for (const ShapeVertex& v : shape.vertices) {
      const Vec3 q = local.Point(v.p);
      Vec3 nn{n[0][0] * v.n.x + n[0][1] * v.n.y + n[0][2] * v.n.z,
              n[1][0] * v.n.x + n[1][1] * v.n.y + n[1][2] * v.n.z,
              n[2][0] * v.n.x + n[2][1] * v.n.y + n[2][2] * v.n.z};
      nn = (nn * side).Normalized();
      grow(piece.box, q);
      b.vertices.insert(
          b.vertices.end(),
          {q.x, q.y, q.z, nn.x, nn.y, nn.z, p->color.r, p->color.g, p->color.b, p->color.a,
           p->roughness, static_cast<float>(p->texture), p->emissive ? 1.0f : 0.0f});
    }
    for (std::size_t t = 0; t + 2 < shape.indices.size(); t += 3) {
      const std::uint16_t* tri = &shape.indices[t];
      b.indices.insert(b.indices.end(),
                       {base + tri[0], base + tri[side > 0 ? 1 : 2], base + tri[side > 0 ? 2 : 1]});
    }
    piece.count = static_cast<std::uint32_t>(b.indices.size()) - piece.first;
  }
  for (const BatchPiece& piece : b.pieces) {
    lo = {std::min(lo.x, piece.box.lo.x), std::min(lo.y, piece.box.lo.y),
          std::min(lo.z, piece.box.lo.z)};
    hi = {std::max(hi.x, piece.box.hi.x), std::max(hi.y, piece.box.hi.y),
          std::max(hi.z, piece.box.hi.z)};
  }
  b.localCentre = (lo + hi) * 0.5f;
  b.localLo = lo;
  b.localHi = hi;
  b.radius = Vec3::Distance(lo, hi) * 0.5f;
}

// A room's still geometry in pieces, each culled on its own: its small things by the column of
// the house they stand in, its big parts (walls) by theirs but apart from the small, so that the
// furniture's pieces keep tight boxes, and its floors and ceilings on their own, since they cast
// no shadow that shows (what lies beyond them is on another storey). The pieces come in the
// order of their first part: the room's small things before its walls and floors. Columns of
// 2 m, wider for a room that would have too many.
std::vector<bool> SceneBatches::Pieces(std::vector<const Part*>& group, std::vector<int>& pieceOf) {
  struct Where {
    int kind, x, y, z;
    auto operator<=>(const Where&) const = default;
  };
  std::vector<Where> where(group.size());
  std::vector<Where> keys;
  for (float column = 2;; column *= 2) {
    keys.clear();
    for (std::size_t k = 0; k < group.size(); ++k) {
      const Mat4& m = group[k]->model;
      Vec3 size{};
      for (int col = 0; col < 3; ++col)
        size = size + Vec3{std::abs(m.at(0, col)), std::abs(m.at(1, col)), std::abs(m.at(2, col))};
      const Vec3 c{m.at(0, 3), m.at(1, 3), m.at(2, 3)};
      const bool flat = size.y < 0.3f && size.x * size.z > 4;
      const bool big = std::max(size.x, size.z) > 2;
      where[k] = {flat  ? 2
                  : big ? 1
                        : 0,
                  static_cast<int>(std::floor(c.x / column)), static_cast<int>(std::floor(c.y / 3)),
                  static_cast<int>(std::floor(c.z / column))};
      if (std::find(keys.begin(), keys.end(), where[k]) == keys.end()) keys.push_back(where[k]);
    }
    if (static_cast<int>(keys.size()) <= Batch::kMaxPieces) break;
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Where& a, const Where& b) { return a.kind < b.kind; });
  std::vector<std::pair<int, const Part*>> order(group.size());
  for (std::size_t k = 0; k < group.size(); ++k)
    order[k] = {static_cast<int>(std::find(keys.begin(), keys.end(), where[k]) - keys.begin()),
                group[k]};
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  pieceOf.resize(group.size());
  for (std::size_t k = 0; k < group.size(); ++k) {
    pieceOf[k] = order[k].first;
    group[k] = order[k].second;
  }
  std::vector<bool> casts(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) casts[i] = keys[i].kind != 2;
  return casts;
}

int PieceRuns(const Batch& b, std::uint64_t mask,
              std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs) {
  runs.clear();
  int triangles = 0;
  for (std::size_t i = 0; i < b.pieces.size(); ++i) {
    if (!(mask >> i & 1u)) continue;
    const BatchPiece& p = b.pieces[i];
    if (!runs.empty() && runs.back().first + runs.back().second == p.first)
      runs.back().second += p.count;
    else
      runs.emplace_back(p.first, p.count);
    triangles += static_cast<int>(p.count / 3);
  }
  return triangles;
}

void SceneBatches::Update(const Scene& scene, const SceneObject* body, const SceneObject* camera,
                          double time) {
  body_ = body;
  camera_ = camera;
  parts_.clear();
  frames_.clear();
  lights_.clear();
  remade_ = 0;
  roomBoxes_.clear();
  doorBoxes_.clear();
  if (watch_.Changed(scene)) drawn_.clear();
  for (const auto& root : scene.Roots())
    if (root->ActiveSelf()) FindRooms(*root);
  const auto same = [](const std::vector<Box>& a, const std::vector<Box>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const Box& x, const Box& y) {
             return ApproxEqual(x.lo, y.lo) && ApproxEqual(x.hi, y.hi);
           });
  };
  if (!same(roomBoxes_, lastRooms_) || !same(doorBoxes_, lastDoors_)) {
    lastRooms_ = roomBoxes_;
    lastDoors_ = doorBoxes_;
    rooms_.SetHouse(roomBoxes_, doorBoxes_);
  }
  for (const auto& root : scene.Roots())
    if (root->ActiveSelf()) Collect(*root, nullptr, false, time);
  meshes_ = static_cast<int>(parts_.size());

  std::vector<const Part*> sorted;
  sorted.reserve(parts_.size());
  for (const Part& p : parts_) sorted.push_back(&p);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Part* a, const Part* b) { return a->key < b->key; });
  for (auto& [key, b] : batches_) b.seen = false;
  std::vector<const Part*> group;
  std::vector<int> pieceOf;
  std::vector<bool> casts;
  for (std::size_t i = 0; i < sorted.size();) {
    const BatchKey key = sorted[i]->key;
    group.clear();
    for (; i < sorted.size() && sorted[i]->key == key; ++i) group.push_back(sorted[i]);
    if (!key.anchor) {
      // A room's small things first, its walls and floors last: seen from inside the room the
      // furniture stands before the walls, whose hidden pixels the depth test then spares.
      const auto extent = [](const Part* p) {
        float e = 0;
        for (int c = 0; c < 3; ++c)
          e += std::abs(p->model.at(0, c)) + std::abs(p->model.at(1, c)) +
               std::abs(p->model.at(2, c));
        return e;
      };
      std::stable_sort(group.begin(), group.end(),
                       [&](const Part* a, const Part* b) { return extent(a) < extent(b); });
    }
    const auto f = frames_.find(key);
    const Mat4 frame = key.anchor && f != frames_.end() ? f->second : Mat4{};
    const Mat4 inverse = RigidInverse(frame);
    scratch_.clear();
    bool emissive = true;
    std::uint32_t reach = 0;
    for (const Part* p : group) {
      reach |= p->reach;
      const Mat4 local = inverse * p->model;
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) scratch_.push_back(local.at(r, c));
      scratch_.insert(scratch_.end(),
                      {static_cast<float>(p->shape), p->color.r, p->color.g, p->color.b, p->color.a,
                       p->roughness, static_cast<float>(p->texture), p->emissive ? 1.0f : 0.0f});
      emissive = emissive && p->emissive;
    }
    Batch& b = batches_[key];
    b.seen = true;
    b.model = frame;
    b.held = group.front()->held;
    b.emissive = emissive;
    if (!Same(b.signature, scratch_)) {
      // Cut into pieces only when made again: the pieces follow from the parts alone.
      if (key.anchor) {
        pieceOf.assign(group.size(), 0);
        casts = {true};
      } else {
        casts = Pieces(group, pieceOf);
      }
      b.signature = scratch_;
      Build(b, group, pieceOf, casts, inverse);
      b.revision = nextRevision_++;
      ++remade_;
    }
    b.centre = frame.Point(b.localCentre);
    if (key.anchor) {
      // A moving batch: the box around its own box's corners where they are now.
      b.box = {{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
      for (int c = 0; c < 8; ++c) {
        const Vec3 q =
            frame.Point({c & 1 ? b.localHi.x : b.localLo.x, c & 2 ? b.localHi.y : b.localLo.y,
                         c & 4 ? b.localHi.z : b.localLo.z});
        b.box.lo = {std::min(b.box.lo.x, q.x), std::min(b.box.lo.y, q.y),
                    std::min(b.box.lo.z, q.z)};
        b.box.hi = {std::max(b.box.hi.x, q.x), std::max(b.box.hi.y, q.y),
                    std::max(b.box.hi.z, q.z)};
      }
      b.rooms = rooms_.RoomsOf(b.box);
    } else {
      b.box = {b.localLo, b.localHi};
      b.rooms = reach;
    }
  }
  std::erase_if(batches_, [](const auto& kv) { return !kv.second.seen; });
}

}  // namespace lh::desktop
