/*
 * Each entity gets two maps here: the free values that the accessors work on, and a copy of the
 * properties it was placed with. inflate() picks one source for the first map, builds the
 * component through create(), and only then stores the second, because init() empties it.
 */
#include "game/components/data/data_component.hpp"

#include "data/data_index_manager.hpp"
#include "game/factory/component_registry.hpp"
#include "quenda/entity.hpp"

engine::RefPtr<DataComponent> DataComponent::create(DataMap data) {
    return createPooled<DataComponent>(std::move(data));
}

bool DataComponent::init(DataMap data) {
    _data = std::move(data);
    _instance.clear();
    return true;
}

void DataComponent::onIntoPool() {
    _data.clear();
    _instance.clear();
}

// A found value is handed out by reference into the map, so it must not be held past a remove() of
// its key or the component's return to the pool.
const DataValue& DataComponent::get(const std::string& key) const {
    auto it = _data.find(key);
    return it == _data.end() ? DataValue::Null : it->second;
}

engine::RefPtr<Quenda::Component> DataComponent::inflate(const DataMap& record, const DataMap* instance) {
    // A map object's property can only be text: "@{...}" carries an object.
    DataValue data = instance ? DataIndexManager::getValueOrMap("data", *instance, DataValue::Null) : DataValue::Null;
    // An instance value that is not a map is dropped for the record's; the two are never merged.
    if (!data.isMap()) data = DataIndexManager::getValueOrMap("data", record, DataValue::Null);
    engine::RefPtr<DataComponent> c = create(data.isMap() ? std::move(data.asValueMap()) : DataMap());
    if (!c) return nullptr;
    if (instance) c->_instance = *instance;
    return c;
}

void DataComponent::registerKind() { ComponentRegistry::registerKind(KIND, classId(), &DataComponent::inflate); }
