#pragma once
// The engine whole: every service of engine/ put into a runtime, in the order the frame runs
// them. Each service lives in its own folder and installs itself; this only calls them in order.
//
//   Runtime runtime(config, InstallEngineServices);

namespace lh {

class Registry;
class Runtime;

// The store, the registry with every engine component type, then the systems of the frame:
// physics, navigation, animation, audio, input and the ad networks.
void InstallEngineServices(Runtime& runtime);

// Every engine component type a scene file may name, with its fields.
void RegisterEngineTypes(Registry& registry);

}  // namespace lh
