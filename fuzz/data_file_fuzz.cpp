// Encoded and plain data files from untrusted bytes: decoding and parsing must never crash, and
// whatever parses must survive being written and read again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/data_utils.hpp"
#include "data/json_utils.hpp"

using Lirana::DataUtils;
using Lirana::JsonUtils;

namespace {

// Encoding and decoding share this key, so roundTrip can read back what it wrote.
const std::string KEY = "0123456789abcdef";

[[noreturn]] void failWith(const char* what) {
    std::fprintf(stderr, "data_file_fuzz: %s\n", what);
    std::abort();
}

// The number a reader sees after the writer wrote this one.
double writtenNumber(const DataValue& v) {
    char buffer[41];
    // The formatter is offered 40 of the 41 bytes, which keeps one for the terminator.
    size_t n = JsonUtils::formatNumber(v.asDouble(), buffer, sizeof buffer - 1);
    buffer[n] = '\0';
    return std::strtod(buffer, nullptr);
}

// Equal as the writer sees them: numbers compare as written (the "%g" form rounds).
bool sameAsWritten(const DataValue& a, const DataValue& b) {
    bool aNumber = a.getType() == DataValue::Type::INTEGER || a.getType() == DataValue::Type::DOUBLE;
    bool bNumber = b.getType() == DataValue::Type::INTEGER || b.getType() == DataValue::Type::DOUBLE;
    // Integer and double may match each other, since a whole double can be written without a
    // fraction and read back as an integer. A number never equals a non-number.
    if (aNumber || bNumber) return aNumber && bNumber && writtenNumber(a) == writtenNumber(b);
    if (a.getType() != b.getType()) return false;
    if (a.isVector()) {
        const DataList& x = a.asValueVector();
        const DataList& y = b.asValueVector();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!sameAsWritten(x[i], y[i])) return false;
        return true;
    }
    if (a.isMap()) {
        const DataMap& x = a.asValueMap();
        const DataMap& y = b.asValueMap();
        if (x.size() != y.size()) return false;
        // With equal sizes, finding each key of x in y proves the key sets are the same, so no
        // second pass over y is needed.
        for (const auto& [k, v] : x) {
            auto it = y.find(k);
            if (it == y.end() || !sameAsWritten(v, it->second)) return false;
        }
        return true;
    }
    // Both types are equal here and are neither numbers nor containers, so plain equality is
    // enough.
    return a == b;
}

// The compact pass may round numbers, so `second`, which has already been through the writer, is
// the reference for the pretty and encoded passes. Any mismatch aborts, which the fuzzer records
// as a crash.
void roundTrip(const DataValue& first) {
    std::string compact = JsonUtils::getJsonFromValue(first, false);
    // Even a null or an empty map has JSON text, so an empty string counts as failure.
    if (compact.empty()) failWith("a parsed tree has no JSON form");
    DataValue second;
    if (!JsonUtils::parse(compact, second)) failWith("the compact form does not parse");
    if (!sameAsWritten(first, second)) failWith("the compact form reads back different");

    DataValue pretty;
    if (!JsonUtils::parse(JsonUtils::getJsonFromValue(second, true), pretty))
        failWith("the pretty form does not parse");
    if (!sameAsWritten(pretty, second)) failWith("the pretty form reads back different");

    auto bytes = DataUtils::encode(KEY, second);
    if (!bytes) failWith("a parsed tree does not encode");
    DataValue third;
    if (DataUtils::decode(KEY, bytes->data(), bytes->size(), third) != DataUtils::DecodeStatus::OK)
        failWith("an encoded tree does not decode");
    if (!sameAsWritten(third, second)) failWith("the encoded form reads back different");
}

}  // namespace

// The same bytes are tried in both formats independently. Rejected input is a normal outcome; only
// a tree that was accepted goes on to roundTrip.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As an encoded file.
    DataValue decoded;
    if (DataUtils::decode(KEY, data, size, decoded) == DataUtils::DecodeStatus::OK) roundTrip(decoded);
    // As a plain file.
    DataValue parsed;
    // The view carries an explicit size because the input has no terminator and may contain zero
    // bytes.
    if (JsonUtils::parse(std::string_view(reinterpret_cast<const char*>(data), size), parsed)) roundTrip(parsed);
    return 0;
}
