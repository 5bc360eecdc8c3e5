#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/data_enums.hpp"
#include "engine/base/ref.hpp"
#include "engine/base/singleton.hpp"
#include "progression/pickup_property.hpp"

// The read-only catalogue of shop items from "shopitems.edt", loaded on first use.
class PickupManager : public engine::Ref, public engine::Singleton<PickupManager> {
public:
    using Items = std::vector<engine::RefPtr<PickupProperty>>;

    // The item of a class; a later item of the same class replaces an earlier one. Null when none.
    PickupProperty* getPickupByClass(PickupClass pickupClass) const;
    // Null for an unknown id.
    PickupProperty* getPickupById(const std::string& id) const;
    // The accepted items in file order (the shop and the preparation screen list them).
    const Items& getPickups() const { return _items; }

private:
    friend class engine::Singleton<PickupManager>;
    PickupManager();
    void load();

    Items _items;
    std::map<PickupClass, engine::RefPtr<PickupProperty>> _byClass;
};
