#pragma once

#include <string>

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "data/encrypted_int.hpp"
#include "engine/base/ref.hpp"

// The relations a counting mission compares its count with its target by, as data writes them.
enum class MissionValueCondition : int { EQUAL, NOT_EQUAL, LESS, LESS_EQUAL, GREATER, GREATER_EQUAL };

class MissionValueConditionCheck {
public:
    static constexpr int SATISFIED = 1;
    static constexpr int PENDING = 0;
    static constexpr int FAILED = -1;
    static int check(int target, int count, MissionValueCondition relation);
    // The relation a text names; `def` for anything else.
    static MissionValueCondition parse(const std::string& text, MissionValueCondition def);
};

// A hero-state requirement: 0 any, 1 the flag must be set, -1 it must not be; other values never match.
class MissionTrivalueCheck {
public:
    static bool ok(int requirement, bool flag);
};

// One mission of a level: it counts the gameplay events it subscribed to when it was made and keeps
// two flags. Completed may still change until the level ends; closed is final (failed, or already
// recorded as completed) and makes the mission ignore further events.
class MissionProperty : public engine::Ref {
public:
    static constexpr int MAX_MISSIONS = 3;

    // The mission of the record's class, subscribed to the player manager's events; none (a data
    // error naming `source`) for an unknown class.
    static engine::RefPtr<MissionProperty> createFromData(int index, const DataMap& record, const std::string& source);

    int getIndex() const { return _index; }
    MissionClass getClass() const { return _class; }
    bool isCompleted() const { return _completed; }
    bool isClosed() const { return _closed; }
    // Counts for the level's reward: completed in this attempt and not closed.
    bool counts() const { return _completed && !_closed; }
    void setCompleted(bool on) { _completed = on; }
    void setClosed(bool on) { _closed = on; }
    const std::string& getDescription() const { return _description; }
    PickupClass getReward() const { return _reward; }
    int getRewardAmount() const { return _rewardAmount.getValue(); }

protected:
    MissionProperty(MissionClass c, int index, std::string description, PickupClass reward, int rewardAmount);

    int _index = 0;
    MissionClass _class = MissionClass::None;
    bool _completed = false;
    bool _closed = false;
    std::string _description;
    PickupClass _reward = PickupClass::None;
    EncryptedInt _rewardAmount;
};
