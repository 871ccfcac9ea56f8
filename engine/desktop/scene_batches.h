#pragma once
// The scene's meshes gathered into batches for drawing: one batch for each thing that moves as a
// whole (a door leaf, an item, the enemy's body, each of its limbs, what the player holds) and
// one for each block of the house that stands still. A batch keeps its triangles in its own frame
// and is remade only when what it holds changes in that frame; moving it is a new matrix.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/scene.h"
#include "engine/desktop/components_watch.h"
#include "engine/desktop/mat4.h"
#include "engine/desktop/mesh_shapes.h"
#include "engine/desktop/room_visibility.h"
#include "platform/ui.h"

namespace lh {
class MeshRenderer;
class Light;
class RenderRoom;
class RenderDoorway;
}  // namespace lh

namespace lh::desktop {

// Floats per vertex: position (3), normal (3), colour (4), roughness, texture code, emissive.
constexpr int kBatchVertexFloats = 13;

struct BatchKey {
  const SceneObject* anchor = nullptr;  // what moves it; none for the still house
  int cell = 0;                         // the block of the house, for the still house
  std::uint32_t rooms = 0;              // the room the still house's part stands in
  auto operator<=>(const BatchKey&) const = default;
};

// A run of a batch's triangles that lie together (a corner of a room and what stands in it),
// culled on its own: the batch is drawn in one call with only its pieces in view.
struct BatchPiece {
  std::uint32_t first = 0, count = 0;  // into the batch's indices
  Box box;                             // around it, in the batch's frame
  std::uint32_t rooms = 0;             // the rooms it reaches into
  bool casts = true;  // false for floors and ceilings: no shadow of theirs falls where it shows
};

struct Batch {
  static constexpr int kMaxPieces = 64;
  std::vector<float> vertices;         // kBatchVertexFloats a vertex, in the batch's frame
  std::vector<std::uint32_t> indices;  // three a triangle, wound counter-clockwise from outside
  std::vector<BatchPiece> pieces;      // at most kMaxPieces, in drawing order
  Mat4 model;                          // the batch's frame in the world
  Vec3 centre{};                       // the sphere around it, in the world
  Vec3 localCentre{};
  Vec3 localLo{}, localHi{};
  float radius = 0;
  Box box;                     // around it, in the world
  std::uint32_t rooms = 0;     // the rooms it reaches into (none: outside them all)
  bool held = false;           // carried under the camera: drawn over the house, casting no shadow
  bool emissive = false;       // only glowing parts (a bulb): casts no shadow
  std::uint64_t revision = 0;  // changes whenever `vertices` do

  // What the batch was made from, to see whether it must be made again.
  std::vector<float> signature;
  bool seen = false;
};

class SceneBatches {
 public:
  // Gathers the meshes of the scene's active objects. `body` (the player's own) is not drawn, but
  // what lies under `camera` is, as held. `time` swings the limbs of walking figures.
  void Update(const Scene& scene, const SceneObject* body, const SceneObject* camera, double time);

  const std::map<BatchKey, Batch>& Batches() const { return batches_; }
  // Batches remade by the last update, and the meshes it gathered.
  int Remade() const { return remade_; }
  int Meshes() const { return meshes_; }
  // The scene's lights that are on.
  const std::vector<const SceneObject*>& Lights() const { return lights_; }
  // The house's rooms and doorways, found in the scene.
  RoomVisibility& Rooms() { return rooms_; }
  const RoomVisibility& Rooms() const { return rooms_; }

  // The block of the still house a point lies in: 8 m × one storey × 8 m.
  static int CellOf(const Vec3& p);

 private:
  struct Part {
    BatchKey key;
    Mat4 model;  // in the world
    Shape shape;
    Color color;
    float roughness;
    int texture;
    bool emissive;
    bool held;
    std::uint32_t reach;  // the rooms a still part reaches into
  };
  // What the drawing reads of an object's components, found once: looked up by type on every
  // object of the house each frame, it was most of the frame's plan.
  struct Drawn {
    bool moves = false;  // a body, an animated thing, a camera: it moves as a whole
    std::vector<const MeshRenderer*> meshes;
    const Light* light = nullptr;
    const RenderRoom* room = nullptr;
    const RenderDoorway* doorway = nullptr;
  };
  const Drawn& DrawnOf(const SceneObject& o);
  void Collect(const SceneObject& o, const SceneObject* anchor, bool held, double time);
  void AddMesh(const SceneObject& o, const SceneObject* anchor, bool held, const Quat& rot,
               Shape shape, const Vec3& centre, const Vec3& size, const Quat& turn,
               const Color& color, float roughness, int texture, bool emissive);
  void Build(Batch& b, const std::vector<const Part*>& parts, const std::vector<int>& pieceOf,
             const std::vector<bool>& casts, const Mat4& inverse);
  // Orders a still group by the pieces its parts go into (their numbers into `pieceOf`); whether
  // each piece casts a shadow.
  static std::vector<bool> Pieces(std::vector<const Part*>& group, std::vector<int>& pieceOf);
  void FindRooms(const SceneObject& o);
  static bool Shut(const Box& opening, const std::vector<Ref<SceneObject>>& doors);

  const SceneObject* body_ = nullptr;
  const SceneObject* camera_ = nullptr;
  std::vector<Part> parts_;
  std::map<BatchKey, Mat4> frames_;
  std::map<BatchKey, Batch> batches_;
  std::vector<const SceneObject*> lights_;
  RoomVisibility rooms_;
  std::vector<Box> roomBoxes_, doorBoxes_, lastRooms_, lastDoors_;
  std::vector<float> scratch_;
  std::unordered_map<const SceneObject*, Drawn> drawn_;
  ComponentsWatch watch_;  // what is in drawn_ is forgotten when the components change
  std::uint64_t nextRevision_ = 1;
  int remade_ = 0, meshes_ = 0;
};

// The runs of a batch's indices that the pieces in `mask` (a bit a piece) cover, neighbours
// joined, as (first, count) pairs into `runs`; the triangles they hold.
int PieceRuns(const Batch& b, std::uint64_t mask,
              std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs);

// The code of a material's texture: 0 none, then wood, plaster, metal, tiles, fabric.
int TextureCode(const std::string& texture);

}  // namespace lh::desktop
