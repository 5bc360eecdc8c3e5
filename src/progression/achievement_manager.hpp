#pragma once

#include <string>
#include <vector>

#include "data/profile_manager.hpp"
#include "engine/base/ref.hpp"
#include "engine/base/singleton.hpp"
#include "progression/achievement_property.hpp"

// The achievements of "achievements.edt" in file order; their progress is kept in the profile's
// achievement records.
class AchievementManager : public engine::Ref,
                           public engine::Singleton<AchievementManager>,
                           public ProfileRecordCatalogue {
public:
    using Achievements = std::vector<engine::RefPtr<AchievementProperty>>;

    // Reads the definitions again, dropping the previous ones.
    void init();
    // Every unfinished achievement adds its count from the event.
    void postEvent(const AchievementEvent& event);
    const Achievements& getAchievements() const { return _achievements; }
    // Null for an unknown id.
    AchievementProperty* findAchievement(const std::string& id) const;

    void loadFromRecords(const DataMap& records) override;
    void saveToRecords(DataMap& records) override;

private:
    friend class engine::Singleton<AchievementManager>;
    AchievementManager();

    Achievements _achievements;
};
