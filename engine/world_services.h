#pragma once
// Installs the world services (physics, navigation, animation, audio, input, the type registry)
// into a runtime. Each lives in its own files; this only calls them in order.

namespace lh {

class Runtime;

void InstallWorldServices(Runtime& runtime);

void InstallPhysics(Runtime& runtime);            // engine/physics_world.cpp
void InstallNavigation(Runtime& runtime);         // engine/navigation_system.cpp
void InstallAnimationAndAudio(Runtime& runtime);  // engine/animation_system.cpp, audio_system.cpp
void InstallInput(Runtime& runtime);              // engine/input_system.cpp
void InstallRegistry(Runtime& runtime);           // engine/registry.cpp

}  // namespace lh
