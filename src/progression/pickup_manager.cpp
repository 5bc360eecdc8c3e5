/*
 * Reads the shop catalogue once, at construction, into a list in file order and an index by class
 * that share the same items; lookups answer with plain pointers that the catalogue keeps owning.
 */
#include "progression/pickup_manager.hpp"

#include <set>

#include "data/data_error.hpp"
#include "progression/catalogue_file.hpp"

PickupManager::PickupManager() { load(); }

void PickupManager::load() {
    const char* file = PickupProperty::FILE_NAME;
    std::set<std::string> ids;
    for (const DataValue& entry : progression::catalogueList(file, progression::readCatalogueFile(file), "")) {
        if (entry.getType() != DataValue::Type::MAP) {
            reportDataError(file, "", "an entry that is not an object is skipped");
            continue;
        }
        auto item = PropertyProtocol::createProperty<PickupProperty>(entry.asValueMap());
        // PickupProperty::init() reports why it refuses a record, so nothing is added here.
        if (!item) continue;
        // Two items on one stock key would share (and double count) the stock.
        if (!ids.insert(item->getId()).second) {
            reportDataError(file, "id", "a second item \"" + item->getId() + "\" is skipped");
            continue;
        }
        // Assignment lets the last item of a class win here, while _items keeps them all. The next
        // line moves item away, so this has to come first.
        _byClass[item->getType()] = item;
        _items.push_back(std::move(item));
    }
}

PickupProperty* PickupManager::getPickupByClass(PickupClass pickupClass) const {
    auto it = _byClass.find(pickupClass);
    return it == _byClass.end() ? nullptr : it->second.get();
}

PickupProperty* PickupManager::getPickupById(const std::string& id) const {
    for (const auto& item : _items)
        if (item->getId() == id) return item.get();
    return nullptr;
}
