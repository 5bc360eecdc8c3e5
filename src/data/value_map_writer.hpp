#pragma once

#include <string>

#include "data/data_value.hpp"

namespace Lirana {

// Sets entries of a map it does not own; calls chain.
class ValueMapWriter {
public:
    explicit ValueMapWriter(DataMap& map) : _map(map) {}

    ValueMapWriter& write(const std::string& key, int value);
    ValueMapWriter& write(const std::string& key, float value);
    ValueMapWriter& write(const std::string& key, const std::string& value);
    ValueMapWriter& write(const std::string& key, const char* value);

    DataMap& getMap() { return _map; }

private:
    DataMap& _map;
};

}  // namespace Lirana
