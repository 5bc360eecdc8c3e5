/*
 * Builds a world and its levels from a catalogue record, lays the saved profile state over them
 * and decides whether the world opens. init has to run before loadFromData, because saved level
 * strings are matched to levels by position and the unlocked count is clamped to the level list. A
 * bad list entry costs only that entry, while a missing id rejects the whole world. Levels point
 * back to their world without owning it.
 */
#include "progression/world_property.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <set>

#include "data/data_error.hpp"
#include "data/value_map_utils.hpp"
#include "progression/catalogue_file.hpp"

using Lirana::ValueMapUtils;

namespace {

constexpr const char* COMING_SOON = "COMING SOON...";

// An absent or null key gives an empty list without a report; a value of another type is reported.
std::vector<std::string> readStrings(const DataMap& map, const std::string& key, const std::string& source) {
    std::vector<std::string> out;
    const DataValue* v = ValueMapUtils::find(key, map);
    if (!v || v->isNull()) return out;
    if (!v->isVector()) {
        reportDataError(source, key, "not a list; empty");
        return out;
    }
    for (const DataValue& item : v->asValueVector()) {
        if (item.isString())
            out.push_back(item.asString());
        else
            reportDataError(source, key, "an entry that is not a string is skipped");
    }
    return out;
}

// A key names a file beside the catalogue: a path could reach any file.
bool isPlainKey(const std::string& key) {
    // Two dots are refused anywhere in the key, so "a..b" fails too, while a single dot passes.
    return !key.empty() && key.find_first_of("/\\") == std::string::npos && key.find("..") == std::string::npos;
}

// Four integers, or nothing: a half-read string must not leave half a record.
bool parseProgress(const std::string& text, LevelProperty::Progress& out) {
    int eggs = 0, m0 = 0, m1 = 0, m2 = 0, used = 0;
    // %n stores how many characters were read and does not count towards the result, so 4 means
    // full success. For "12 1 0 1 7" used is 9 of 10 characters, and the length test below refuses
    // the text.
    if (std::sscanf(text.c_str(), " %d %d %d %d %n", &eggs, &m0, &m1, &m2, &used) != 4) return false;
    if (size_t(used) != text.size()) return false;
    out.bestEggs = std::max(0, eggs);
    // Nonzero flags become 1, so "12 5 0 -1" gives 1, 0, 1.
    out.missions = {m0 != 0 ? 1 : 0, m1 != 0 ? 1 : 0, m2 != 0 ? 1 : 0};
    return true;
}

}  // namespace

WorldProperty::~WorldProperty() {
    // Levels are reference-counted and another holder may keep one alive, so its pointer to this
    // world is cleared.
    for (auto& level : _levels) level->_world = nullptr;
}

bool WorldProperty::init(const engine::ValueMap& world) {
    _id = ValueMapUtils::tryGetString("id", world, "");
    if (_id.empty()) {
        reportDataError(FILE_NAME, "id", "a world without an id is skipped");
        return false;
    }
    _name = ValueMapUtils::tryGetString("name", world, "");
    _icon = ValueMapUtils::tryGetString("icon", world, "");
    _planet = ValueMapUtils::tryGetString("planet", world, "");
    _levelPin = ValueMapUtils::tryGetString("levelpin", world, "");
    _bg = ValueMapUtils::tryGetString("bg", world, "");
    _bgm = ValueMapUtils::tryGetString("bgm", world, "");
    _locked = ValueMapUtils::tryGetBool("locked", world, false);
    _hidden = ValueMapUtils::tryGetBool("hidden", world, false);
    _available = ValueMapUtils::tryGetBool("available", world, true);
    _unlocks = readStrings(world, "unlock", FILE_NAME);
    _minEggs = progression::readNonNegative(FILE_NAME, "minEggs", world);
    if (const DataValue* pp = ValueMapUtils::find("pp", world)) {
        if (pp->getType() == DataValue::Type::MAP)
            _pp = pp->asValueMap();
        else
            reportDataError(FILE_NAME, "pp", "world \"" + _id + "\": not an object; every value 0");
    }
    // Needs _id and _bg, which are read above: the id goes into reports and the background into
    // each level's record.
    readLevels(world);
    // Every level of the seasonal world is playable, on a fresh profile too.
    _unlockedLevels = isSeasonal() ? std::max(1, int(_levels.size())) : 1;
    return true;
}

