#pragma once

#include <string>
#include <vector>

#include "data/profile_manager.hpp"
#include "engine/base/ref.hpp"
#include "engine/base/singleton.hpp"
#include "progression/world_property.hpp"

// The catalogue of worlds from "worlds.edt", in display order, and the level being prepared or played.
// It keeps the worlds' state in the profile's world records.
class LevelManager : public engine::Ref, public engine::Singleton<LevelManager>, public ProfileRecordCatalogue {
public:
    using Worlds = std::vector<engine::RefPtr<WorldProperty>>;

    // Null for an unknown id.
    WorldProperty* findWorld(const std::string& id) const;
    const Worlds& getWorlds() const { return _worlds; }
    // The level whose map is `filename`; null when no catalogued level plays it.
    LevelProperty* findLevelByFile(const std::string& filename) const;

    // Null until a level is chosen, and once its world is gone.
    LevelProperty* getCurrentLevel() const { return _currentLevel.get(); }
    void setCurrentLevel(LevelProperty* level) { _currentLevel = level; }

    // Turning to a world: whether it opens, else the alert text. A world unlocked here posts its
    // achievement event and is saved at once, so a kill right after cannot lose it.
    WorldProperty::Opening openWorld(const std::string& id);

    void loadFromRecords(const DataMap& records) override;
    void saveToRecords(DataMap& records) override;

private:
    friend class engine::Singleton<LevelManager>;
    LevelManager();
    void load();
    void linkUnlockers();

    Worlds _worlds;
    engine::WeakRef<LevelProperty> _currentLevel;
};
