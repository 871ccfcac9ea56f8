#include "engine/world_services.h"

namespace lh {

void InstallAnimationAndAudio(Runtime& /*runtime*/) {}

}  // namespace lh
