#pragma once

#include <string>

#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "quenda/component.hpp"

// What a monster is worth and how much it takes: its name (missions count kills by it), hit points,
// points by kind of kill, and whether stomps, bullets or its arms count.
class MonsterComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(MonsterComponent)
public:
    static constexpr const char* KIND = "monster";
    static constexpr int DEFAULT_HP = 1;

    // One hit point, stompable, shootable, deadly arms, no points.
    static engine::RefPtr<MonsterComponent> create();
    bool init();
    void onIntoPool() override;

    // From the prototype's "monster" record; "monster_"-prefixed instance keys win.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    static void registerKind();

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    int getHp() const { return _hp; }
    int getMaxHp() const { return _maxHp; }
    // Both current and maximum; below 1 becomes 1.
    void setHp(int hp);
    // One hit point less (never below 0); answers what is left.
    int takeHit();
    bool isStompable() const { return _stompable; }
    void setStompable(bool v) { _stompable = v; }
    bool isShootable() const { return _shootable; }
    void setShootable(bool v) { _shootable = v; }
    bool hasDeadlyArms() const { return _deadlyArms; }
    void setDeadlyArms(bool v) { _deadlyArms = v; }

    // Points for a kill of that kind ("stomp", "normal", "special"); 0 when the record has none.
    int getScores(const std::string& event) const;
    const DataMap& getScoring() const { return _scoring; }

private:
    friend class Quenda::Component;
    MonsterComponent() = default;

    std::string _name;
    DataMap _scoring;
    int _hp = DEFAULT_HP;
    int _maxHp = DEFAULT_HP;
    bool _stompable = true;
    bool _shootable = true;
    bool _deadlyArms = true;
};
