#pragma once

#include <string>

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "quenda/component.hpp"

// Something the hero collects by touching it: its class decides the effect, the value how much
// (coins, shurikens, seconds). A power pickup keeps its power-state record, a hidden one the
// prototype it reveals; either may leave a prototype behind when taken.
class PickupComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(PickupComponent)
public:
    static constexpr const char* KIND = "pickup";

    static engine::RefPtr<PickupComponent> create(PickupClass pickupClass = PickupClass::None, int value = 0);
    bool init(PickupClass pickupClass, int value);
    void onIntoPool() override;
    // Lets go of what the class held (the power record, the revealed prototype).
    void cleanup();

    // From the prototype's "pickup" record; the instance may give "item" and "leftover".
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    static void registerKind();

    PickupClass getPickupClass() const { return _class; }
    int getValue() const { return _value; }
    // Class Power: the power-state description, empty otherwise.
    const DataMap& getPower() const { return _power; }
    // Class Hidden: the prototype name and record revealed; empty when unknown.
    const std::string& getItemName() const { return _itemName; }
    const DataMap& getItem() const { return _item; }
    // The prototype left in its place; empty for none.
    const std::string& getLeftover() const { return _leftover; }

private:
    friend class Quenda::Component;
    PickupComponent() = default;
    void readClassPayload(const DataMap& record, const DataMap* instance);

    PickupClass _class = PickupClass::None;
    int _value = 0;
    DataMap _power;
    std::string _itemName;
    DataMap _item;
    std::string _leftover;
};
