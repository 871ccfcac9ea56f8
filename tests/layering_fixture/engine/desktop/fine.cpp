// An engine file that includes only the engine, the platform and the library: nothing to name.
#include <vector>

#include "engine/ui/ui_system.h"
#include "platform/ui.h"
