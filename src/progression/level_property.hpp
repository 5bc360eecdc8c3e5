#pragma once

#include <array>
#include <string>

#include "data/data_value.hpp"
#include "data/property_protocol.hpp"

class WorldProperty;

// One level of a world: its map, looks and missions (from its ".mis" record) and its saved progress.
class LevelProperty : public PropertyProtocol {
public:
    static constexpr const char* MISSION_SUFFIX = ".mis";

    struct Progress {
        std::array<int, 3> missions{0, 0, 0};  // completed flags by mission index, 0 or 1
        int bestEggs = 0;
    };

    // Never fails; missing keys take their defaults.
    static engine::RefPtr<LevelProperty> create(WorldProperty* world, const DataMap& record);
    // The record of level key `key` at list position `listIndex`: its ".mis" file completed with the
    // defaults, or the defaults alone when there is no readable file.
    static DataMap buildRecord(const std::string& key, int listIndex, const std::string& worldBg);
    // The number after "lev" in a key; 0 when there is none.
    static int numberOf(const std::string& key);

    bool init(const engine::ValueMap& record) override;

    const std::string& getId() const { return _id; }
    int getIndex() const { return _index; }
    int getListIndex() const { return _listIndex; }
    const std::string& getName() const { return _name; }
    const std::string& getFilename() const { return _filename; }
    const std::string& getBg() const { return _bg; }
    const std::string& getEgg() const { return _egg; }
    const DataList& getMissions() const { return _missions; }
    // Null once the world is gone.
    WorldProperty* getWorld() const { return _world; }

    Progress& getProgress() { return _progress; }
    const Progress& getProgress() const { return _progress; }
    bool isMissionCompleted(int index) const;
    void setMissionCompleted(int index);

private:
    friend class WorldProperty;
    LevelProperty() = default;

    std::string _id;
    int _index = 0;
    int _listIndex = 0;
    std::string _name;
    std::string _filename;
    std::string _bg;
    std::string _egg;
    DataList _missions;
    WorldProperty* _world = nullptr;  // the world owns its levels and clears this when it goes
    Progress _progress;
};
