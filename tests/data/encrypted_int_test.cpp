/*
 * Checks that an EncryptedInt holds its number XORed with the configured mask repeated in both
 * 16-bit halves, and that the data key in GameConfig can be replaced and reset.
 */
#include "data/encrypted_int.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "data/game_config.hpp"

TEST(EncryptedInt, MasksBothHalves) {
    const uint32_t mask = GameConfig::getIntMask();
    // Zero XORed with the pattern leaves the pattern itself.
    EXPECT_EQ(static_cast<uint32_t>(EncryptedInt(0).getMaskedValue()), mask << 16 | mask);
    for (int v : {0, 1, -1, 7000, 65535, 65536, INT_MAX, INT_MIN}) {
        EncryptedInt e(v);
        EXPECT_EQ(e.getValue(), v);
        uint32_t bits = static_cast<uint32_t>(v) ^ (mask << 16 | mask);
        EXPECT_EQ(static_cast<uint32_t>(e.getMaskedValue()), bits) << v;
        EXPECT_EQ(EncryptedInt::fromMasked(e.getMaskedValue()).getValue(), v);
    }
}

TEST(GameConfig, DataKeyIsASettingThatCanBeReplaced) {
    std::string builtIn = GameConfig::getDataKey();
    EXPECT_EQ(builtIn.size(), GameConfig::DATA_KEY_LENGTH);
    EXPECT_FALSE(GameConfig::setDataKey(""));
    EXPECT_EQ(GameConfig::getDataKey(), builtIn);
    EXPECT_TRUE(GameConfig::setDataKey("another key 1234"));
    EXPECT_EQ(GameConfig::getDataKey(), "another key 1234");
    // The key is shared by the whole process, so the built-in one goes back before other tests
    // encode anything.
    GameConfig::resetDataKey();
    EXPECT_EQ(GameConfig::getDataKey(), builtIn);
    EXPECT_FALSE(GameConfig::getSettingsKey().empty());
}
