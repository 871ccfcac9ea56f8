#pragma once
// The runtime's registry of component types and handlers by name (the type is platform/registry.h).

namespace lh {

class Registry;
class Runtime;

// An empty registry, owned by the runtime and named in its services; every service then adds
// its component types to it.
Registry& InstallRegistry(Runtime& runtime);

}  // namespace lh
