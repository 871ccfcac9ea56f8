#include "engine/world_services.h"

namespace lh {

void InstallPhysics(Runtime& /*runtime*/) {}

}  // namespace lh