void WorldProperty::readLevels(const engine::ValueMap& world) {
    std::set<std::string> seen;
    for (const std::string& key : readStrings(world, "levels", FILE_NAME)) {
        if (!isPlainKey(key)) {
            reportDataError(FILE_NAME, "levels", "world \"" + _id + "\": level key \"" + key + "\" is skipped");
            continue;
        }
        if (!seen.insert(key).second) {
            reportDataError(FILE_NAME, "levels", "world \"" + _id + "\": a second level \"" + key + "\" is skipped");
            continue;
        }
        // Counts accepted keys only, so a skipped one leaves no gap: "a", "a", "b" give indexes 0
        // and 1. Saved progress uses the same positions.
        const int listIndex = int(_levels.size());
        _levels.push_back(LevelProperty::create(this, LevelProperty::buildRecord(key, listIndex, _bg)));
    }
}

int WorldProperty::getPowerPointValue(const std::string& key) const {
    return progression::readNonNegative(FILE_NAME, "pp." + key, _pp);
}

LevelProperty* WorldProperty::findLevel(const std::string& id) const {
    for (const auto& level : _levels)
        if (level->getId() == id) return level.get();
    return nullptr;
}

void WorldProperty::setUnlockedLevelCount(int count) {
    // The inner max keeps the upper bound at 1 for a world without levels, since std::clamp needs
    // ordered bounds. With 5 levels, 9 becomes 5 and 0 becomes 1.
    _unlockedLevels = std::clamp(count, 1, std::max(1, int(_levels.size())));
}

int WorldProperty::getTotalEggs() const {
    int64_t sum = 0;
    // The sum is cut to INT_MAX after each level, so the 64-bit addition cannot overflow and the
    // final cast loses nothing.
    for (const auto& level : _levels) sum = std::min<int64_t>(sum + level->getProgress().bestEggs, INT_MAX);
    return static_cast<int>(sum);
}

void WorldProperty::readProgress(LevelProperty& level, const DataValue& saved) const {
    LevelProperty::Progress progress;
    if (!saved.isString() || !parseProgress(saved.asString(), progress)) {
        reportDataError("profile.edt", "worlds." + _id, "level \"" + level.getId() + "\": not four integers; 0");
        progress = LevelProperty::Progress();
    }
    // Replaces the level's earlier progress in both cases, with the parsed values or with a
    // default record.
    level.getProgress() = progress;
}

bool WorldProperty::loadFromData(const engine::ValueMap& saved) {
    // A value of another type keeps the lock state that is already set.
    if (const DataValue* v = ValueMapUtils::find("locked", saved);
        v && (v->isNumber() || v->getType() == DataValue::Type::BOOLEAN))
        _locked = v->asBool();
    if (const DataValue* v = ValueMapUtils::find("level", saved); v && v->isNumber()) setUnlockedLevelCount(v->asInt());
    if (const DataValue* v = ValueMapUtils::find("levels", saved); v && v->isVector()) {
        const DataList& strings = v->asValueVector();
        // Stops at the shorter list: extra saved strings are ignored, and levels without one keep
        // their progress.
        for (size_t i = 0; i < strings.size() && i < _levels.size(); ++i) readProgress(*_levels[i], strings[i]);
    }
    // Comes after the saved count so that a smaller one cannot close seasonal levels.
    if (isSeasonal()) _unlockedLevels = std::max(1, int(_levels.size()));
    return true;
}

void WorldProperty::convertToData(engine::ValueMap& saved) const {
    saved["locked"] = DataValue(_locked);
    saved["level"] = DataValue(_unlockedLevels);
    DataList levels;
    for (const auto& level : _levels) {
        const LevelProperty::Progress& p = level->getProgress();
        char text[64];
        // parseProgress reads this format back. Four ints of at most 11 characters, three spaces
        // and the terminator take 48 bytes, so the buffer suffices.
        std::snprintf(text, sizeof text, "%d %d %d %d", p.bestEggs, p.missions[0], p.missions[1], p.missions[2]);
        levels.push_back(DataValue(std::string(text)));
    }
    saved["levels"] = DataValue(std::move(levels));
}

WorldProperty::Opening WorldProperty::open() {
    // A world without levels has nothing to show: it never opens.
    if (!_available || _levels.empty()) return {false, COMING_SOON};
    if (!_locked) return {true, ""};
    const WorldProperty* unlocker = _unlockingWorld;
    if (!unlocker) return {false, COMING_SOON};
    // Both numbers come from the unlocking world, not from this one: if it asks for 30 eggs and
    // its levels hold 24, 6 are missing.
    const int missing = unlocker->getMinEggs() - unlocker->getTotalEggs();
    if (missing > 0) {
        char text[256];
        // A long world name is cut to fit the buffer, terminator included.
        std::snprintf(text, sizeof text, "You need %d more eggs\nin %s\nto unlock this world.", missing,
                      unlocker->getName().c_str());
        return {false, text};
    }
    // Later calls return at the lock test above without counting eggs again, and convertToData
    // saves the new state.
    _locked = false;
    return {true, ""};
}
