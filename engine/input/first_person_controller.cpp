// The rigid-body first-person controller: it walks the capsule body of its object.
//
// Each frame: look input turns the body's object about the world's up axis and pitches the
// camera (clamped short of straight up and down); a ray from the capsule's center down to just
// below its bottom says whether the body stands on something; move input becomes the body's
// horizontal velocity (forward, backward and strafe speeds along the object's flattened axes),
// its vertical velocity is left to gravity; a jump asked for while grounded starts from zero
// vertical speed with an upward impulse of `jumpForce` (so its height depends on the body's
// mass). A kinematic body (the caught player) is turned but not walked. The camera is kept a
// hand's breadth below the capsule's top, so that a crouching view never sticks out of the body
// into what it crawls under.

#include <algorithm>
#include <cmath>

#include "engine/core/input_tap.h"
#include "platform/input.h"
#include "platform/physics.h"

namespace lh {
namespace {

constexpr float kGroundSkin = 0.1f;  // how far below the capsule the ground still counts
constexpr float kMaxPitch = 89.0f;
constexpr float kHeadroom = 0.15f;  // from the camera up to the capsule's top

Vec3 Flat(const Vec3& v) {
  return Vec3{v.x, 0, v.z}.Normalized();
}

}  // namespace

void RigidbodyFirstPersonController::SetMoveInput(const Vec2& move) {
  // Setting the walk it already has changes nothing, and is not worth a recording's bytes.
  if (!(move.x == move_.x && move.y == move_.y && std::signbit(move.x) == std::signbit(move_.x) &&
        std::signbit(move.y) == std::signbit(move_.y)))
    TellTap(Engine(), {PlayerInput::Kind::kMove, &Object(), move});
  move_ = move;
}

void RigidbodyFirstPersonController::AddLookInput(const Vec2& look) {
  TellTap(Engine(), {PlayerInput::Kind::kLook, &Object(), look});
  look_ = look_ + look;
}

void RigidbodyFirstPersonController::Jump() {
  TellTap(Engine(), {PlayerInput::Kind::kJump, &Object()});
  jumpRequested_ = true;
}

void RigidbodyFirstPersonController::Update() {
  SceneObject& self = Object();
  if (look_.x != 0)
    self.SetRotation(Quat::AngleAxis(look_.x * lookSensitivity, Vec3::Up()) * self.Rotation());
  if (look_.y != 0) {
    const float up = invertLook ? -look_.y : look_.y;
    pitch_ = std::clamp(pitch_ - up * lookSensitivity, -kMaxPitch, kMaxPitch);
    if (SceneObject* cam = camera.get())
      cam->SetLocalRotation(Quat::AngleAxis(pitch_, Vec3::Right()));
  }
  look_ = {};
  const bool jump = jumpRequested_;
  jumpRequested_ = false;

  const auto* capsule = GetComponent<CapsuleCollider>();
  if (SceneObject* cam = camera.get(); cam && capsule) {
    Vec3 at = cam->LocalPosition();
    if (!eyeHeight_) eyeHeight_ = at.y;
    at.y = std::min(*eyeHeight_, capsule->center.y + capsule->Height() / 2 - kHeadroom);
    if (at.y != cam->LocalPosition().y) cam->SetLocalPosition(at);
  }

  grounded_ = false;
  Physics* physics = Engine().physics;
  if (physics && capsule) {
    const Vec3 center = self.TransformPoint(capsule->center);
    const float reach = std::max(capsule->Height() * 0.5f, capsule->radius) + kGroundSkin;
    RaycastHit hit;
    grounded_ = physics->Raycast(center, -Vec3::Up(), reach, kAllLayers, hit);
  }

  Rigidbody* body = GetComponent<Rigidbody>();
  if (!body || body->IsKinematic()) return;
  const float strafe = std::clamp(move_.x, -1.0f, 1.0f);
  const float ahead = std::clamp(move_.y, -1.0f, 1.0f);
  const Vec3 walk = Flat(self.Forward()) * (ahead * (ahead >= 0 ? forwardSpeed : backwardSpeed)) +
                    Flat(self.Right()) * (strafe * strafeSpeed);
  if (jump && grounded_) {
    body->SetVelocity({walk.x, 0, walk.z});
    body->AddImpulse({0, jumpForce, 0});
    grounded_ = false;
    return;
  }
  if (walk == Vec3{} && body->IsSleeping()) return;  // standing still: let it sleep
  body->SetVelocity({walk.x, body->Velocity().y, walk.z});
}

void RigidbodyFirstPersonController::OnDisable() {
  move_ = {};
  look_ = {};
  jumpRequested_ = false;
  if (Rigidbody* body = GetComponent<Rigidbody>(); body && !body->IsKinematic())
    body->SetVelocity({0, body->Velocity().y, 0});
}

}  // namespace lh
