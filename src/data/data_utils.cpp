#include "data/data_utils.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "data/data_error.hpp"
#include "engine/assets/file_utils.hpp"

namespace Lirana {

namespace {

uint32_t rotl(uint32_t v, unsigned n) {
    n &= 31;
    return n == 0 ? v : (v << n) | (v >> (32 - n));
}

void xorWithKey(std::string_view key, const uint8_t* in, uint8_t* out, size_t size) {
    const size_t k = key.size();
    const auto* kb = reinterpret_cast<const uint8_t*>(key.data());
    size_t i = 0;
    while (i < size) {
        size_t n = size - i < k ? size - i : k;
        for (size_t j = 0; j < n; ++j) out[i + j] = in[i + j] ^ kb[j];
        i += n;
    }
}

int writeBytes(const std::string& name, const void* data, size_t size) {
    if (!engine::FileUtils::isSafeRelativeName(name)) return DataUtils::CANNOT_OPEN;
    auto& fu = engine::FileUtils::getInstance();
    const std::string& dir = fu.getWritablePath();
    if (dir.empty()) return DataUtils::CANNOT_OPEN;
    std::string path = dir + name;
    if (!fu.writeDataToFile(data, size, path)) {
        // The temporary file goes next to the target: if that directory takes no new file, the target
        // could not be opened; otherwise the bytes did not all reach the disk.
        std::string parent = path.substr(0, path.find_last_of('/') + 1);
        struct stat st {};
        bool isDir = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return isDir || ::access(parent.c_str(), W_OK) != 0 ? DataUtils::CANNOT_OPEN : DataUtils::SHORT_WRITE;
    }
    return DataUtils::WRITTEN;
}

}  // namespace

uint32_t DataUtils::calculateChecksum(const char* text, long length) {
    if (!text) return 0;
    size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    return calculateChecksum(reinterpret_cast<const uint8_t*>(text), n);
}

uint32_t DataUtils::calculateChecksum(const uint8_t* data, size_t size) {
    // c = rotl(c, 4) ^ b is linear in XOR and rotating eight times by 4 is the identity, so byte i
    // contributes rotl(b, 4 * (size - 1 - i)): fold the bytes into eight lanes by position, then rotate
    // each lane once. The same result as the byte loop, at memory speed.
    uint64_t acc = 0;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, data + i, 8);
        acc ^= w;
    }
    uint8_t lanes[8];
    for (int j = 0; j < 8; ++j) lanes[j] = static_cast<uint8_t>(acc >> (8 * j));  // lane j: i % 8 == j
    for (; i < size; ++i) lanes[i & 7] ^= data[i];
    uint32_t c = 0;
    for (size_t j = 0; j < 8; ++j) c ^= rotl(lanes[j], static_cast<unsigned>(4 * ((size - 1 - j) & 7)));
    return c;
}

int DataUtils::encodeString(std::string_view key, char* buffer, long length) {
    if (key.empty() || !buffer) return static_cast<int>(key.size());
    size_t n = length < 0 ? std::strlen(buffer) : static_cast<size_t>(length);
    auto* p = reinterpret_cast<uint8_t*>(buffer);
    xorWithKey(key, p, p, n);
    return static_cast<int>(key.size());
}

std::optional<std::vector<uint8_t>> DataUtils::encodeText(std::string_view key, std::string_view json) {
    if (key.empty()) return std::nullopt;
    std::vector<uint8_t> out(json.size() + 4);
    uint32_t c = calculateChecksum(reinterpret_cast<const uint8_t*>(json.data()), json.size());
    for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(c >> (8 * b));
    xorWithKey(key, reinterpret_cast<const uint8_t*>(json.data()), out.data() + 4, json.size());
    return out;
}

std::optional<std::vector<uint8_t>> DataUtils::encode(std::string_view key, const DataValue& value) {
    if (key.empty()) return std::nullopt;
    std::string json = JsonUtils::getJsonFromValue(value, false);
    if (json.empty()) return std::nullopt;
    return encodeText(key, json);
}

