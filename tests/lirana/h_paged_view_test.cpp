/*
 * Drags a horizontal pager and checks the page it settles on, where its page container stands and
 * which changes it reports. Page n is in view when the container is at x = -400 * n, so that
 * position shows both finished and half-done turns. A release only starts a turn; the director's
 * clock has to be advanced before the result can be read.
 */
#include "lirana/h_paged_view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/input_injector.hpp"
#include "tests/support/manual_director.hpp"

namespace {

using engine::RefPtr;
using engine::Vec2;
using Lirana::HPagedView;

constexpr float VIEW_W = 400, VIEW_H = 300;

// Three pages of 400 x 300 in a view at (100, 100), touch on; every page change is noted "old>new".
class HPagedViewTest : public testing::Test {
protected:
    RefPtr<HPagedView> make(int pages = 3) {
        RefPtr<HPagedView> v = HPagedView::create(engine::Size(VIEW_W, VIEW_H), [this](HPagedView*, int from, int to) {
            changes.push_back(std::to_string(from) + ">" + std::to_string(to));
        });
        for (int i = 0; i < pages; ++i) {
            auto page = engine::Node::create();
            page->setContentSize(engine::Size(VIEW_W, VIEW_H));
            v->addContentPage(page);
        }
        v->setPosition(100, 100);
        v->setTouchEnabled(true);
        director.scene()->addChild(v);
        return v;
    }
    static float containerX(const HPagedView& v) { return v.getPageContainer()->getPositionX(); }

    testing_support::ManualDirector director;
    testing_support::InputInjector input;
    std::vector<std::string> changes;
};

TEST_F(HPagedViewTest, AReleaseSettlesOnTheFittingPageAndReportsIt) {
    struct Case {
        const char* name;
        int start;
        float dx;
        int expected;
    };
    // The two directions differ: from page 1 a drag of 50 to the left springs back, while 50 to
    // the right turns to page 0. At either end the page stays, however long the drag.
    const Case cases[] = {
        {"a short left drag springs back", 1, -50, 1},
        {"a long left drag turns to the next page", 1, -100, 2},
        {"on the last page any left drag springs back", 2, -150, 2},
        {"idle, a short right drag turns to the previous page", 1, 50, 0},
        {"on the first page a right drag springs back", 0, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<HPagedView> v = make();
        EXPECT_EQ(v->getPageCount(), 3);
        v->setCurrentPage(c.start);
        // setCurrentPage reports a change as well. Clearing the list leaves only the entry made by
        // the drag.
        changes.clear();
        input.drag({300, 250}, {300 + c.dx, 250});
        director.advance(1);
        EXPECT_EQ(v->getCurrentPage(), c.expected);
        EXPECT_FLOAT_EQ(containerX(*v), -VIEW_W * float(c.expected));
        EXPECT_FALSE(v->isMoving());
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0], std::to_string(c.start) + ">" + std::to_string(c.expected));
        // Each row places its pager at the same spot, so the old one must leave before the next is
        // dragged.
        v->removeFromParent();
    }
}

TEST_F(HPagedViewTest, ATouchDuringTheAnimationPausesItAndATapResumesIt) {
    RefPtr<HPagedView> v = make(4);
    input.drag({300, 250}, {200, 250});
    director.step(5);
    ASSERT_TRUE(v->isMoving());
    input.touchDown(0, {300, 250});
    EXPECT_TRUE(v->isHalted());
    const float paused = containerX(*v);
    // The drag left the container at -100 and page 1 lies at -400, so a value between them proves
    // the turn was caught on its way.
    EXPECT_LT(paused, -100);
    EXPECT_GT(paused, -VIEW_W);
    director.step(30);
    EXPECT_FLOAT_EQ(containerX(*v), paused);
    input.touchUp(0, {300, 250});
    director.advance(1);
    EXPECT_EQ(v->getCurrentPage(), 1);
    EXPECT_FLOAT_EQ(containerX(*v), -VIEW_W);
    // The pause and the resumed turn together make one report, not two.
    EXPECT_EQ(changes, std::vector<std::string>{"0>1"});

    // Caught mid-way again and dragged on the same way: the interrupted turn counts and the next follows.
    input.drag({300, 250}, {200, 250});
    director.step(3);
    // The pager is still on its way from page 1 to 2. This drag counts that turn as done and goes
    // on to page 3, at -1200, which is why the test needs four pages.
    input.drag({300, 250}, {200, 250});
    director.advance(1);
    EXPECT_EQ(v->getCurrentPage(), 3);
    EXPECT_FLOAT_EQ(containerX(*v), -3 * VIEW_W);
}

TEST_F(HPagedViewTest, PagesCanBeSetAtOnceOrByScrolling) {
    RefPtr<HPagedView> v = make();
    EXPECT_EQ(v->getCurrentPage(), 0);
    v->setCurrentPage(2);
    EXPECT_FLOAT_EQ(containerX(*v), -2 * VIEW_W);
    v->setCurrentPageByScrolling(0);  // one page toward it
    EXPECT_TRUE(v->isMoving());
    // Ends the running turn at its target, page 1, without waiting for the clock.
    v->quickSet();
    EXPECT_FALSE(v->isMoving());
    EXPECT_EQ(v->getCurrentPage(), 1);
    EXPECT_FLOAT_EQ(containerX(*v), -VIEW_W);
    v->setCurrentPageByScrolling(1);  // already there: nothing turns
    director.advance(1);
    EXPECT_EQ(v->getCurrentPage(), 1);
    // Scrolling to the page already shown is still reported, as "1>1".
    EXPECT_EQ(changes, (std::vector<std::string>{"0>2", "2>1", "1>1"}));

    // A pager without pages takes no touch: the one under it gets the drag.
    RefPtr<HPagedView> empty = make(0);
    EXPECT_EQ(empty->getCurrentPage(), -1);
    // The empty pager was added last and covers the other one, so it would take this drag if it
    // claimed touches.
    input.drag({300, 250}, {150, 250});
    director.advance(1);
    EXPECT_EQ(v->getCurrentPage(), 2);
    EXPECT_EQ(empty->getCurrentPage(), -1);
}

TEST_F(HPagedViewTest, TouchListenersGoWhenTheViewLeaves) {
    RefPtr<HPagedView> v = make();
    ASSERT_TRUE(v->getListener()->isRegistered());
    // The local reference keeps the view alive, so its listener can still be examined after the
    // removal.
    v->removeFromParent();
    EXPECT_FALSE(v->isTouchEnabled());
    EXPECT_FALSE(v->getListener()->isRegistered());
}

}  // namespace
