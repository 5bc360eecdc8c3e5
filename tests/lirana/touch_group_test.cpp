/*
 * Checks how touch groups pass their switch down and look up for their answer. Setting a group
 * switches its direct members, while asking a group also takes its parent into account, so a panel
 * can answer off with its buttons still on.
 */
#include "lirana/touch_group.hpp"

#include <gtest/gtest.h>

#include "lirana/button.hpp"
#include "tests/support/manual_director.hpp"

namespace {

using engine::RefPtr;
using Lirana::Button;
using Lirana::TouchGroup;

TEST(TouchGroupTest, AGroupSwitchesItsMembersAndAnswersForItsParentToo) {
    testing_support::ManualDirector director;
    RefPtr<TouchGroup> screen = TouchGroup::create("screen");
    RefPtr<TouchGroup> panel = TouchGroup::create("panel");
    RefPtr<Button> a = Button::create(Button::SingleTouchDelegate());
    RefPtr<Button> b = Button::create(Button::MultiTouchDelegate());
    panel->addMember(a.get());
    panel->addMember(b.get());
    panel->addMember(a.get());  // once only
    EXPECT_EQ(panel->getMembers().size(), 2u);
    panel->setParent(screen.get());

    panel->setTouchEnabled(true);
    EXPECT_TRUE(a->isTouchEnabled() && b->isTouchEnabled());
    screen->setTouchEnabled(false);
    EXPECT_FALSE(panel->isTouchEnabled()) << "its parent is off";
    EXPECT_TRUE(a->isTouchEnabled()) << "the parent's switch reaches only its own members";
    screen->setTouchEnabled(true);
    // The panel's own switch was never cleared, so turning the parent back on is enough.
    EXPECT_TRUE(panel->isTouchEnabled());
    panel->setTouchEnabled(false);
    EXPECT_FALSE(a->isTouchEnabled() || b->isTouchEnabled());

    // A group may not become its own ancestor.
    screen->setParent(panel.get());
    // The panel already has the screen as its parent, so accepting this would close a loop, and a
    // walk up the parents would not end.
    EXPECT_EQ(screen->getParent(), nullptr);
    EXPECT_TRUE(screen->isTouchEnabled());
}

TEST(TouchGroupTest, AMemberThatHasGoneIsSkipped) {
    testing_support::ManualDirector director;
    RefPtr<TouchGroup> group = TouchGroup::create("hud");
    RefPtr<Button> stays = Button::create(Button::SingleTouchDelegate());
    RefPtr<Button> goes = Button::create(Button::SingleTouchDelegate());
    group->addMember(goes.get());
    group->addMember(stays.get());
    // Drops the last reference, since the group does not keep its members alive. This button was
    // added first, so the group has to get past its place to reach the other.
    goes = nullptr;
    group->setTouchEnabled(true);  // would touch freed memory, which the sanitizer reports
    EXPECT_TRUE(stays->isTouchEnabled());
    EXPECT_EQ(group->getMembers(), std::vector<Lirana::TouchProtocol*>{stays.get()});
}

}  // namespace
