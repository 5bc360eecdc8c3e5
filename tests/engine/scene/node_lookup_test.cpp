// The test harness's lookup of nodes by name path, which later tests lean on.
#include <gtest/gtest.h>

#include "tests/support/node_path.hpp"

using namespace engine;
using testing_support::findNodeByName;
using testing_support::findNodeByPath;

TEST(NodeLookup, ByPathAndByName) {
    auto root = Node::create();
    auto menu = Node::create();
    auto buttons = Node::create();
    auto play = Node::create();
    root->addChild(menu, 0, "menu");
    menu->addChild(buttons, 0, "buttons");
    buttons->addChild(play, 0, "play");
    // A path starts with the children of the given node, whose own name is not part of it.
    EXPECT_EQ(findNodeByPath(root.get(), "menu/buttons/play"), play.get());
    // Empty segments from doubled or trailing slashes are skipped, so an empty path yields the
    // starting node itself.
    EXPECT_EQ(findNodeByPath(root.get(), "menu//buttons/"), buttons.get());
    EXPECT_EQ(findNodeByPath(root.get(), ""), root.get());
    EXPECT_EQ(findNodeByPath(root.get(), "menu/missing/play"), nullptr);
    EXPECT_EQ(findNodeByPath(nullptr, "menu"), nullptr);
    // The search by name goes below direct children: play sits three levels under root.
    EXPECT_EQ(findNodeByName(root.get(), "play"), play.get());
    EXPECT_EQ(findNodeByName(root.get(), "nope"), nullptr);
}
