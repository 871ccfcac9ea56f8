#pragma once
// `lockhouse bake-navmesh`: bakes the navigation mesh of every scene of the content folder that
// has one into content/navmesh/, or (with --check) says which baked meshes are out of date.

#include <cstdio>
#include <string>
#include <vector>

namespace lh::app {

// `args` are the command's own arguments. Returns the process's exit status.
int BakeNavMeshMain(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace lh::app
