// Property-list text from outside (sprite sheets, particle descriptions): reading must never crash,
// hang or recurse without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/plist_reader.hpp"
#include "engine/base/log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::setLogSink([](engine::LogLevel, std::string_view) {}), true);
    (void)quiet;
    auto result = engine::PlistReader::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (result.ok() && result.value.isMap()) {
        // Reading a sheet touches nested dictionaries and numeric conversions.
        for (const auto& [key, value] : result.value.asValueMap()) {
            (void)key;
            (void)value.asFloat();
            (void)value.asString();
        }
    }
    return 0;
}
