#include "engine/world_services.h"

#include "engine/ad_networks.h"

namespace lh {

// Order matters for the frame: physics steps before navigation moves agents, animation poses
// objects after both, audio last.
void InstallWorldServices(Runtime& runtime) {
  InstallRegistry(runtime);
  InstallPhysics(runtime);
  InstallNavigation(runtime);
  InstallAnimationAndAudio(runtime);
  InstallInput(runtime);
  InstallAdNetworks(runtime);
}

}  // namespace lh
