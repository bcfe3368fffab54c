#pragma once
// The shared, seedable random generator.

#include <cstdint>

namespace dm {

class Random {
public:
    explicit Random(uint32_t seed = 1) { Seed(seed); }
    void Seed(uint32_t seed);
    // A real number between a and b; both ends can come up.
    float Range(float a, float b);
    // A whole number from a up to b - 1; a when a equals b (and from b + 1 up to a when b < a).
    int Range(int a, int b);
    // A real number in [0, 1].
    float Value() { return static_cast<float>(NextU32()) / 4294967295.0f; }
    uint32_t NextU32();

private:
    uint64_t state_[2]{};
};

}  // namespace dm
