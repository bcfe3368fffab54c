/*
 * Checks that GetMask joins the bits of known layer names and logs one error for an unknown name
 * while keeping the others; slot 20 is cleared afterwards because names are shared.
 */
#include "platform/physics/Layers.h"

#include <gtest/gtest.h>

#include "platform/base/Log.h"

namespace dm {
namespace {

TEST(Layers, AMaskOfAnUnknownNameIsReportedNotQuietlyEmpty) {
    Layers::SetName(20, "Lava");
    MemoryLogSink log;
    EXPECT_EQ(Layers::GetMask({"Default", "Lava"}), (LayerMaskBits{1} | LayerMaskBits{1} << 20));
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(Layers::GetMask({"Lava", "Lavva"}), LayerMaskBits{1} << 20);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, LogLevel::Error);
    EXPECT_EQ(log.entries[0].message, "no layer is named \"Lavva\"; the mask leaves it out");
    Layers::SetName(20, "");
}

}  // namespace
}  // namespace dm
