#pragma once

#include <string>

#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "quenda/component.hpp"

// Free per-entity values under dotted keys ("portal.visited", ...) and a copy of the map object's
// properties the entity was placed with.
class DataComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(DataComponent)
public:
    static constexpr const char* KIND = "data";

    static engine::RefPtr<DataComponent> create(DataMap data = {});
    bool init(DataMap data);
    void onIntoPool() override;

    // "data" of the instance when it is an object, else the record's "data"; the whole instance is kept.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    static void registerKind();

    // Null when the key is absent.
    const DataValue& get(const std::string& key) const;
    void set(const std::string& key, DataValue value) { _data[key] = std::move(value); }
    bool has(const std::string& key) const { return _data.count(key) != 0; }
    void remove(const std::string& key) { _data.erase(key); }
    const DataMap& getData() const { return _data; }
    DataMap& getData() { return _data; }
    const DataMap& getInstanceProperties() const { return _instance; }

private:
    friend class Quenda::Component;
    DataComponent() = default;

    DataMap _data;
    DataMap _instance;
};
