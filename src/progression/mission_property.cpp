/*
 * Creates missions from level records and holds the comparisons for judging counts and flags.
 * createFromData reads the keys common to the mission kinds, collects the parameters and hands
 * them to the create method of the class named in the record. The checks keep no state: their
 * result depends on the arguments alone.
 */
#include "progression/mission_property.hpp"

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "progression/catalogue_file.hpp"
#include "progression/missions.hpp"

// The results suit a count that only goes up: passing the target of EQUAL or reaching that of LESS
// cannot be undone, so it is FAILED, while a count still short of its target is PENDING. With
// target 5, LESS gives SATISFIED at 4 and FAILED at 5; EQUAL gives PENDING at 4, SATISFIED at 5
// and FAILED at 6.
int MissionValueConditionCheck::check(int target, int count, MissionValueCondition relation) {
    using R = MissionValueCondition;
    switch (relation) {
        case R::EQUAL: return count == target ? SATISFIED : (count > target ? FAILED : PENDING);
        case R::NOT_EQUAL: return count != target ? SATISFIED : PENDING;
        case R::LESS: return count < target ? SATISFIED : FAILED;
        case R::LESS_EQUAL: return count <= target ? SATISFIED : FAILED;
        case R::GREATER: return count > target ? SATISFIED : PENDING;
        case R::GREATER_EQUAL: return count >= target ? SATISFIED : PENDING;
    }
    return PENDING;
}

MissionValueCondition MissionValueConditionCheck::parse(const std::string& text, MissionValueCondition def) {
    using R = MissionValueCondition;
    static constexpr struct {
        R value;
        const char* text;
    } TEXTS[] = {{R::EQUAL, "=="},      {R::NOT_EQUAL, "!="}, {R::LESS, "<"},
                 {R::LESS_EQUAL, "<="}, {R::GREATER, ">"},    {R::GREATER_EQUAL, ">="}};
    // Tests the last row only: GREATER_EQUAL must have the value 5, so adding a relation before it
    // stops the build instead of shifting the numbers unnoticed.
    static_assert(static_cast<int>(TEXTS[5].value) == 5, "the relations are numbered as data writes them");
    for (const auto& t : TEXTS)
        if (text == t.text) return t.value;
    // A text that equals no row in full, such as "=", gives def.
    return def;
}

bool MissionTrivalueCheck::ok(int requirement, bool flag) {
    // 0 sets no demand, 1 needs the flag set and -1 needs it clear; other values are never met.
    if (requirement == 0) return true;
    if (requirement == 1) return flag;
    if (requirement == -1) return !flag;
    return false;
}

MissionProperty::MissionProperty(MissionClass c, int index, std::string description, PickupClass reward,
                                 int rewardAmount)
    : _index(index), _class(c), _description(std::move(description)), _reward(reward), _rewardAmount(rewardAmount) {}

engine::RefPtr<MissionProperty> MissionProperty::createFromData(int index, const DataMap& record,
                                                                const std::string& source) {
    using Lirana::ValueMapUtils;
    const std::string className = ValueMapUtils::tryGetString("class", record, "");
    const auto c = DataIndexManager::getInstance().getClass<MissionClass>(className);
    const std::string description = ValueMapUtils::tryGetString("description", record, "");
    const std::string rewardName = ValueMapUtils::tryGetString("reward", record, "");
    const PickupClass reward = progression::pickupClassOf(rewardName);
    // A reward left out or written as "None" raises no report; an unknown name does, and creation
    // goes on with reward None.
    if (reward == PickupClass::None && !rewardName.empty() && rewardName != "None")
        reportDataError(source, "reward", "unknown reward \"" + rewardName + "\" gives nothing");
    const int amount = progression::readNonNegative(source, "rewardAmount", record);
    DataMap parameters;
    if (const DataValue* p = ValueMapUtils::find("parameters", record)) {
        if (p->getType() == DataValue::Type::MAP)
            parameters = p->asValueMap();
        else
            reportDataError(source, "parameters", "not an object; no parameters");
    }
    // There is no default label, so a compiler can warn when a new MissionClass has no case here.
    switch (c) {
        case MissionClass::Kill: return KillMonsterMission::create(index, description, reward, amount, parameters);
        case MissionClass::Use: return UsePickupMission::create(index, description, reward, amount, parameters);
        case MissionClass::Collect: return CollectPickupMission::create(index, description, reward, amount, parameters);
        case MissionClass::Die: return DieMission::create(index, description, reward, amount, parameters);
        case MissionClass::Find:
            return FindObjectMission::create(index, description, reward, amount, parameters, source);
        case MissionClass::None: break;
    }
    reportDataError(source, "class", "unknown mission class \"" + className + "\"; skipped");
    return nullptr;
}
