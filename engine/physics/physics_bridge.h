#pragma once
// What the physics world's parts share (physics_core.h): its collision groups and what each may
// touch, the tags of Bullet's objects, poses in the world, and the engine's vectors to Bullet's
// and back.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/text.h"

namespace lh::physics_detail {

// Collision groups, and what each may touch. Static geometry never meets static geometry or
// kinematic bodies; triggers meet only bodies and the triggers that bodies carry (so a trigger
// volume in a wall runs no narrow phase against it).
inline constexpr int kGroupStatic = 1 << 0;
inline constexpr int kGroupDynamic = 1 << 1;
inline constexpr int kGroupKinematic = 1 << 2;
inline constexpr int kGroupTrigger = 1 << 3;      // a trigger that belongs to no body
inline constexpr int kGroupBodyTrigger = 1 << 4;  // a trigger that belongs to a body
inline constexpr int kMaskStatic = kGroupDynamic;
inline constexpr int kMaskDynamic =
    kGroupStatic | kGroupDynamic | kGroupKinematic | kGroupTrigger | kGroupBodyTrigger;
inline constexpr int kMaskKinematic = kGroupDynamic | kGroupTrigger | kGroupBodyTrigger;
inline constexpr int kMaskTrigger = kGroupDynamic | kGroupKinematic | kGroupBodyTrigger;
inline constexpr int kMaskBodyTrigger =
    kGroupDynamic | kGroupKinematic | kGroupTrigger | kGroupBodyTrigger;
inline constexpr int kRayMask = kGroupStatic | kGroupDynamic | kGroupKinematic;

// What a Bullet object stands for (its user index). The user pointer is the Collider of a static
// collider or trigger, and the Rigidbody of a body.
inline constexpr int kTagCollider = 1;
inline constexpr int kTagTrigger = 2;
inline constexpr int kTagBody = 3;

enum class Contact { kEnter, kStay, kExit };

struct Pose {
  Vec3 p{};
  Quat q{};
  bool operator==(const Pose&) const = default;
};

// The object's pose in the world, composed up the parent chain.
inline Pose WorldPose(const SceneObject& o) {
  Pose pose{o.LocalPosition(), o.LocalRotation()};
  for (const SceneObject* a = o.Parent(); a; a = a->Parent()) {
    pose.p = a->LocalPosition() + a->LocalRotation() * pose.p;
    pose.q = a->LocalRotation() * pose.q;
  }
  pose.q = pose.q.Normalized();
  return pose;
}

inline btVector3 ToBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btTransform ToBt(const Pose& pose) {
  return btTransform(btQuaternion(pose.q.x, pose.q.y, pose.q.z, pose.q.w), ToBt(pose.p));
}
inline Pose FromBt(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return {FromBt(t.getOrigin()), Quat{q.x(), q.y(), q.z(), q.w()}.Normalized()};
}
inline btTransform Translation(const Vec3& v) {
  return btTransform(btQuaternion::getIdentity(), ToBt(v));
}

inline bool Finite(float f) {
  return std::isfinite(f);
}
inline bool Finite(const Vec3& v) {
  return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

inline std::string Text(const Vec3& v) {
  return "(" + FormatFloat(v.x) + ", " + FormatFloat(v.y) + ", " + FormatFloat(v.z) + ")";
}

template <class T>
void Erase(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

inline bool Overlap(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin,
                    const btVector3& bMax) {
  return aMin.x() <= bMax.x() && aMax.x() >= bMin.x() && aMin.y() <= bMax.y() &&
         aMax.y() >= bMin.y() && aMin.z() <= bMax.z() && aMax.z() >= bMin.z();
}

}  // namespace lh::physics_detail
