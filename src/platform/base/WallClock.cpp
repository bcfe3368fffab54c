#include "platform/base/WallClock.h"

#include <chrono>

namespace dm {

int64_t WallClock::NowTicks() const {
    if (fixed_) return *fixed_;
    // Ticks from 0001-01-01 to the Unix epoch.
    constexpr int64_t kEpochTicks = 621355968000000000;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return kEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

}  // namespace dm
