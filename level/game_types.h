#pragma once
// Declares every game component type to the registry: the names scene files use for them, their
// fields, and the public handlers buttons and animation events may call.

namespace lh {

class Registry;

void RegisterGameTypes(Registry& registry);

}  // namespace lh
