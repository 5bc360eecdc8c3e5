#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/data_enums.hpp"

// Counts gathered by play and the shop and posted to the achievements at once.
struct AchievementEvent {
    std::map<PickupClass, int> used;
    std::map<PickupClass, int> collected;
    std::map<PickupClass, int> bought;
    int killed = 0;
    int died = 0;
    std::vector<std::string> unlockedWorlds;

    void reset() { *this = AchievementEvent(); }
    bool empty() const {
        return used.empty() && collected.empty() && bought.empty() && killed == 0 && died == 0 &&
               unlockedWorlds.empty();
    }
    // An absent class counts 0.
    static int countOf(const std::map<PickupClass, int>& counts, PickupClass c) {
        auto it = counts.find(c);
        return it == counts.end() ? 0 : it->second;
    }
};
