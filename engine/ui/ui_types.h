#pragma once
// The UI widgets as scene files name them.

#include "platform/registry.h"
#include "platform/ui.h"

namespace lh {

// A colour's fields ("r", "g", "b", "a"): widgets, meshes and lights share them.
void DescribeFields(StructFields<Color>& f);

// The rectangle, button, activation, label and image, by name with their fields.
void RegisterUiTypes(Registry& registry);

}  // namespace lh