DataUtils::DecodeStatus DataUtils::decode(std::string_view key, const uint8_t* data, size_t size, DataValue& out,
                                          JsonParseError* error) {
    out = DataValue();
    // Shorter than its checksum: nothing to decode (never read past the data).
    if (size < 4 || key.empty()) return DecodeStatus::TOO_SHORT;
    uint32_t stored = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                      static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    size_t n = size - 4;
    std::unique_ptr<char[]> text(new char[n + 1]);
    xorWithKey(key, data + 4, reinterpret_cast<uint8_t*>(text.get()), n);
    text[n] = '\0';
    if (calculateChecksum(reinterpret_cast<const uint8_t*>(text.get()), n) != stored)
        return DecodeStatus::CHECKSUM_MISMATCH;
    if (error) {
        // Positions are reported on the decoded text as it stands.
        std::string_view view(text.get(), n);
        if (!JsonUtils::parse(view, out, error)) return DecodeStatus::NOT_JSON;
        return DecodeStatus::OK;
    }
    return JsonUtils::parseInPlace(text.get(), n, out) ? DecodeStatus::OK : DecodeStatus::NOT_JSON;
}

DataValue DataUtils::decode(std::string_view key, const uint8_t* data, size_t size) {
    DataValue v;
    decode(key, data, size, v);
    return v;
}

const char* DataUtils::describe(DecodeStatus status) {
    switch (status) {
        case DecodeStatus::OK: return "ok";
        case DecodeStatus::TOO_SHORT: return "too short for its checksum";
        case DecodeStatus::CHECKSUM_MISMATCH: return "checksum mismatch";
        case DecodeStatus::NOT_JSON: return "not JSON";
    }
    return "?";
}

std::optional<std::vector<uint8_t>> DataUtils::readBytes(const std::string& name) {
    if (!engine::FileUtils::isSafeRelativeName(name)) return std::nullopt;
    auto& fu = engine::FileUtils::getInstance();
    const std::string& dir = fu.getWritablePath();
    if (!dir.empty()) {
        std::string path = dir + name;
        // A file the game wrote shadows the asset, also when it is corrupt.
        if (fu.byteSource().exists(path)) return fu.byteSource().read(path);
    }
    return fu.getDataFromFile(name);
}

DataValue DataUtils::readFromFile(const std::string& name) {
    auto bytes = readBytes(name);
    if (!bytes) return DataValue();
    size_t n = bytes->size();
    bytes->push_back(0);
    DataValue v;
    JsonUtils::parseInPlace(reinterpret_cast<char*>(bytes->data()), n, v);
    return v;
}

DataValue DataUtils::readFromFileEncrypted(std::string_view key, const std::string& name) {
    auto bytes = readBytes(name);
    if (!bytes || bytes->empty()) return DataValue();
    return decode(key, bytes->data(), bytes->size());
}

bool DataUtils::readContentEncrypted(std::string_view key, const std::string& name, DataValue& out) {
    out = DataValue();
    auto bytes = readBytes(name);
    if (!bytes) {
        // Why a file that is there cannot be read is in the log already.
        reportDataError(name, "", "missing or unreadable");
        return false;
    }
    DecodeStatus status = decode(key, bytes->data(), bytes->size(), out);
    if (status == DecodeStatus::OK && out.isMap()) return true;
    // A wrong key reads as a checksum mismatch.
    reportDataError(name, "", status == DecodeStatus::OK ? "not an object" : describe(status));
    out = DataValue();
    return false;
}

int DataUtils::writeToFile(const std::string& name, const DataValue& value) {
    if (!engine::FileUtils::isSafeRelativeName(name)) return CANNOT_OPEN;
    std::string json = JsonUtils::getJsonFromValue(value, true);
    if (json.empty()) return SHORT_WRITE;
    return writeBytes(name, json.data(), json.size());
}

int DataUtils::writeToFileEncrypted(std::string_view key, const std::string& name, const DataValue& value) {
    if (!engine::FileUtils::isSafeRelativeName(name) || key.empty()) return CANNOT_OPEN;
    auto bytes = encode(key, value);
    if (!bytes) return SHORT_WRITE;
    return writeBytes(name, bytes->data(), bytes->size());
}

}  // namespace Lirana
