/*
 * Checks that a density set on Device is read back, that zero replaces 320 with DEFAULT_DPI, and
 * that -5 then leaves the default standing.
 */
#include "engine/platform/device.hpp"

#include <gtest/gtest.h>

namespace {

TEST(DeviceTest, DensityIsSetAndNonsenseRestoresTheBaseline) {
    EXPECT_EQ(engine::Device::getDPI(), engine::Device::DEFAULT_DPI);
    engine::Device::setDPI(320);
    EXPECT_EQ(engine::Device::getDPI(), 320);
    engine::Device::setDPI(0);
    EXPECT_EQ(engine::Device::getDPI(), engine::Device::DEFAULT_DPI);
    engine::Device::setDPI(-5);
    EXPECT_EQ(engine::Device::getDPI(), engine::Device::DEFAULT_DPI);
}

}  // namespace
