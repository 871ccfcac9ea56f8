#include "engine/world_services.h"

namespace lh {

void InstallNavigation(Runtime& /*runtime*/) {}

}  // namespace lh
