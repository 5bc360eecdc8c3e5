/*
 * Supplies the concrete achievement kinds, which differ in the number they take from an event. The
 * base's init calls readClassKeys to set what is counted, and its processEvent calls countOf and
 * adds the result to the current tier. Item achievements share one key reader and differ in the
 * event map they look up; the kill and death ones need no key of their own and take the event's
 * totals.
 */
#pragma once

#include "progression/achievement_property.hpp"

// Counts of one item class from one of the event's maps.
class ItemAchievement : public AchievementProperty {
public:
    PickupClass getItem() const { return _item; }

protected:
    using AchievementProperty::AchievementProperty;
    void readClassKeys(const engine::ValueMap& definition) override;
    // Set by readClassKeys; stays None when the definition names no known item.
    PickupClass _item = PickupClass::None;
};

class UsePickupAchievement : public ItemAchievement {
public:
    UsePickupAchievement() : ItemAchievement(AchievementClass::Use) {}

protected:
    int countOf(const AchievementEvent& e) const override { return AchievementEvent::countOf(e.used, _item); }
};

class CollectPickupAchievement : public ItemAchievement {
public:
    CollectPickupAchievement() : ItemAchievement(AchievementClass::Collect) {}

protected:
    int countOf(const AchievementEvent& e) const override { return AchievementEvent::countOf(e.collected, _item); }
};

class BuyItemAchievement : public ItemAchievement {
public:
    BuyItemAchievement() : ItemAchievement(AchievementClass::Buy) {}

protected:
    int countOf(const AchievementEvent& e) const override { return AchievementEvent::countOf(e.bought, _item); }
};

class KillMonsterAchievement : public AchievementProperty {
public:
    KillMonsterAchievement() : AchievementProperty(AchievementClass::Kill) {}

protected:
    int countOf(const AchievementEvent& e) const override { return e.killed; }
};

class DieAchievement : public AchievementProperty {
public:
    DieAchievement() : AchievementProperty(AchievementClass::Die) {}

protected:
    int countOf(const AchievementEvent& e) const override { return e.died; }
};

class UnlockWorldAchievement : public AchievementProperty {
public:
    UnlockWorldAchievement() : AchievementProperty(AchievementClass::Unlock) {}
    const std::string& getWorldId() const { return _world; }

protected:
    int countOf(const AchievementEvent& e) const override;
    void readClassKeys(const engine::ValueMap& definition) override;

private:
    // Compared with the event's world ids as an exact, case-sensitive string.
    std::string _world;
};
