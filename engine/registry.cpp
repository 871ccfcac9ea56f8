#include "engine/world_services.h"

namespace lh {

void InstallRegistry(Runtime& /*runtime*/) {}

}  // namespace lh
