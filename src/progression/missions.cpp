/*
 * Builds missions from their data parameters and moves them forward as gameplay events arrive.
 * Each create() makes a mission and registers one handler with the PlayerManager singleton. A
 * counting handler filters the event, raises the count with countOne() and lets evaluate() turn
 * the count into the completed and closed flags. Closed is the end: every handler returns early
 * once it is set. The find mission crosses names off a map until none is left.
 */
#include "progression/missions.hpp"

#include <climits>

#include "data/data_error.hpp"
#include "data/value_map_utils.hpp"
#include "progression/catalogue_file.hpp"
#include "progression/player_manager.hpp"

using Lirana::ValueMapUtils;

namespace {

// Without an "item" parameter the text "None" is looked up; itemMatches() takes PickupClass::None
// as no filter.
PickupClass itemOf(const DataMap& parameters) {
    return progression::pickupClassOf(ValueMapUtils::tryGetString("item", parameters, "None"));
}

bool itemMatches(PickupClass wanted, PickupClass seen) { return wanted == PickupClass::None || wanted == seen; }

// The player manager calls back through a weak link: a mission dropped with its level is not called.
template <typename M, typename... Args>
auto weakly(M* mission, void (M::*handler)(Args...)) {
    engine::WeakRef<M> weak(mission);
    return [weak, handler](Args... args) {
        // The locked RefPtr holds the mission until the handler returns, even if the handler's
        // work drops the last other reference.
        if (engine::RefPtr<M> m = weak.lock()) ((*m).*handler)(args...);
    };
}

}  // namespace

CountingMission::CountingMission(MissionClass c, int index, std::string description, PickupClass reward,
                                 int rewardAmount, const DataMap& parameters, MissionValueCondition defaultRelation)
    : MissionProperty(c, index, std::move(description), reward, rewardAmount) {
    _target = ValueMapUtils::tryGetInt("amount", parameters, 0);
    const std::string relation = ValueMapUtils::tryGetString("relation", parameters, "");
    _relation = MissionValueConditionCheck::parse(relation, defaultRelation);
    // The count starts at 0, and a relation that already holds there makes the mission start
    // completed: with LESS_EQUAL and amount 2, 0 <= 2. With GREATER_EQUAL and amount 5 it starts
    // open.
    _completed = MissionValueConditionCheck::check(_target, 0, _relation) == MissionValueConditionCheck::SATISFIED;
}

void CountingMission::evaluate() {
    const int r = MissionValueConditionCheck::check(_target, _count, _relation);
    if (r == MissionValueConditionCheck::FAILED) {
        _closed = true;
        // A limit mission may have been completed since its construction, so failing has to take
        // that back.
        _completed = false;
    } else if (r == MissionValueConditionCheck::SATISFIED) {
        // The mission stays open after completion, because a later event can still break a
        // relation such as EQUAL or LESS_EQUAL.
        _completed = true;
    }
}

void CountingMission::countOne() {
    // Stops at INT_MAX, since signed overflow is undefined and a wrapped count would compare as
    // negative.
    if (_count < INT_MAX) ++_count;
}

HeroStateRequirements HeroStateRequirements::read(const DataMap& p) {
    // The values are matched to the fields by position, so this order must follow the declaration
    // order in the struct; a missing key reads as 0, no requirement.
    return {ValueMapUtils::tryGetInt("walking", p, 0), ValueMapUtils::tryGetInt("jumping", p, 0),
            ValueMapUtils::tryGetInt("stomping", p, 0), ValueMapUtils::tryGetInt("shooting", p, 0)};
}

// All four must agree: walking 1 and jumping -1 with the rest 0 accepts a walking hero who is not
// jumping, whatever the other two flags say.
bool HeroStateRequirements::accept(bool walk, bool jump, bool stomp, bool shoot) const {
    return MissionTrivalueCheck::ok(walking, walk) && MissionTrivalueCheck::ok(jumping, jump) &&
           MissionTrivalueCheck::ok(stomping, stomp) && MissionTrivalueCheck::ok(shooting, shoot);
}

KillMonsterMission::KillMonsterMission(int index, const std::string& description, PickupClass reward, int rewardAmount,
                                       const DataMap& parameters)
    : CountingMission(MissionClass::Kill, index, description, reward, rewardAmount, parameters,
                      MissionValueCondition::GREATER_EQUAL),
      _name(ValueMapUtils::tryGetString("name", parameters, "")),
      _state(HeroStateRequirements::read(parameters)),
      _item(itemOf(parameters)) {
    // Data may write "None" for no particular monster; onMonsterKilled() tests for the empty name.
    if (_name == "None") _name.clear();
}

engine::RefPtr<KillMonsterMission> KillMonsterMission::create(int index, const std::string& description,
                                                              PickupClass reward, int rewardAmount,
                                                              const DataMap& parameters) {
    engine::RefPtr<KillMonsterMission> m(new KillMonsterMission(index, description, reward, rewardAmount, parameters));
    // Subscribing is done here and not in the constructor, so m already owns the mission when the
    // weak reference is made.
    PlayerManager::getInstance()->addMonsterKilledListener(weakly(m.get(), &KillMonsterMission::onMonsterKilled));
    return m;
}

