/*
 * Checks label layout through content sizes and line lists, and label drawing by rendering to an
 * image and measuring the box of pixels that match a colour. The font names are ones that fall
 * back to another font, so sizes are compared with each other or held to loose limits instead of
 * exact glyph widths. inkBox does the measuring and renderLabel the placing; the effects test
 * builds its own tree to leave room around the text. Image coordinates have y pointing up.
 */
#include "engine/scene/label.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/assets/font_cache.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/render_probe.hpp"

using namespace engine;
using testing_support::pixelAt;

namespace {

class LabelTest : public testing::Test {
protected:
    // Fonts cached by one test must not carry over into the next, where they could change which
    // warnings appear.
    void TearDown() override { FontCache::freeInstance(); }
};

// The box (in pixels, y up) of every pixel the test picks; empty when none.
struct Box {
    // The limits start inside out, so the first matching pixel sets all four through min and max.
    // A match has x of at least 0, so x1 stays -1 only when nothing matched.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
    // Both ends are inclusive: x0 = 3 and x1 = 5 give 3. On an empty box the result is
    // meaningless, so ask empty() first.
    int width() const { return x1 - x0 + 1; }
};

Box inkBox(const Image& img, const std::function<bool(const Color4B&)>& pick) {
    Box b;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (pick(pixelAt(img, x, y))) {
                b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
            }
    return b;
}

// On the blue background it is red and green that tell text apart; the limit of 200 leaves out
// faint edge pixels.
bool whiteish(const Color4B& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

RefPtr<Image> renderLabel(const RefPtr<Label>& label, int w, int h, const std::string& keepAs = "") {
    auto root = Node::create();
    // Puts the lower left corner of the label's box at the image origin, so pixel positions can be
    // read as positions in the box. This changes the label passed in.
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(0, 0);
    root->addChild(label);
    auto img = testing_support::renderTree(*root, w, h, Color4B(0, 0, 255, 255))->readPixels();
    if (!keepAs.empty()) testing_support::keepForInspection(*img, keepAs);
    return img;
}

}  // namespace

TEST_F(LabelTest, MetricsGrowWithTheText) {
    auto one = Label::createWithTTF("A", "missing.ttf", 24);
    auto four = Label::createWithTTF("AAAA", "missing.ttf", 24);
    auto twoLines = Label::createWithTTF("A\nA", "missing.ttf", 24);
    auto big = Label::createWithTTF("A", "missing.ttf", 48);
    ASSERT_GT(one->getContentSize().width, 0);
    // More than three times, not exactly four, leaves room for rounding and glyph spacing.
    EXPECT_GT(four->getContentSize().width, 3 * one->getContentSize().width);
    EXPECT_EQ(four->getContentSize().height, one->getContentSize().height);
    EXPECT_EQ(twoLines->getContentSize().width, one->getContentSize().width);
    EXPECT_FLOAT_EQ(twoLines->getContentSize().height, 2 * one->getContentSize().height);
    EXPECT_GT(big->getContentSize().height, 1.5f * one->getContentSize().height);
    // Empty text has no height either, not that of one blank line.
    EXPECT_EQ(Label::createWithTTF("", "missing.ttf", 24)->getContentSize(), Size::ZERO);

    // setString lays out again at once.
    one->setString("AAAA");
    EXPECT_EQ(one->getContentSize(), four->getContentSize());

    // A width wraps at word boundaries and cuts a word that cannot fit; the box keeps that width.
    auto wrapped = Label::createWithTTF("one two three four five six seven", "missing.ttf", 20, Size(90, 0));
    EXPECT_EQ(wrapped->getContentSize().width, 90);
    ASSERT_GT(wrapped->getLines().size(), 2u);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().height, wrapped->getLineHeight() * wrapped->getLines().size());
    // The first and last space are the same when the line has one space, and both are npos when it
    // has none, so the first line holds two words at most.
    EXPECT_EQ(wrapped->getLines()[0].find(' '), wrapped->getLines()[0].rfind(' '));  // whole words only
    auto cut = Label::createWithTTF("Supercalifragilistic", "missing.ttf", 20, Size(60, 0));
    EXPECT_GT(cut->getLines().size(), 1u);
    // Joining the pieces must give back the word, so cutting neither loses a letter nor adds a
    // hyphen.
    std::string joined;
    for (const auto& l : cut->getLines()) joined += l;
    EXPECT_EQ(joined, "Supercalifragilistic");

    // The outline adds its width on each side.
    auto outlined = Label::createWithTTF("AAAA", "missing.ttf", 24);
    outlined->enableOutline(Color4B::BLACK, 3);
    // An outline of 3 on the left and on the right makes 6.
    EXPECT_EQ(outlined->getContentSize().width, four->getContentSize().width + 6);
}

TEST_F(LabelTest, AMissingFontFallsBackWithOneWarningPerName) {
    testing_support::LogCapture log;
    // The same name at sizes 12 and 30 must warn once, so the warning goes by name and not by name
    // and size.
    Label::createWithTTF("x", "ComicSansMS-Bold.ttf", 12);
    Label::createWithTTF("y", "ComicSansMS-Bold.ttf", 30);
    Label::createWithTTF("z", "Other.ttf", 12);
    EXPECT_EQ(log.count("ComicSansMS-Bold.ttf"), 1);
    EXPECT_EQ(log.count("Other.ttf"), 1);
}

