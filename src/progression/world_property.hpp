#pragma once

#include <string>
#include <vector>

#include "data/data_value.hpp"
#include "data/saveable_property_protocol.hpp"
#include "progression/level_property.hpp"

// A world: its looks, the power-point values its levels use by default, its levels, and its lock
// state, saved in the profile under its id.
class WorldProperty : public SaveablePropertyProtocol {
public:
    static constexpr const char* FILE_NAME = "worlds.edt";
    static constexpr const char* SEASONAL_ID = "noel";

    // The answer to turning to a world: it opens, or the alert text says why not.
    struct Opening {
        bool opened = false;
        std::string message;  // empty when opened
    };

    ~WorldProperty() override;

    // False (the world is skipped) without an id.
    bool init(const engine::ValueMap& world) override;
    // A record of the wrong shape leaves the state as it is; bad values read their defaults.
    bool loadFromData(const engine::ValueMap& saved) override;
    void convertToData(engine::ValueMap& saved) const override;

    const std::string& getId() const { return _id; }
    const std::string& getName() const { return _name; }
    const std::string& getIcon() const { return _icon; }
    const std::string& getPlanet() const { return _planet; }
    const std::string& getLevelPin() const { return _levelPin; }
    const std::string& getBg() const { return _bg; }
    const std::string& getBgm() const { return _bgm; }
    bool isHidden() const { return _hidden; }
    bool isAvailable() const { return _available; }
    const std::vector<std::string>& getUnlocks() const { return _unlocks; }
    int getMinEggs() const { return _minEggs; }
    // "bullet", "heart", "egg", "coin", "time" of "pp"; 0 when absent.
    int getPowerPointValue(const std::string& key) const;
    const std::vector<engine::RefPtr<LevelProperty>>& getLevels() const { return _levels; }
    LevelProperty* findLevel(const std::string& id) const;

    bool isLocked() const { return _locked; }
    void setLocked(bool locked) { _locked = locked; }
    int getUnlockedLevelCount() const { return _unlockedLevels; }
    void setUnlockedLevelCount(int count);
    WorldProperty* getUnlockingWorld() const { return _unlockingWorld; }
    void setUnlockingWorld(WorldProperty* world) { _unlockingWorld = world; }
    // Sum of the best eggs of the levels, saturating.
    int getTotalEggs() const;
    bool isSeasonal() const { return _id == SEASONAL_ID; }

    // Whether turning to this world opens it; a locked world whose unlocker holds enough eggs becomes
    // unlocked here (the caller posts the achievement and saves).
    Opening open();

private:
    void readLevels(const engine::ValueMap& world);
    void readProgress(LevelProperty& level, const DataValue& saved) const;

    std::string _id;
    std::string _name;
    std::string _icon;
    std::string _planet;
    std::string _levelPin;
    std::string _bg;
    std::string _bgm;
    bool _hidden = false;
    bool _available = true;
    std::vector<std::string> _unlocks;
    int _minEggs = 0;
    DataMap _pp;
    std::vector<engine::RefPtr<LevelProperty>> _levels;
    WorldProperty* _unlockingWorld = nullptr;  // the catalogue owns every world
    bool _locked = false;
    int _unlockedLevels = 1;
};
