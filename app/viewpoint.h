#pragma once
// Where the player can stand to see something: for scripts that put the player there and for the
// autoplayer that walks there.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "platform/math.h"

namespace lh {
class PlayerHandler;
}

namespace lh::app {

// The object of that name in the scene. Several dialogues may carry a button of the same name
// (HomeButton, RestartButton): the one on screen is meant, else the first in the scene.
SceneObject* FindByName(Scene& scene, const std::string& name);

// FindByName for a player that asks for the same few names every frame: a name that belongs to
// one object only is remembered (until that object goes, or components come or go in the scene);
// a name several objects share is looked up afresh each time.
class ObjectFinder {
 public:
  SceneObject* Find(Scene& scene, const std::string& name);

 private:
  const Scene* scene_ = nullptr;
  std::uint64_t version_ = 0;
  std::unordered_map<std::string, Ref<SceneObject>> unique_;
};

// The point of an object to look at: the centre of its first shape, else its origin.
Vec3 AimPoint(const SceneObject& target);

// Whether the player's view probe, from `camera`, would reach `target` first (or, for something
// the probe does not see, whether no wall is between).
bool CanSee(Runtime& runtime, const PlayerHandler& player, const Vec3& camera, SceneObject& target);

// A place on the navigation mesh about 1.2 m in front of `target` (farther out, or to a side,
// when furniture or a wall is in the way) from which the player sees it. Gives where the player's
// body would be. Moves nothing.
bool FindViewSpot(Runtime& runtime, const PlayerHandler& player, SceneObject& target,
                  Vec3& bodyPosition, Vec3* feet = nullptr);

// Where the player's feet are on the navigation mesh (not the top of a table beside it).
bool FeetOnMesh(Runtime& runtime, const PlayerHandler& player, Vec3& feet);

// The yaw rotation that faces from `from` toward `to`.
Quat Facing(const Vec3& from, const Vec3& to);

// The player of the level being played, if there is one.
PlayerHandler* ThePlayer();

// Degrees: the heading of a direction (0 along +z, turning toward +x), its pitch (positive looking
// down), and an angle brought into -180..180.
float YawOf(const Vec3& v);
float PitchOf(const Vec3& v);
float WrapDegrees(float degrees);

}  // namespace lh::app
