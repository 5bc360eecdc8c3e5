/*
 * Checks base64Decode against short known pairs and against malformed input, for which it returns
 * an empty optional.
 */
#include "engine/base/base64.hpp"

#include <gtest/gtest.h>

#include <string>

using engine::base64Decode;

namespace {
std::string text(const std::optional<std::vector<uint8_t>>& bytes) {
    // Failure becomes a marker text, so it cannot pass for a successful decode of zero bytes.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}
}  // namespace

TEST(Base64Test, DecodesWithOrWithoutPaddingAndSkipsLineBreaks) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"Zm9v\nYmFy\r\n", "foobar"},
        {" Zm 9v ", "foo"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(text(base64Decode(in)), out) << in;
}

TEST(Base64Test, RefusesForeignCharactersAndBrokenGroups) {
    // A lone last character, as in "Z" or "Zm9vY", carries only six bits, too few for a byte.
    for (const char* bad : {"Zm9v!", "Z", "Zm9vY", "Zg=a", "Zg===", "Zm-v"}) EXPECT_FALSE(base64Decode(bad)) << bad;
}
