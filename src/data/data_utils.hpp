#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_value.hpp"
#include "data/json_utils.hpp"

namespace Lirana {

// Plain JSON files and encoded files: a 4-byte little-endian checksum of the plain text, then the text
// XOR-ed with the key. Readers look in the writable directory first, then the search paths; writers
// write to the writable directory. Names are relative: absolute ones and ".." are refused.
class DataUtils {
public:
    enum WriteResult { WRITTEN = 0, CANNOT_OPEN = 1, SHORT_WRITE = 2 };
    enum class DecodeStatus { OK, TOO_SHORT, CHECKSUM_MISMATCH, NOT_JSON };

    static DataValue readFromFile(const std::string& name);
    static int writeToFile(const std::string& name, const DataValue& value);
    static DataValue readFromFileEncrypted(std::string_view key, const std::string& name);
    // The same for the content files the game needs, all objects: one that is missing, unreadable or does not
    // decode to an object is a data error naming it, and the answer is false (out null).
    static bool readContentEncrypted(std::string_view key, const std::string& name, DataValue& out);
    static int writeToFileEncrypted(std::string_view key, const std::string& name, const DataValue& value);

    // A negative length means up to the terminating NUL.
    static uint32_t calculateChecksum(const char* text, long length);
    static uint32_t calculateChecksum(const uint8_t* data, size_t size);
    // XOR in place (the same operation both ways); answers the key's length.
    static int encodeString(std::string_view key, char* buffer, long length);
    static int decodeString(std::string_view key, char* buffer, long length) {
        return encodeString(key, buffer, length);
    }

    // The bytes of an encoded file, from memory. Empty when the key is empty or the value has no JSON form.
    static std::optional<std::vector<uint8_t>> encode(std::string_view key, const DataValue& value);
    static std::optional<std::vector<uint8_t>> encodeText(std::string_view key, std::string_view json);
    static DecodeStatus decode(std::string_view key, const uint8_t* data, size_t size, DataValue& out,
                               JsonParseError* error = nullptr);
    static DataValue decode(std::string_view key, const uint8_t* data, size_t size);
    static const char* describe(DecodeStatus status);

    // The bytes a reader would see for this name: the writable directory's file, else the search paths'.
    static std::optional<std::vector<uint8_t>> readBytes(const std::string& name);
};

}  // namespace Lirana
