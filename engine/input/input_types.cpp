// The camera and the first-person movement controller as a scene file writes them.

#include "engine/input/input_system.h"
#include "platform/input.h"
#include "platform/registry.h"

namespace lh {

// Scene files are matched by these strings, so changing one cuts off scenes that use it, while a
// C++ member can be renamed freely. The controller's running state, such as its pending look,
// pitch and jump request, is not listed; a scene gives its tuning and the camera object it
// pitches.
void RegisterInputTypes(Registry& registry) {
  registry.Add<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearPlane", &Camera::nearPlane)
      .Field("farPlane", &Camera::farPlane);
  registry.Add<RigidbodyFirstPersonController>("RigidbodyFirstPersonController")
      .Field("forwardSpeed", &RigidbodyFirstPersonController::forwardSpeed)
      .Field("backwardSpeed", &RigidbodyFirstPersonController::backwardSpeed)
      .Field("strafeSpeed", &RigidbodyFirstPersonController::strafeSpeed)
      .Field("jumpForce", &RigidbodyFirstPersonController::jumpForce)
      .Field("lookSensitivity", &RigidbodyFirstPersonController::lookSensitivity)
      .Field("invertLook", &RigidbodyFirstPersonController::invertLook)
      .Field("camera", &RigidbodyFirstPersonController::camera);
}

}  // namespace lh
