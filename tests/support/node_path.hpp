#pragma once

#include <string>

#include "engine/scene/node.hpp"

namespace testing_support {

// The node reached from `root` through children named by the parts of a '/'-separated path
// ("menu/buttons/play"); the first child of each name is taken. Null when a part is missing.
// An empty path answers the root.
engine::Node* findNodeByPath(engine::Node* root, const std::string& path);

template <typename T>
T* findNodeByPath(engine::Node* root, const std::string& path) {
    return dynamic_cast<T*>(findNodeByPath(root, path));
}

// The first node named `name` anywhere below `root`, depth first in child order.
engine::Node* findNodeByName(engine::Node* root, const std::string& name);

}  // namespace testing_support
