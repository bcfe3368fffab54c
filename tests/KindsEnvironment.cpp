// Every test sees the kinds registered, as the game does at start-up, and SDL's dummy video and
// audio drivers (the game processes that tests start inherit them), whatever the shell has set.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/GameKinds.h"

namespace {
class KindsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dm::RegisterGameKinds();
    }
};
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new KindsEnvironment);
}  // namespace
