#pragma once

#include <string>
#include <vector>

#include "data/data_enums.hpp"
#include "data/encrypted_int.hpp"
#include "data/saveable_property_protocol.hpp"
#include "progression/achievement_event.hpp"

// A long-running goal with tiers. Posted events add to the current tier's progress, capped at its
// target; claiming a reached tier grants its reward and moves to the next.
class AchievementProperty : public SaveablePropertyProtocol {
public:
    static constexpr const char* FILE_NAME = "achievements.edt";
    using AchievementEvent = ::AchievementEvent;

    struct Tier {
        int amount = 0;
        PickupClass reward = PickupClass::None;
        EncryptedInt rewardAmount;
    };

    // The achievement of the definition's class; none (a data error) for an unknown class or no id.
    static engine::RefPtr<AchievementProperty> createFromData(const engine::ValueMap& definition);

    bool init(const engine::ValueMap& definition) override;
    bool loadFromData(const engine::ValueMap& saved) override;
    void convertToData(engine::ValueMap& saved) const override;
    void processEvent(const AchievementEvent& event);

    const std::string& getId() const { return _id; }
    AchievementClass getClass() const { return _class; }
    const std::string& getDescription() const { return _description; }
    const std::vector<Tier>& getTiers() const { return _tiers; }
    // The current tier, from 1; past the last one when finished.
    int getLevel() const { return _level; }
    int getCurrent() const { return _current; }
    bool isClaimed() const { return _claimed; }
    bool isFinished() const { return _finished; }
    // Null when finished.
    const Tier* getCurrentTier() const;
    bool canClaim() const;
    // Grants the tier's reward, moves on and saves the profile; false when the tier is not reached.
    bool claim();

protected:
    explicit AchievementProperty(AchievementClass c) : _class(c) {}
    // What one event adds for this class.
    virtual int countOf(const AchievementEvent& event) const = 0;
    virtual void readClassKeys(const engine::ValueMap& definition) { (void)definition; }

private:
    void readTiers(const engine::ValueMap& definition);
    void grant(const Tier& tier) const;

    std::string _id;
    AchievementClass _class;
    std::string _description;
    std::vector<Tier> _tiers;
    int _level = 1;
    int _current = 0;
    bool _claimed = false;
    bool _finished = false;
};
