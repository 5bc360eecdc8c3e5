/*
 * Sorts missions into two kinds: those that count events against a target and one that crosses
 * names off a list. The counting base holds the target, relation and count; its subclasses feed it
 * from one event each, some with filters for monster, item or hero state. The constructors are not
 * public, so missions are made by create(), which also subscribes them to their event.
 */
#pragma once

#include <map>
#include <string>

#include "progression/mission_property.hpp"
#include "progression/player_events.hpp"

// A mission that counts events and compares the count with a target by a relation.
class CountingMission : public MissionProperty {
public:
    int getTarget() const { return _target; }
    int getCount() const { return _count; }
    MissionValueCondition getRelation() const { return _relation; }

protected:
    CountingMission(MissionClass c, int index, std::string description, PickupClass reward, int rewardAmount,
                    const DataMap& parameters, MissionValueCondition defaultRelation);
    // Failed closes the mission; satisfied completes it; pending leaves both flags.
    void evaluate();
    // Changes the count alone; the handler has to call evaluate() afterwards for the flags to
    // follow.
    void countOne();

    int _target = 0;
    // The data's relation if it names one, otherwise the default each subclass passes in.
    MissionValueCondition _relation = MissionValueCondition::GREATER_EQUAL;
    // Grows by one at a time and never falls, so an upper limit once exceeded stays exceeded.
    int _count = 0;
};

// Hero-state requirements of kill and use missions.
struct HeroStateRequirements {
    // Each field is a requirement for MissionTrivalueCheck: 1 wants the flag set, -1 wants it
    // clear, 0 does not care.
    int walking = 0;
    int jumping = 0;
    int stomping = 0;
    int shooting = 0;
    static HeroStateRequirements read(const DataMap& parameters);
    bool accept(bool walking, bool jumping, bool stomping, bool shooting) const;
};

// Counts kills; name, hero state and item must all fit, and each of them can be left open.
class KillMonsterMission : public CountingMission {
public:
    static engine::RefPtr<KillMonsterMission> create(int index, const std::string& description, PickupClass reward,
                                                     int rewardAmount, const DataMap& parameters);
    void onMonsterKilled(const MonsterKilledEvent& event);

private:
    KillMonsterMission(int index, const std::string& description, PickupClass reward, int rewardAmount,
                       const DataMap& parameters);
    std::string _name;  // empty: any monster
    HeroStateRequirements _state;
    PickupClass _item = PickupClass::None;
};

class UsePickupMission : public CountingMission {
public:
    static engine::RefPtr<UsePickupMission> create(int index, const std::string& description, PickupClass reward,
                                                   int rewardAmount, const DataMap& parameters);
    void onPickupUsed(const PickupUsedEvent& event);

private:
    UsePickupMission(int index, const std::string& description, PickupClass reward, int rewardAmount,
                     const DataMap& parameters);
    HeroStateRequirements _state;
    // None accepts every class of pickup.
    PickupClass _item = PickupClass::None;
};

class CollectPickupMission : public CountingMission {
public:
    static engine::RefPtr<CollectPickupMission> create(int index, const std::string& description, PickupClass reward,
                                                       int rewardAmount, const DataMap& parameters);
    void onPickupCollected(PickupClass pickupClass);

private:
    CollectPickupMission(int index, const std::string& description, PickupClass reward, int rewardAmount,
                         const DataMap& parameters);
    PickupClass _item = PickupClass::None;
};

// Has no filter: each death counts, and the default relation makes the target an upper limit.
class DieMission : public CountingMission {
public:
    static engine::RefPtr<DieMission> create(int index, const std::string& description, PickupClass reward,
                                             int rewardAmount, const DataMap& parameters);
    void onCharacterDied();

private:
    DieMission(int index, const std::string& description, PickupClass reward, int rewardAmount,
               const DataMap& parameters);
};

// Every parameter names an object and how many times it must be found; it never fails.
class FindObjectMission : public MissionProperty {
public:
    // The source names the data in error reports about dropped entries.
    static engine::RefPtr<FindObjectMission> create(int index, const std::string& description, PickupClass reward,
                                                    int rewardAmount, const DataMap& parameters,
                                                    const std::string& source = "missions");
    void onObjectFound(const ObjectFoundEvent& event);
    // Names still wanted, with the finds each still needs.
    const std::map<std::string, int>& getWanted() const { return _wanted; }

private:
    FindObjectMission(int index, const std::string& description, PickupClass reward, int rewardAmount);
    // Counts here are at least 1; an entry is erased when its last find arrives, and an empty map
    // is what completes the mission.
    std::map<std::string, int> _wanted;
};
