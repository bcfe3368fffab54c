// Every test sees the kinds registered, as the game does at start-up.

#include <gtest/gtest.h>

#include "app/GameKinds.h"

namespace {
class KindsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { dm::RegisterGameKinds(); }
};
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new KindsEnvironment);
}  // namespace
