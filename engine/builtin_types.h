#pragma once
// The engine's own component types (colliders, bodies, agents, animation, audio, UI, camera,
// first-person controller), registered by name with their fields.

namespace lh {

class Registry;

void RegisterEngineTypes(Registry& registry);

}  // namespace lh
