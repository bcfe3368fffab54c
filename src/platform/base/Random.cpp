/*
 * Expands a seed into two state words and steps them to produce a repeatable sequence. Both Range
 * calls draw from that one sequence, so the number and order of calls decide every later result.
 */
#include "platform/base/Random.h"

namespace dm {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(uint32_t seed) {
    uint64_t x = seed;
    state_[0] = SplitMix(x);
    // SplitMix maps different counters to different words, so the two cannot both be zero, a state
    // that would yield zeros forever.
    state_[1] = SplitMix(x);
}

// xorshift128+: small, fast and the same on every platform.
uint32_t Random::NextU32() {
    uint64_t s1 = state_[0];
    const uint64_t s0 = state_[1];
    state_[0] = s0;
    s1 ^= s1 << 23;
    state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return static_cast<uint32_t>((state_[1] + s0) >> 32);
}

float Random::Range(float a, float b) {
    float t = Value();
    float r = a + (b - a) * t;
    // Rounding must never step outside the bounds.
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return r < lo ? lo : (r > hi ? hi : r);
}

int Random::Range(int a, int b) {
    if (a == b) return a;
    // Reversed ends keep a and leave out b: Range(5, 2) draws from 3 to 5.
    int64_t lo = a < b ? a : int64_t{b} + 1;
    int64_t hi = a < b ? int64_t{b} - 1 : a;
    uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
    // Rejection keeps every value equally likely.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t v;
    do {
        v = NextU32();
    } while (span < (uint64_t{1} << 32) && v >= limit);
    return static_cast<int>(lo + static_cast<int64_t>(v % span));
}

}  // namespace dm
