// The pseudo-random stream of sasgen's benchmark data, for sasgen and for benchmarks that want
// values of the same kinds.
#pragma once

#include <cstdint>

namespace sasgen {

// splitmix64: the same stream on every machine, so benchmark files are identical everywhere.
class Random {
  public:
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  private:
    std::uint64_t state_ = 0x5EEDull;
};

}  // namespace sasgen
