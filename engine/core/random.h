#pragma once
// Seeded randomness: the same seed gives the same run.

#include <cstdint>
#include <random>

#include "platform/services.h"

namespace lh {

class SeededRandom final : public Random {
 public:
  explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
  int Range(int min, int max) override;
  float Range(float min, float max) override;
  void Reseed(std::uint64_t seed) { engine_.seed(seed); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace lh