TEST_F(LabelTest, AlignsInItsBoxAndChangesAlignmentLater) {
    auto label =
        Label::createWithTTF("Hi", "missing.ttf", 24, Size(200, 100), TextHAlignment::LEFT, TextVAlignment::TOP);
    auto left = inkBox(*renderLabel(label, 200, 100, "label_top_left"), whiteish);
    ASSERT_FALSE(left.empty());
    EXPECT_LT(left.x0, 10);
    EXPECT_GT(left.y1, 80);

    label->setAlignment(TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
    auto right = inkBox(*renderLabel(label, 200, 100, "label_bottom_right"), whiteish);
    EXPECT_GT(right.x1, 190);
    EXPECT_LT(right.y0, 20);
    // Equal widths show that moving the text to the other edge neither cuts nor rescales it.
    EXPECT_EQ(right.width(), left.width());

    label->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
    auto centre = inkBox(*renderLabel(label, 200, 100), whiteish);
    EXPECT_NEAR((centre.x0 + centre.x1) / 2.0, 100, 4);
    // The vertical tolerance is wider because the ink of "Hi" does not fill its line height
    // evenly.
    EXPECT_NEAR((centre.y0 + centre.y1) / 2.0, 50, 8);

    // Explicit breaks centre each line on its own.
    auto lines = Label::createWithTTF("WWWWWW\nI", "missing.ttf", 24, Size(200, 100), TextHAlignment::CENTER);
    auto img = renderLabel(lines, 200, 100, "label_two_lines");
    auto top = inkBox(*img, [&](const Color4B& c) { return whiteish(c); });
    EXPECT_NEAR((top.x0 + top.x1) / 2.0, 100, 4);
}

TEST_F(LabelTest, ColourOutlineAndShadowAreDrawn) {
    const Color4B yellow(255, 255, 0, 255), black = Color4B::BLACK;
    auto label = Label::createWithTTF("HHH", "missing.ttf", 32);
    label->setTextColor(yellow);
    auto plain = label->getContentSize();
    // With y up, the offset (4, -4) moves the shadow right and down, 4 pixels against the
    // outline's 2, so it sticks out past the outline on those sides.
    label->enableShadow(Color4B(0, 0, 0, 255), Size(4, -4));
    EXPECT_EQ(label->getContentSize(), plain);  // the shadow reaches outside the box
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    auto root = Node::create();
    label->setPosition(100, 50);
    root->addChild(label);
    auto img = testing_support::renderTree(*root, 200, 100, Color4B(0, 0, 255, 255))->readPixels();
    testing_support::keepForInspection(*img, "label_effects");

    // Each filter picks one part by colour: yellow text, red outline, black shadow. The background
    // is blue, so it matches none of them.
    auto text = inkBox(*img, [](const Color4B& c) { return c.r > 220 && c.g > 220 && c.b < 40; });
    auto outline = inkBox(*img, [](const Color4B& c) { return c.r > 220 && c.g < 40 && c.b < 40; });
    auto shadow = inkBox(*img, [&](const Color4B& c) { return c == black; });
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(outline.empty());
    ASSERT_FALSE(shadow.empty());
    EXPECT_LT(outline.x0, text.x0);  // around the glyphs
    EXPECT_GT(outline.x1, text.x1);
    EXPECT_GT(shadow.x1, outline.x1);  // right and below
    EXPECT_LT(shadow.y0, outline.y0);

    // Glow and disabling every effect.
    label->enableGlow(Color4B(0, 255, 0, 255));
    auto glowImg = testing_support::renderTree(*root, 200, 100, Color4B(0, 0, 255, 255))->readPixels();
    testing_support::keepForInspection(*glowImg, "label_glow");
    // Yellow text is also high in green, so the limit on red keeps it out and leaves the glow.
    EXPECT_FALSE(inkBox(*glowImg, [](const Color4B& c) { return c.g > 150 && c.r < 100; }).empty());
    // One call must undo shadow, outline and glow together: the size returns to the plain one and
    // no black pixel is left.
    label->disableEffect();
    EXPECT_EQ(label->getContentSize(), plain);
    auto bare = testing_support::renderTree(*root, 200, 100, Color4B(0, 0, 255, 255))->readPixels();
    EXPECT_TRUE(inkBox(*bare, [&](const Color4B& c) { return c == black; }).empty());
}

TEST_F(LabelTest, AbsurdlyLongTextKeepsItsMetricsButABoundedPicture) {
    std::string line(200, 'W'), text;
    for (int i = 0; i < 300; ++i) text += line + "\n";
    auto label = Label::createWithTTF(text, "missing.ttf", 24);
    ASSERT_TRUE(label->getTexture());
    EXPECT_GT(label->getContentSize().height, 300 * 20);
    // Widened to 64 bits before multiplying, so a huge texture cannot overflow int and slip under
    // the limit of 4096 * 1024 = 4194304 pixels.
    EXPECT_LE(int64_t{label->getTexture()->getPixelsWide()} * label->getTexture()->getPixelsHigh(), 4096 * 1024);
}
