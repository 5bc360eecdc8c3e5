/*
 * Creates a named node together with the touch group its touch switch relies on.
 */
#include "screens/levels/touch_node.hpp"

engine::RefPtr<TouchNode> TouchNode::create(const std::string& name) {
    engine::RefPtr<TouchNode> node(new TouchNode());
    if (!node->init()) return nullptr;
    node->setName(name);
    node->_group = Lirana::TouchGroup::create(name);
    return node;
}
