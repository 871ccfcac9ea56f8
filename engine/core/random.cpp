#include "engine/core/random.h"

namespace lh {

int SeededRandom::Range(int min, int max) {
  if (max <= min) return min;
  // Rejection sampling keeps every value equally likely (and the same on every platform).
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  do r = engine_();
  while (r >= limit);
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float SeededRandom::Range(float min, float max) {
  if (max <= min) return min;
  const double unit = static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
  return static_cast<float>(min + (max - min) * unit);
}

}  // namespace lh
