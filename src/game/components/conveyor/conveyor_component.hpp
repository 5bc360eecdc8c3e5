#pragma once

#include <set>

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "quenda/component.hpp"

// A surface that moves what stands on it: its speed along the surface, for the kinds of fixture
// it accepts.
class ConveyorComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(ConveyorComponent)
public:
    static constexpr const char* KIND = "conveyor";

    static engine::RefPtr<ConveyorComponent> create(float speed = 0, std::set<PhysicsTag> tags = {});
    bool init(float speed, std::set<PhysicsTag> tags);
    void onIntoPool() override { _tags.clear(); }

    // From the prototype's "conveyor" record; "conveyor_"-prefixed instance keys win.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    static void registerKind();

    // Metres per second; positive moves right.
    float getSpeed() const { return _speed; }
    void setSpeed(float v) { _speed = v; }
    const std::set<PhysicsTag>& getTags() const { return _tags; }
    bool isAccepting(PhysicsTag tag) const { return _tags.count(tag) != 0; }

private:
    friend class Quenda::Component;
    ConveyorComponent() = default;

    float _speed = 0;
    std::set<PhysicsTag> _tags;
};
