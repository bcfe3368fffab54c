/*
 * Steps a bare world once and expects one frame counted.
 */
#include <gtest/gtest.h>

#include "platform/World.h"

TEST(Smoke, WorldSteps) {
    dm::World w;
    w.StepFixed();
    EXPECT_EQ(w.time().frameCount, 1u);
}
