/*
 * Feeds small JSON sprite descriptions to an ArtBook and checks the frame names, single pixels of
 * the rendered images and the messages for bad input. A book has to be loaded before it can name
 * or render anything, and load() answers false with a message when it refuses a description.
 * Rendering reports trouble only through the error string, so the tests look at that string as
 * well as at the image.
 */
#include "art_book.hpp"

#include <gtest/gtest.h>

using namespace contentgen;

namespace {

ArtBook book(const std::string& json) {
    ArtBook art;
    std::string error;
    // A refused description fails the test with its message, but the book is still returned, as an
    // ASSERT can't be used in a function with a result.
    EXPECT_TRUE(art.load(json, error)) << error;
    return art;
}

}  // namespace

TEST(ArtBookTest, AnimatedSpritesNameTheirFramesByNumber) {
    // Numbers start at 0, and a sprite without "frames" gets its plain name with no number.
    ArtBook art = book(R"({"sprites": {"coin": {"size": [8, 8], "frames": 3, "layers": []},
                                       "gem": {"size": [8, 8], "layers": []}}})");
    EXPECT_EQ(art.frameNames("coin"), (std::vector<std::string>{"coin0.png", "coin1.png", "coin2.png"}));
    EXPECT_EQ(art.frameNames("gem"), (std::vector<std::string>{"gem.png"}));
}

TEST(ArtBookTest, ExpressionsVaryOverFramesAndVarsComeFromTheUsingSprite) {
    // A square whose x position is a per-frame key, drawn through "use" with the colour from the user's vars.
    ArtBook art = book(R"({
        "palette": {"hot": "#ff0000"},
        "sprites": {
            "piece": {"size": [16, 4], "layers": [{"rect": [{"keys": [0, 12]}, 0, 4, 4], "fill": {"var": "c"}}]},
            "user": {"size": [16, 4], "frames": 2, "vars": {"c": "hot"}, "layers": [{"use": "piece"}]}
        }})");
    // The keys 0 and 12 fall on the user's two frames: the square covers x 0 to 3 in the first and
    // 12 to 15 in the second, so pixels 1 and 14 swap between filled and clear.
    std::string error;
    Image f0 = art.render("user", 0, error);
    Image f1 = art.render("user", 1, error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(f0.at(1, 1)[0], 255);
    EXPECT_EQ(f0.at(1, 1)[3], 255);
    EXPECT_EQ(f0.at(14, 1)[3], 0);
    EXPECT_EQ(f1.at(1, 1)[3], 0);
    EXPECT_EQ(f1.at(14, 1)[3], 255);
}

TEST(ArtBookTest, MirrorDrawsTheLayerAgainReflected) {
    ArtBook art =
        book(R"({"sprites": {"eyes": {"size": [20, 4], "layers": [{"rect": [1, 0, 3, 4], "mirror": true}]}}})");
    std::string error;
    Image img = art.render("eyes", 0, error);
    // The rectangle covers x 1 to 3. Reflected in a width of 20 it covers 16 to 18, so pixel 2 has
    // its twin at 17 and the middle stays clear.
    EXPECT_EQ(img.at(2, 1)[3], 255);
    EXPECT_EQ(img.at(17, 1)[3], 255);
    EXPECT_EQ(img.at(10, 1)[3], 0);
}

TEST(ArtBookTest, BadDescriptionsAreRefusedWithAMessage) {
    struct Case {
        const char* json;
        const char* expect;
    } cases[] = {
        {"{", "art description"},
        {R"({"sprites": {"a": {"layers": []}}})", "sprite a"},
        {R"({"sprites": {"a": {"size": [0, 10], "layers": []}}})", "size out of range"},
        {R"({"palette": {"x": "red"}, "sprites": {}})", "palette colour"},
        {R"({"palette": {}})", "\"sprites\" is missing"},
    };
    for (const Case& c : cases) {
        ArtBook art;
        std::string error;
        EXPECT_FALSE(art.load(c.json, error)) << c.json;
        // Only a part of the message is compared, so its wording may change around that part.
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
}

TEST(ArtBookTest, LayerErrorsAreReportedAndSelfUseDoesNotLoop) {
    ArtBook art = book(R"({"sprites": {
        "a": {"size": [4, 4], "layers": [{"circle": [1, 1]}, {"rect": [0, 0, 4, 4], "fill": "nosuchcolour"}]},
        "loop": {"size": [4, 4], "layers": [{"use": "loop"}]}}})");
    std::string error;
    art.render("a", 0, error);
    EXPECT_NE(error.find("sprite a"), std::string::npos);
    // Cleared first, so that the message of sprite "a" can't pass for that of "loop".
    error.clear();
    art.render("loop", 0, error);
    EXPECT_NE(error.find("nests too deep"), std::string::npos);
}
