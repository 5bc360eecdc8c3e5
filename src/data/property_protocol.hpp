#pragma once

#include "engine/base/ref.hpp"
#include "engine/base/value.hpp"

// Base of every record class built from a data record.
class PropertyProtocol : public engine::Ref {
public:
    ~PropertyProtocol() override = default;
    virtual bool init(const engine::ValueMap& /*record*/) { return true; }

    // A new T initialised from the record; none (and T destroyed) when its init fails.
    template <typename T>
    static engine::RefPtr<T> createProperty(const engine::ValueMap& record) {
        engine::RefPtr<T> property(new T());
        if (!property->init(record)) return nullptr;
        return property;
    }
};
