#pragma once

#include <box2d/b2_body.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/physics/physics_component.hpp"
#include "game/physics/physics_world.hpp"
#include "tests/game/level/level_fixture.hpp"
#include "tests/support/encoded_asset.hpp"

namespace spawner_test {

using Records = std::vector<std::pair<std::string, std::string>>;

// The demo index with the given prototypes and groups added (name, JSON), each written as an encoded
// file of the temporary directory, which is searched before the demo pack.
inline void writeIndexWith(const testing_support::TempDir& dir, const Records& prototypes, const Records& groups) {
    std::ifstream in(std::string(PLATFORMER_SOURCE_DIR) + "/content/demo/pack/Data/index.edt.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string json = text.str();
    auto add = [&](const std::string& section, const Records& records, const std::string& folder) {
        const std::string key = "\"" + section + "\": {";
        size_t at = json.find(key);
        ASSERT_NE(at, std::string::npos) << section;
        at += key.size();
        std::string entries;
        for (const auto& [name, record] : records) {
            entries += "\"" + name + "\": \"" + folder + name + "\",";
            testing_support::writeEncodedAsset(dir, name + ".edt", record, folder);
        }
        const size_t next = json.find_first_not_of(" \n\t", at);
        if (next != std::string::npos && json[next] == '}' && !entries.empty()) entries.pop_back();
        json.insert(at, entries);
    };
    add("prototypes", prototypes, "testprototypes/");
    add("groups", groups, "testgroups/");
    testing_support::writeEncodedAsset(dir, "index.edt", json, "");
}

// Bodies of the level's world.
inline std::set<b2Body*> bodiesOf(GameDriver* d) {
    std::set<b2Body*> out;
    for (b2Body* b = d->getPhysicsWorld()->getWorld().GetBodyList(); b; b = b->GetNext()) out.insert(b);
    return out;
}

inline std::vector<b2Body*> bodiesAddedSince(GameDriver* d, const std::set<b2Body*>& before) {
    std::vector<b2Body*> out;
    for (b2Body* b : bodiesOf(d))
        if (!before.count(b)) out.push_back(b);
    return out;
}

// An object of the "Entities" group (Tiled coordinates, y down) with string properties.
inline std::string object(int id, int x, int y, int w, int h, const Records& properties) {
    std::string s = "  <object id=\"" + std::to_string(id) + "\" x=\"" + std::to_string(x) + "\" y=\"" +
                    std::to_string(y) + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
                    "\">\n   <properties>\n";
    for (const auto& [name, value] : properties) s += "    <property name=\"" + name + "\" value=\"" + value + "\"/>\n";
    return s + "   </properties>\n  </object>\n";
}

// A floor along the bottom of a 30 x 12 map, the hero on it at x = 3 m, and the objects given.
inline std::string level(const std::string& objects) {
    return level_test::tmx(30, 12, {},
                           " <objectgroup name=\"Platforms\">\n  <object id=\"1\" x=\"0\" y=\"528\" width=\"1440\" "
                           "height=\"48\"/>\n </objectgroup>\n <objectgroup name=\"Entities\">\n  <object id=\"2\" "
                           "name=\"character\" x=\"144\" y=\"432\" width=\"48\" height=\"48\"/>\n" +
                               objects + " </objectgroup>\n");
}

}  // namespace spawner_test
