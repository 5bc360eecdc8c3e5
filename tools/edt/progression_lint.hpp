#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/data_index_manager.hpp"
#include "engine/base/value.hpp"

namespace edt {

// A shop item class some content needs (a Power pickup uses the item of its power), and where.
struct ShopNeed {
    std::string file;
    std::string where;
    std::string itemClass;
};

// What the progression check needs of the pack linter: its reports, its readers and its name lookups.
struct ProgressionPack {
    std::string key;
    std::filesystem::path root;
    // (file, field, what is wrong)
    std::function<void(const std::string&, const std::string&, const std::string&)> problem;
    // An encoded data file through the search paths; reports a missing or broken file against (from, where).
    std::function<std::optional<engine::Value>(const std::string& name, const std::string& from,
                                               const std::string& where)>
        read;
    // A file through the search paths, when one holds it.
    std::function<std::optional<std::filesystem::path>(const std::string& name)> locate;
    // Whether a picture is a frame of the batch `scope` loads, or a file.
    std::function<bool(const std::string& frame, const std::string& scope)> frame;
    // A background description (prefix + "details.txt") and its pieces.
    std::function<void(const std::string& prefix, const std::string& from)> background;
    const DataIndexManager::EnumHelper& enums;
    // Checked against the shop's item classes.
    std::vector<ShopNeed> shopNeeds;
};

// The references of the worlds, the levels' mission files, the shop items and the achievements:
// pictures, music, maps, backgrounds, ids, classes, item and monster names.
void lintProgression(const ProgressionPack& pack);

}  // namespace edt
