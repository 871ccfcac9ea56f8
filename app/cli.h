#pragma once
// The command line of `lockhouse`, kept apart from main() so tests can drive it.

#include <cstdio>
#include <string>
#include <vector>

namespace lh::app {

int Main(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace lh::app
