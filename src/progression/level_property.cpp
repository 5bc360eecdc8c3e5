/*
 * Prepares a level's record from its mission file and fills a level from such a record.
 * buildRecord reads the file and puts defaults in the gaps, so a level without a file still gets a
 * name, map, background and egg; create then makes the level and init copies the record into its
 * fields. Progress is kept apart from the record: init clears it, so saved progress has to be
 * applied after init.
 */
#include "progression/level_property.hpp"

#include <cstdio>

#include "data/data_error.hpp"
#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "data/value_map_utils.hpp"
#include "progression/mission_property.hpp"

using Lirana::ValueMapUtils;

namespace {

constexpr const char* DEFAULT_EGG = "hud-egg";

// A value of another type, such as a number, counts as present.
bool missingOrEmpty(const DataMap& record, const std::string& key) {
    const DataValue* v = ValueMapUtils::find(key, record);
    return !v || v->isNull() || (v->isString() && v->asString().empty());
}

// The ".mis" file's map; empty when there is none, with a data error when it exists but cannot be used.
DataMap readMissionFile(const std::string& file) {
    auto bytes = Lirana::DataUtils::readBytes(file);
    // A level need not have a mission file, so its absence gives the defaults without a report.
    if (!bytes) return {};
    DataValue root;
    auto status = Lirana::DataUtils::decode(GameConfig::getDataKey(), bytes->data(), bytes->size(), root);
    if (status != Lirana::DataUtils::DecodeStatus::OK) {
        reportDataError(file, "", std::string(Lirana::DataUtils::describe(status)) + "; the default record is used");
        return {};
    }
    if (root.getType() != DataValue::Type::MAP) {
        reportDataError(file, "", "the root is not an object; the default record is used");
        return {};
    }
    return root.asValueMap();
}

// At most three missions: the level record has three completion flags.
DataList readMissions(const DataMap& record, const std::string& source) {
    const DataValue* v = ValueMapUtils::find("missions", record);
    if (!v || v->isNull()) return {};
    if (!v->isVector()) {
        reportDataError(source, "missions", "not a list; the level has no missions");
        return {};
    }
    DataList missions = v->asValueVector();
    if (missions.size() > size_t(MissionProperty::MAX_MISSIONS)) {
        reportDataError(source, "missions", "a level has at most three missions; the later ones are dropped");
        // With five missions listed, the first three stay.
        missions.resize(MissionProperty::MAX_MISSIONS);
    }
    return missions;
}

}  // namespace

int LevelProperty::numberOf(const std::string& key) {
    int n = 0;
    // "lev12" gives 12 and so does "lev12b", since reading stops at the first non-digit; "level3"
    // gives 0 because "el3" does not start a number.
    return std::sscanf(key.c_str(), "lev%d", &n) == 1 ? n : 0;
}

DataMap LevelProperty::buildRecord(const std::string& key, int listIndex, const std::string& worldBg) {
    DataMap record = readMissionFile(key + MISSION_SUFFIX);
    // Set after the file is read, so the key and not the file decides the id; listIndex below is
    // forced the same way.
    record["_id"] = DataValue(key);
    // Index, name and filename are filled in only when the key is absent, bg and egg also when the
    // value is null or empty. An empty name from the file is therefore kept, while an empty bg is
    // replaced.
    if (!ValueMapUtils::find("index", record)) record["index"] = DataValue(numberOf(key));
    if (!ValueMapUtils::find("name", record)) record["name"] = DataValue(key);
    if (!ValueMapUtils::find("filename", record)) record["filename"] = DataValue("Maps/" + key + ".tmx");
    if (missingOrEmpty(record, "bg")) record["bg"] = DataValue(worldBg);
    if (missingOrEmpty(record, "egg")) record["egg"] = DataValue(DEFAULT_EGG);
    record["listIndex"] = DataValue(listIndex);
    return record;
}

engine::RefPtr<LevelProperty> LevelProperty::create(WorldProperty* world, const DataMap& record) {
    engine::RefPtr<LevelProperty> level(new LevelProperty());
    // A plain pointer that does not keep the world alive.
    level->_world = world;
    level->init(record);
    return level;
}

bool LevelProperty::init(const engine::ValueMap& record) {
    _id = ValueMapUtils::tryGetString("_id", record, "");
    _index = ValueMapUtils::tryGetInt("index", record, 0);
    _listIndex = ValueMapUtils::tryGetInt("listIndex", record, 0);
    _name = ValueMapUtils::tryGetString("name", record, "");
    // The fallback path is made from _name, so the name has to be read first.
    _filename = ValueMapUtils::tryGetString("filename", record, "Maps/" + _name + ".tmx");
    _bg = ValueMapUtils::tryGetString("bg", record, "");
    _egg = ValueMapUtils::tryGetString("egg", record, "");
    _missions = readMissions(record, _id + MISSION_SUFFIX);
    _progress = Progress();
    return true;
}

bool LevelProperty::isMissionCompleted(int index) const {
    // An index outside 0 to 2 reads as not completed, and the setter below ignores it.
    return index >= 0 && index < int(_progress.missions.size()) && _progress.missions[size_t(index)] != 0;
}

void LevelProperty::setMissionCompleted(int index) {
    if (index >= 0 && index < int(_progress.missions.size())) _progress.missions[size_t(index)] = 1;
}
