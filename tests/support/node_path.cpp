/*
 * Finds nodes in a scene tree, either by walking a path of child names or by searching the whole
 * tree for one name.
 */
#include "tests/support/node_path.hpp"

namespace testing_support {

engine::Node* findNodeByPath(engine::Node* root, const std::string& path) {
    engine::Node* node = root;
    size_t start = 0;
    while (node && start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Empty parts are skipped, so "/a//b/" leads to the same node as "a/b".
        if (end > start) node = node->getChildByName(path.substr(start, end - start));
        start = end + 1;
    }
    return node;
}

engine::Node* findNodeByName(engine::Node* root, const std::string& name) {
    if (!root) return nullptr;
    for (const auto& child : root->getChildren()) {
        // A child is compared before its own subtree is searched; the root's own name is not
        // looked at.
        if (child->getName() == name) return child.get();
        if (engine::Node* found = findNodeByName(child.get(), name)) return found;
    }
    return nullptr;
}

}  // namespace testing_support
