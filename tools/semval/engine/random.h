// Random numbers for semval's scenarios: a small generator whose numbers are the same on every
// target and standard library, so that a seed reproduces a run anywhere.
#pragma once

#include <cstdint>
#include <string>

namespace zol::semval {

class Random {
public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // 0 to bound - 1; bound must be above 0.
  uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }
  bool chance(uint32_t percent) { return below(100) < percent; }

private:
  uint64_t state_;
};

// Mixes a seed with a name, so that every check and module gets its own stream of numbers.
uint64_t mixSeed(uint64_t seed, const std::string& name);

}  // namespace zol::semval
