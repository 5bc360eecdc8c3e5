/*
 * Checks three independent helpers: lightening and darkening colours, fitting a container around
 * its children, and making a plain coloured rectangle.
 */
#include "lirana/ui_utils.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Color3B;
using engine::Color4B;
using Lirana::UIUtils;

TEST(UIUtilsTest, ColoursMoveByTheirOwnFractionWithinAByte) {
    // Each channel changes by its own value times the fraction, cut to a whole number, and stays
    // within 0 to 255. For 200 and 0.3 the step is 60: lighter is 260, held at 255, and darker is
    // 140. For 255 the step is 76, giving 179.
    const struct {
        Color3B in;
        float fraction;
        Color3B lighter, darker;
    } cases[] = {
        {{100, 50, 0}, 0.5f, {150, 75, 0}, {50, 25, 0}},
        {{200, 255, 9}, 0.3f, {255, 255, 11}, {140, 179, 7}},  // 9 × 0.3 truncates to 2
        {{10, 20, 30}, 2.0f, {30, 60, 90}, {0, 0, 0}},
        {{10, 20, 30}, 0.0f, {10, 20, 30}, {10, 20, 30}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UIUtils::lightenColor(c.in, c.fraction), c.lighter) << c.fraction;
        EXPECT_EQ(UIUtils::darkenColor(c.in, c.fraction), c.darker) << c.fraction;
    }
    EXPECT_EQ(UIUtils::lightenColor(Color4B(100, 50, 0, 77), 0.5f), Color4B(150, 75, 0, 77)) << "alpha kept";
}

TEST(UIUtilsTest, AContentNodeHoldsItsChildrenAndItsOriginWithAMargin) {
    // The size spans the children's boxes and the origin, plus the margin on both sides. In the
    // second row x runs from -20 to 10, so the width is 30 + 8, and the child moves right by 24 to
    // x 4. Without children only the margins remain, 8 by 6.
    const struct {
        const char* name;
        std::vector<engine::Rect> boxes;  // children's boxes (anchor at the lower-left)
        engine::Size size;
        engine::Vec2 firstMovedTo;
    } cases[] = {
        {"all right of the origin", {{10, 20, 30, 40}, {50, 0, 10, 10}}, {60 + 8, 60 + 6}, {14, 23}},
        {"reaching below and left", {{-20, -10, 30, 40}}, {30 + 8, 40 + 6}, {4, 3}},
        {"no children", {}, {8, 6}, {}},
    };
    for (const auto& c : cases) {
        auto node = engine::Node::create();
        for (const engine::Rect& box : c.boxes) {
            auto child = engine::Node::create();
            child->setContentSize(box.size);
            child->setPosition(box.origin);
            node->addChild(child);
        }
        UIUtils::calculateContentNodeSize(node.get(), 4, 3);
        EXPECT_EQ(node->getContentSize(), c.size) << c.name;
        if (!c.boxes.empty()) {
            EXPECT_EQ(node->getChildren()[0]->getPosition(), c.firstMovedTo) << c.name;
        }
    }
}

TEST(UIUtilsTest, ARectangleIsAnUntexturedTintedSpriteOfItsSize) {
    auto r = UIUtils::createRectangle(30, 20, Color3B(1, 2, 3));
    EXPECT_EQ(r->getTexture(), nullptr);
    EXPECT_EQ(r->getContentSize(), engine::Size(30, 20));
    EXPECT_EQ(r->getTextureRect(), engine::Rect(0, 0, 30, 20));
    EXPECT_EQ(r->getColor(), Color3B(1, 2, 3));
}

}  // namespace
