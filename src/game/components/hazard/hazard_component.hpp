#pragma once

#include <set>
#include <string>

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "quenda/component.hpp"

// Something that hurts what touches it: its class, the fixture tags it hurts, whether it stays after
// hurting, whether it counts as a monster's, and the prototype left in its place when it dies.
class HazardComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(HazardComponent)
public:
    static constexpr const char* KIND = "hazard";

    static engine::RefPtr<HazardComponent> create(HazardClass hazardClass = HazardClass::None,
                                                  std::set<PhysicsTag> tags = {});
    bool init(HazardClass hazardClass, std::set<PhysicsTag> tags);
    void onIntoPool() override;

    // From the prototype's "hazard" record; "hazard_"-prefixed instance keys win.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    // A hazard has nothing to finish once the entity is built; its "init" entry is accepted.
    static void initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance);
    static void registerKind();

    HazardClass getHazardClass() const { return _class; }
    const std::set<PhysicsTag>& getTags() const { return _tags; }
    bool isHurting(PhysicsTag tag) const { return _tags.count(tag) != 0; }
    bool isPersistent() const { return _persistent; }
    bool isFromMonster() const { return _fromMonster; }
    // A prototype of the level's data; empty for none.
    const std::string& getLeftover() const { return _leftover; }

private:
    friend class Quenda::Component;
    HazardComponent() = default;

    HazardClass _class = HazardClass::None;
    std::set<PhysicsTag> _tags;
    bool _persistent = true;
    bool _fromMonster = false;
    std::string _leftover;
};
