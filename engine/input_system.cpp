#include "engine/world_services.h"

namespace lh {

void InstallInput(Runtime& /*runtime*/) {}

}  // namespace lh
