#pragma once

#include <string>

#include "data/data_value.hpp"
#include "data/value_map_writer.hpp"

// A map filled through a writer and handed on whole (analytics parameters).
class ValueMapBuilder : public DataMap {
public:
    ValueMapBuilder() = default;
    Lirana::ValueMapWriter writer() { return Lirana::ValueMapWriter(*this); }
    template <typename T>
    ValueMapBuilder& write(const std::string& key, T value) {
        writer().write(key, value);
        return *this;
    }
    const DataMap& getMap() const { return *this; }
};
