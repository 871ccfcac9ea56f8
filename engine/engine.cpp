/*
 * Builds the engine inside a runtime: the store and the type registry first, then the systems,
 * which are installed in the order given below. Between audio and input it joins two of them,
 * lending the audio system a ray into the physics world. Type registration is kept apart from
 * installation, so a registry can be filled without any system running.
 */
#include "engine/engine.h"

#include "engine/ads/ad_networks.h"
#include "engine/animation/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/registry_install.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/navigation/navigation_system.h"
#include "engine/physics/physics_world.h"
#include "engine/store/sqlite_store.h"
#include "engine/ui/ui_types.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace lh {
namespace {

// What the window's renderer draws (engine/desktop/renderer.h); headless, plain data.
void RegisterRenderTypes(Registry& registry) {
  // The strings name the type and its fields, and the member pointers say where each value goes,
  // so the two must be kept in step when a field is added.
  registry.Add<MeshRenderer>("MeshRenderer")
      .Field("mesh", &MeshRenderer::mesh)
      .Field("size", &MeshRenderer::size)
      .Field("center", &MeshRenderer::center)
      .Field("rotation", &MeshRenderer::rotation)
      .Field("color", &MeshRenderer::color)
      .Field("roughness", &MeshRenderer::roughness)
      .Field("texture", &MeshRenderer::texture)
      .Field("emissive", &MeshRenderer::emissive)
      .Field("limb", &MeshRenderer::limb);
  registry.Add<Light>("Light")
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("flicker", &Light::flicker);
  registry.Add<RenderRoom>("RenderRoom").Field("size", &RenderRoom::size);
  registry.Add<RenderDoorway>("RenderDoorway")
      .Field("size", &RenderDoorway::size)
      .Field("doors", &RenderDoorway::doors);
}

}  // namespace

void RegisterEngineTypes(Registry& registry) {
  RegisterPhysicsTypes(registry);
  RegisterNavigationTypes(registry);
  RegisterAnimationTypes(registry);
  RegisterAudioTypes(registry);
  RegisterUiTypes(registry);
  RegisterRenderTypes(registry);
  RegisterInputTypes(registry);
}

// Order matters for the frame: physics steps before navigation moves agents, animation poses
// objects after both, audio last.
void InstallEngineServices(Runtime& runtime) {
  InstallStore(runtime);
  // InstallRegistry hands back the registry that RegisterEngineTypes then fills.
  RegisterEngineTypes(InstallRegistry(runtime));
  InstallPhysics(runtime);
  InstallNavigation(runtime);
  InstallAnimation(runtime);
  InstallAudio(runtime);
  // Listening for walls sees the world as the last step left it, and so never shifts the game.
  auto* world = dynamic_cast<PhysicsWorld*>(runtime.Engine().physics);
  // Both systems must be installed by now, since this looks them up in the services. If either is
  // absent or of another class, no wall ray is set. The callback keeps a bare pointer to the
  // world, which must therefore live as long as audio may call it.
  if (AudioSystem* audio = AudioSystem::Of(runtime.Engine()); audio && world)
    audio->SetWallRay([world](const Vec3& origin, const Vec3& direction, float maxDistance,
                              std::uint32_t layerMask, RaycastHit& hit) {
      return world->RaycastAsStepped(origin, direction, maxDistance, layerMask, hit);
    });
  InstallInput(runtime);
  InstallAdNetworks(runtime);
}

}  // namespace lh
