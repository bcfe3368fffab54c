#pragma once
// The wall clock as a service, so that tests can set the time.

#include <cstdint>
#include <optional>

namespace dm {

class WallClock {
public:
    // Current time in 100-nanosecond ticks since 0001-01-01 (the count the spawner reseeds from).
    int64_t NowTicks() const;
    void Set(int64_t ticks) { fixed_ = ticks; }
    void Advance(int64_t ticks) {
        if (fixed_) *fixed_ += ticks;
    }
    void UseSystemTime() { fixed_.reset(); }

private:
    std::optional<int64_t> fixed_;
};

}  // namespace dm
