#pragma once
// `lockhouse house-map FILE`: a top-down picture of the gameplay scene's two floors, drawn from
// the scene and its navigation mesh (see docs/house.md for how to read it).

#include <cstdio>
#include <string>
#include <vector>

namespace lh::app {

int HouseMapMain(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace lh::app
