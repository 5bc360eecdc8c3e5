// The card dialog: its one- and two-button forms, its buttons, the back key and dismissal.
#include "mirel/components/paper_dialog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/director.hpp"
#include "engine/scene/scene.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/ui_utils.hpp"
#include "mirel/components/paper_menu.hpp"
#include "tests/mirel/mirel_fixture.hpp"
#include "tests/support/input_injector.hpp"
#include "tests/support/render_probe.hpp"

using namespace engine;
using namespace Mirel::Components;

namespace {

constexpr float P = PaperDialog::DIALOG_PADDING;

// The button and cancel callbacks add a word to answers, so a test checks both which of them ran
// and in what order. gtest builds a new fixture for each test, so answers starts empty; a test
// that opens several dialogs has to clear it itself.
class PaperDialogTest : public mirel_testing::MirelFixture {
protected:
    // With two false, the negative text and callback keep their defaults, and the dialog comes out
    // with no negative button at all. The lambdas capture this, so they may run only while the
    // fixture lives.
    PaperDialog::CreateParams params(bool two, bool cancel, std::string message = "Out of stock. Buy more?") {
        PaperDialog::CreateParams p;
        p.fontSize = 28;
        p.message = std::move(message);
        p.positiveText = "BUY";
        p.positiveCallback = [this](PaperDialog*) { answers.push_back("positive"); };
        if (two) {
            p.negativeText = "NOT NOW";
            p.negativeCallback = [this](PaperDialog*) { answers.push_back("negative"); };
        }
        if (cancel) p.cancelCallback = [this](PaperDialog*) { answers.push_back("cancel"); };
        return p;
    }
    // Shows the dialog and runs 0.35 seconds of director time, so callers see the settled state:
    // full dim opacity, card scale 1, buttons that take taps. EXPECT is used because gtest's
    // ASSERT macros return without a value and do not compile in a function that returns one.
    RefPtr<PaperDialog> open(const PaperDialog::CreateParams& p) {
        auto d = PaperDialog::create(p);
        EXPECT_TRUE(d);
        if (!d) return d;
        d->show();
        md.advance(0.35f);
        return d;
    }
    // The middle of a node, in world space.
    static Vec2 middle(Node* node) {
        // The point is given in the node's own space, so a 200 x 60 node yields local (100, 30),
        // and the conversion then applies each parent's position and scale. The result can go
        // straight to input.tap.
        return node->convertToWorldSpace(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }
    std::vector<std::string> answers;
    testing_support::InputInjector input;
};

TEST_F(PaperDialogTest, OneButtonIsAsWideAsTheCard) {
    auto d = open(params(false, false));
    Paper* card = d->getCard();
    const Size c = card->getContentSize();
    InkButton* positive = d->getPositiveButton();
    EXPECT_EQ(d->getNegativeButton(), nullptr);
    EXPECT_EQ(positive->getContentSize().width, c.width);
    EXPECT_EQ(positive->getPosition(), Vec2(0, 0));
    EXPECT_FALSE(positive->getBackground()->isVisible());
    // The card is sized from its contents: the message plus padding on both sides, and in height
    // the button row as well. The padding surrounds the message only, as the button runs the full
    // width from the card's origin.
    EXPECT_EQ(c.width, d->getMessageLabel()->getContentSize().width + 2 * P);
    EXPECT_EQ(c.height, d->getMessageLabel()->getContentSize().height + 2 * P + positive->getContentSize().height);
    EXPECT_EQ(card->getPosition(), Vec2(480, 320));
    EXPECT_EQ(card->getShadowDepth(), 5);
    EXPECT_EQ(d->getDim()->getOpacity(), PaperDialog::DIM_OPACITY);
    EXPECT_EQ(card->getScale(), 1);
}

// Neither button closes the dialog by itself, which is why both can be tapped in turn on the same
// one. The negative button sits flush with the left edge and the positive one with the right.
TEST_F(PaperDialogTest, TwoButtonsShareTheWidthAndRunTheirCallbacks) {
    auto d = open(params(true, false));
    const float w = d->getCard()->getContentSize().width;
    InkButton* positive = d->getPositiveButton();
    InkButton* negative = d->getNegativeButton();
    ASSERT_TRUE(negative);
    // The two widths are floats added together, so the sum is compared with a tolerance rather
    // than bit for bit.
    EXPECT_FLOAT_EQ(positive->getContentSize().width + negative->getContentSize().width, w);
    EXPECT_EQ(positive->getBoundingBox().getMaxX(), w);
    EXPECT_EQ(negative->getBoundingBox().getMinX(), 0);
    EXPECT_EQ(negative->getContentNode()->getColor(),
              Lirana::UIUtils::lightenColor(PaperDialog::BUTTON_TEXT_COLOR, 0.3f));

    input.tap(middle(negative));
    input.tap(middle(positive));
    EXPECT_EQ(answers, (std::vector<std::string>{"negative", "positive"}));
    EXPECT_TRUE(d->getParent());  // stays until dismissed
    // Touches off the card fall on the blocker, not on what lies below.
    bool below = false;
    // This button fills the whole 960 x 640 view, so a tap at (20, 20) that got past the dialog's
    // blocker would set below. The delegate holds a reference to that local, so no touch may be
    // sent once the test body has ended.
    auto under = Lirana::Button::create(Lirana::Button::createSimpleDelegate([&] { below = true; }));
    under->setContentSize(Size(960, 640));
    under->setPosition(480, 320);
    md.scene()->addChild(under, 0);
    under->setTouchEnabled(true);
    input.tap(Vec2(20, 20));
    EXPECT_FALSE(below);
}

TEST_F(PaperDialogTest, LongMessageWrapsAtVisibleWidthLessTheMargins) {
    // Two runs of 30 letters with one space give the label a single place to break, and together
    // they are meant to exceed the wrapping width.
    auto d = open(params(false, false, std::string(30, 'W') + " " + std::string(30, 'W')));
    const float visible = Director::getInstance()->getVisibleSize().width;
    // In a 960 wide view the label wraps at 960 - 256 = 704. The card adds P on each side of it,
    // and both lines agree for P = 32: 704 + 64 = 768 and 960 - 128 - 64 = 768.
    EXPECT_EQ(d->getMessageLabel()->getDimensions().width, visible - 256);
    EXPECT_EQ(d->getCard()->getContentSize().width, visible - 2 * 64 - 2 * P);
}

// Runs twice, without and with a cancel callback. The back key dismisses the dialog either way;
// the callback only decides whether an answer is recorded. The negative button's callback is not
// used as a substitute, so the first round leaves answers empty.
TEST_F(PaperDialogTest, DismissFadesAndLeavesAndTheBackKeyCancels) {
    for (bool cancel : {false, true}) {
        answers.clear();
        auto d = open(params(true, cancel));
        // Read after the dialog is shown, so its own back key entry is already counted and the
        // depth must be one lower once it has gone.
        const size_t depth = Lirana::BackKeyUtils::getInstance()->getDepth();
        input.pressKey(KeyCode::BACK);
        EXPECT_EQ(answers, cancel ? std::vector<std::string>{"cancel"} : std::vector<std::string>{});
        EXPECT_TRUE(d->isDismissing());
        input.tap(middle(d->getPositiveButton()));  // too late to answer
        // Dismissal takes time: isDismissing turns true at once, but the node leaves its parent
        // only when the fade is over. The RefPtr d keeps the dialog alive for the checks that
        // follow.
        md.advance(0.25f);
        EXPECT_FALSE(d->getParent());
        EXPECT_EQ(Lirana::BackKeyUtils::getInstance()->getDepth(), depth - 1);
        EXPECT_EQ(answers.size(), cancel ? 1u : 0u);
    }
}

TEST_F(PaperDialogTest, PictureOfATwoButtonDialog) {
    // The backdrop has a known blue of 220. The dimmed pixel must fall below that, yet stay above
    // 100, which shows that the dim layer is translucent and not a solid black.
    auto back = Lirana::UIUtils::createRectangle(960, 640, Color3B(120, 170, 220));
    back->setPosition(480, 320);
    md.scene()->addChild(back);
    auto d = open(params(true, false));
    auto r = testing_support::renderTree(*md.scene(), 960, 640);
    auto image = r->readPixels();
    testing_support::keepForInspection(*image, "mirel_paper_dialog");
    // The card is white, the dimmed screen darker than its picture.
    const Rect box = d->getCard()->getBoundingBox();
    // Samples 6 units in from the card's top left corner, past the rounding and the soft edge; y
    // grows upwards, so the top is getMaxY.
    EXPECT_TRUE(testing_support::closeTo(
        testing_support::pixelAt(*image, int(box.getMinX()) + 6, int(box.getMaxY()) - 6), Color4B::WHITE, 4));
    const Color4B dim = testing_support::pixelAt(*image, 10, 10);
    EXPECT_LT(dim.b, 220);
    EXPECT_GT(dim.b, 100);
}

TEST_F(PaperDialogTest, MenuRowsShowCloseOutsideAndRunItems) {
    std::vector<std::string> picked;
    PaperMenu::CreateParams p;
    p.fontSize = 24;
    // The lambda captures picked by reference and records the row's text, so one callback serves
    // both items and the result still tells which was tapped.
    auto pick = [&](PaperMenuItem* item, InkButton*) { picked.push_back(item->text); };
    p.items = {PaperMenuItem::create("Replay", pick), PaperMenuItem::createDivider(),
               PaperMenuItem::create("Leave the level", pick)};
    auto menu = PaperMenu::create(p);
    ASSERT_TRUE(menu);
    // Items are held by pointer, so the nodes reached through p are the rows of the menu itself.
    // The divider takes index 1 and has a node and a height of its own, which the sum below must
    // include.
    Node* first = p.items[0]->node;
    Node* last = p.items[2]->node;
    EXPECT_EQ(first->getContentSize().width, menu->getContentSize().width);
    EXPECT_FLOAT_EQ(
        menu->getContentSize().height,
        first->getContentSize().height + p.items[1]->node->getContentSize().height + last->getContentSize().height);
    EXPECT_GT(first->getPositionY(), last->getPositionY());  // from the top down

    menu->show(Vec2(300, 400), Vec2(0, 1), 0.2f);
    // The menu ignores touches while it opens. A tap sent before the time has been advanced would
    // not reach a row.
    EXPECT_FALSE(menu->isTouchEnabled());
    md.advance(0.45f);
    EXPECT_TRUE(menu->isTouchEnabled());
    input.tap(middle(last));
    EXPECT_EQ(picked, std::vector<std::string>{"Leave the level"});
    input.tap(Vec2(900, 50));  // outside: closes
    md.advance(0.35f);
    EXPECT_FALSE(menu->getParent());
    EXPECT_FALSE(md.scene()->getChildByName(PaperMenu::NODE_NAME));
}

}  // namespace
