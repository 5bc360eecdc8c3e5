/*
 * Checks that overrideKey joins two or three parts with underscores, in order, and keeps their
 * letter case, as in linearDamping.
 */
#include "game/factory/override_key.hpp"

#include <gtest/gtest.h>

namespace {

TEST(OverrideKey, JoinsKindNestedRecordsAndField) {
    EXPECT_EQ(overrideKey({"render", "image"}), "render_image");
    EXPECT_EQ(overrideKey({"button", "class"}), "button_class");
    EXPECT_EQ(overrideKey({"physics", "body", "type"}), "physics_body_type");
    EXPECT_EQ(overrideKey({"physics", "body", "linearDamping"}), "physics_body_linearDamping");
}

}  // namespace
