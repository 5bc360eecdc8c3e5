#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The instance-record key that overrides a component field: the kind name, then any nested record
// names, then the field, joined by underscores ("render_image", "physics_body_type").
inline std::string overrideKey(std::initializer_list<std::string_view> path) {
    std::string key;
    for (std::string_view part : path) {
        if (!key.empty()) key += '_';
        key.append(part);
    }
    return key;
}
