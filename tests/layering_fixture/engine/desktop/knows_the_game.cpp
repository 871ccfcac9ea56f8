// An engine file that reaches into the game: the layering check must name it.
#include "engine/desktop/renderer.h"
#include "level/game_types.h"
