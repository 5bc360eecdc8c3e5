#pragma once

#include "data/property_protocol.hpp"

// A record class whose state is also saved: restored from and written to a record.
class SaveablePropertyProtocol : public PropertyProtocol {
public:
    ~SaveablePropertyProtocol() override = default;
    bool init(const engine::ValueMap& record) override { return PropertyProtocol::init(record); }
    virtual bool loadFromData(const engine::ValueMap& /*record*/) { return true; }
    virtual void convertToData(engine::ValueMap& /*record*/) const {}
};
