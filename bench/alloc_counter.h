#pragma once
// Counts heap allocations made by the benchmark process (global operator new is replaced).

#include <cstdint>

namespace lh::bench {
std::uint64_t Allocations();
}  // namespace lh::bench