void KillMonsterMission::onMonsterKilled(const MonsterKilledEvent& e) {
    if (_closed) return;
    if (!_name.empty() && _name != e.monsterName) return;
    // A kill that passes the name but not the state or item leaves the count alone; evaluate()
    // then judges the unchanged count.
    if (_state.accept(e.walking, e.jumping, e.stomping, e.shooting) && itemMatches(_item, e.pickupClass)) countOne();
    evaluate();
}

UsePickupMission::UsePickupMission(int index, const std::string& description, PickupClass reward, int rewardAmount,
                                   const DataMap& parameters)
    : CountingMission(MissionClass::Use, index, description, reward, rewardAmount, parameters,
                      MissionValueCondition::GREATER_EQUAL),
      _state(HeroStateRequirements::read(parameters)),
      _item(itemOf(parameters)) {}

engine::RefPtr<UsePickupMission> UsePickupMission::create(int index, const std::string& description, PickupClass reward,
                                                          int rewardAmount, const DataMap& parameters) {
    engine::RefPtr<UsePickupMission> m(new UsePickupMission(index, description, reward, rewardAmount, parameters));
    PlayerManager::getInstance()->addPickupUsedListener(weakly(m.get(), &UsePickupMission::onPickupUsed));
    return m;
}

void UsePickupMission::onPickupUsed(const PickupUsedEvent& e) {
    if (_closed || !itemMatches(_item, e.pickupClass)) return;
    if (_state.accept(e.walking, e.jumping, e.stomping, e.shooting)) countOne();
    evaluate();
}

CollectPickupMission::CollectPickupMission(int index, const std::string& description, PickupClass reward,
                                           int rewardAmount, const DataMap& parameters)
    : CountingMission(MissionClass::Collect, index, description, reward, rewardAmount, parameters,
                      MissionValueCondition::GREATER_EQUAL),
      _item(itemOf(parameters)) {}

engine::RefPtr<CollectPickupMission> CollectPickupMission::create(int index, const std::string& description,
                                                                  PickupClass reward, int rewardAmount,
                                                                  const DataMap& parameters) {
    engine::RefPtr<CollectPickupMission> m(
        new CollectPickupMission(index, description, reward, rewardAmount, parameters));
    PlayerManager::getInstance()->addPickupCollectedListener(weakly(m.get(), &CollectPickupMission::onPickupCollected));
    return m;
}

void CollectPickupMission::onPickupCollected(PickupClass pickupClass) {
    if (_closed || !itemMatches(_item, pickupClass)) return;
    // With the default GREATER_EQUAL and amount 5, four matching pickups leave the mission pending
    // and the fifth completes it.
    countOne();
    evaluate();
}

// LESS_EQUAL makes the amount the most deaths allowed: with amount 2 the mission starts completed,
// stays so at counts 1 and 2, and a third death breaks the relation.
DieMission::DieMission(int index, const std::string& description, PickupClass reward, int rewardAmount,
                       const DataMap& parameters)
    : CountingMission(MissionClass::Die, index, description, reward, rewardAmount, parameters,
                      MissionValueCondition::LESS_EQUAL) {}

engine::RefPtr<DieMission> DieMission::create(int index, const std::string& description, PickupClass reward,
                                              int rewardAmount, const DataMap& parameters) {
    engine::RefPtr<DieMission> m(new DieMission(index, description, reward, rewardAmount, parameters));
    PlayerManager::getInstance()->addCharacterDiedListener(weakly(m.get(), &DieMission::onCharacterDied));
    return m;
}

void DieMission::onCharacterDied() {
    if (_closed) return;
    countOne();
    evaluate();
}

FindObjectMission::FindObjectMission(int index, const std::string& description, PickupClass reward, int rewardAmount)
    : MissionProperty(MissionClass::Find, index, description, reward, rewardAmount) {}

engine::RefPtr<FindObjectMission> FindObjectMission::create(int index, const std::string& description,
                                                            PickupClass reward, int rewardAmount,
                                                            const DataMap& parameters, const std::string& source) {
    engine::RefPtr<FindObjectMission> m(new FindObjectMission(index, description, reward, rewardAmount));
    for (const auto& [name, value] : parameters) {
        const int count = value.isNumber() ? value.asInt() : 0;
        // A name wanted 0 times could never be crossed off, and the mission never complete.
        if (count <= 0) {
            reportDataError(source, name, "a find count of at least 1 is needed; the name is dropped");
            continue;
        }
        m->_wanted[name] = count;
    }
    PlayerManager::getInstance()->addObjectFoundListener(weakly(m.get(), &FindObjectMission::onObjectFound));
    return m;
}

void FindObjectMission::onObjectFound(const ObjectFoundEvent& e) {
    // Finds cannot undo a completed mission, so unlike the counting missions this one stops at
    // completion as well.
    if (_completed || _closed) return;
    auto it = _wanted.find(e.objectName);
    // A name wanted twice goes from 2 to 1 on the first find and is erased on the second.
    if (it != _wanted.end() && --it->second <= 0) _wanted.erase(it);
    if (_wanted.empty()) _completed = true;
}
