/*
 * Stores values in the caller's map, replacing an entry already under the key, so the last write
 * of a key wins.
 */
#include "data/value_map_writer.hpp"

namespace Lirana {

// A bool argument picks this form, so true is stored as 1; a double fits int and float equally
// well and does not compile without a cast.
ValueMapWriter& ValueMapWriter::write(const std::string& key, int value) {
    _map.insert_or_assign(key, DataValue(value));
    return *this;
}
ValueMapWriter& ValueMapWriter::write(const std::string& key, float value) {
    _map.insert_or_assign(key, DataValue(value));
    return *this;
}
ValueMapWriter& ValueMapWriter::write(const std::string& key, const std::string& value) {
    _map.insert_or_assign(key, DataValue(value));
    return *this;
}
ValueMapWriter& ValueMapWriter::write(const std::string& key, const char* value) {
    _map.insert_or_assign(key, DataValue(value));
    return *this;
}

}  // namespace Lirana
