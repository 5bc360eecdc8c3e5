#include "data/json_utils.hpp"

#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Lirana {

namespace {

// Builds the tree with explicit stacks: finished values wait on one stack until their container ends,
// then move into a container reserved to its exact size.
class TreeBuilder {
public:
    explicit TreeBuilder(int maxDepth) : _maxDepth(maxDepth) {
        _values.reserve(64);
        _keys.reserve(64);
    }

    bool Null() { return push(DataValue()); }
    bool Bool(bool b) { return push(DataValue(b)); }
    bool Int(int i) { return push(DataValue(i)); }
    bool Uint(unsigned u) { return push(u <= INT_MAX ? DataValue(static_cast<int>(u)) : DataValue(double(u))); }
    bool Int64(int64_t i) { return push(DataValue(static_cast<double>(i))); }
    bool Uint64(uint64_t u) { return push(DataValue(static_cast<double>(u))); }
    // The reader turns a few numbers just past the double range (9e308) into infinity instead of
    // refusing them as it does larger ones; refuse them too, no tree holds a number it cannot write.
    bool Double(double d) {
        if (!std::isfinite(d)) {
            _numberTooBig = true;
            return false;
        }
        return push(DataValue(d));
    }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
    bool String(const char* s, rapidjson::SizeType n, bool) { return push(DataValue(std::string_view(s, n))); }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        _keys.emplace_back(s, n);
        return true;
    }
    bool StartObject() { return enter(); }
    bool StartArray() { return enter(); }

    bool EndObject(rapidjson::SizeType count) {
        --_depth;
        if (count > _values.size() || count > _keys.size()) return false;
        DataMap map;
        map.reserve(count);
        size_t vbase = _values.size() - count;
        size_t kbase = _keys.size() - count;
        for (size_t i = 0; i < count; ++i) {
            // A repeated member keeps the last value.
            auto [it, inserted] = map.try_emplace(std::string(_keys[kbase + i]), std::move(_values[vbase + i]));
            if (!inserted) it->second = std::move(_values[vbase + i]);
        }
        _values.resize(vbase);
        _keys.resize(kbase);
        return push(DataValue(std::move(map)));
    }

    bool EndArray(rapidjson::SizeType count) {
        --_depth;
        if (count > _values.size()) return false;
        DataList list;
        list.reserve(count);
        size_t base = _values.size() - count;
        for (size_t i = base; i < _values.size(); ++i) list.push_back(std::move(_values[i]));
        _values.resize(base);
        return push(DataValue(std::move(list)));
    }

    bool depthExceeded() const { return _depthExceeded; }
    bool numberTooBig() const { return _numberTooBig; }
    DataValue takeRoot() { return _values.size() == 1 ? std::move(_values[0]) : DataValue(); }

private:
    bool push(DataValue&& v) {
        _values.push_back(std::move(v));
        return true;
    }
    bool enter() {
        if (++_depth > _maxDepth) {
            _depthExceeded = true;
            return false;
        }
        return true;
    }

    std::vector<DataValue> _values;
    // Keys point into the text being parsed, which outlives the parse.
    std::vector<std::string_view> _keys;
    int _depth = 0;
    int _maxDepth;
    bool _depthExceeded = false;
    bool _numberTooBig = false;
};

constexpr unsigned PARSE_FLAGS = rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag;

void fillError(JsonParseError* error, const char* text, size_t size, size_t offset, std::string message) {
    if (!error) return;
    if (offset > size) offset = size;
    error->offset = offset;
    error->line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++error->line;
            lineStart = i + 1;
        }
    error->column = offset - lineStart + 1;
    error->message = std::move(message);
}

template <typename W>
bool writeValue(W& w, const DataValue& v, int depth, JsonUtils::NumberForm numbers) {
    if (depth > JsonUtils::MAX_DEPTH) return false;
    switch (v.getType()) {
        case DataValue::Type::INTEGER: return w.Int(v.asInt());
        case DataValue::Type::FLOAT:
        case DataValue::Type::DOUBLE: {
            double d = v.asDouble();
            if (!std::isfinite(d)) return w.Null();
            char buf[40];
            size_t n = JsonUtils::formatNumber(d, buf, sizeof buf, numbers);
            return w.RawValue(buf, n, rapidjson::kNumberType);
        }
        case DataValue::Type::BOOLEAN: return w.Bool(v.asBool());
        case DataValue::Type::STRING: {
            std::string s = v.asString();
            return w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
        }
        case DataValue::Type::VECTOR: {
            // A container here is nesting level depth + 1: one more than the reader takes is refused.
            if (depth >= JsonUtils::MAX_DEPTH || !w.StartArray()) return false;
            for (const DataValue& e : v.asValueVector())
                if (!writeValue(w, e, depth + 1, numbers)) return false;
            return w.EndArray();
        }
        case DataValue::Type::MAP: {
            if (depth >= JsonUtils::MAX_DEPTH || !w.StartObject()) return false;
            for (const auto& [k, e] : v.asValueMap()) {
                if (!w.Key(k.data(), static_cast<rapidjson::SizeType>(k.size()))) return false;
                if (!writeValue(w, e, depth + 1, numbers)) return false;
            }
            return w.EndObject();
        }
        default: return w.Null();
    }
}

}  // namespace

size_t JsonUtils::formatNumber(double v, char* buffer, size_t size, NumberForm form) {
    if (!std::isfinite(v) || size < 32) {
        if (size >= 5) {
            std::memcpy(buffer, "null", 4);
            return 4;
        }
        return 0;
    }
    // A whole number has no fraction, so it is written exactly (below 2^53): "%g" would turn a large
    // count such as 2147483648 into 2.14748e+09.
    if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) {
        auto r = std::to_chars(buffer, buffer + size, static_cast<int64_t>(v));
        return static_cast<size_t>(r.ptr - buffer);
    }
    // to_chars with a precision is printf's "%g" in the C locale; without one, the shortest round trip.
    auto r = form == NumberForm::SHORTEST ? std::to_chars(buffer, buffer + size, v)
                                          : std::to_chars(buffer, buffer + size, v, std::chars_format::general, 6);
    return static_cast<size_t>(r.ptr - buffer);
}

bool JsonUtils::parseInPlace(char* buffer, size_t size, DataValue& out, JsonParseError* error) {
    out = DataValue();
    if (size > UINT32_MAX / 2) {
        fillError(error, buffer, 0, 0, "text too large");
        return false;
    }
    TreeBuilder builder(MAX_DEPTH);
    rapidjson::InsituStringStream stream(buffer);
    rapidjson::Reader reader;
    rapidjson::ParseResult r = reader.Parse<PARSE_FLAGS>(stream, builder);
    if (!r) {
        std::string message = builder.depthExceeded()  ? "nested deeper than " + std::to_string(MAX_DEPTH) + " levels"
                              : builder.numberTooBig() ? "number too big"
                                                       : rapidjson::GetParseError_En(r.Code());
        fillError(error, buffer, size, r.Offset(), std::move(message));
        return false;
    }
    // The reader stops at a NUL; one inside the text is not the end of it.
    size_t consumed = stream.Tell();
    if (consumed != size) {
        fillError(error, buffer, size, consumed, "unexpected NUL character");
        return false;
    }
    out = builder.takeRoot();
    return true;
}

bool JsonUtils::parse(std::string_view text, DataValue& out, JsonParseError* error) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.data(), text.size());
    copy[text.size()] = '\0';
    bool ok = parseInPlace(copy.get(), text.size(), out, error);
    if (!ok && error) {
        // Recompute the position on the untouched text: in-place parsing rewrites strings.
        fillError(error, text.data(), text.size(), error->offset, std::move(error->message));
    }
    return ok;
}

DataValue JsonUtils::getValueFromJson(std::string_view text) {
    DataValue v;
    parse(text, v);
    return v;
}

std::string JsonUtils::getJsonFromValue(const DataValue& value, bool pretty, NumberForm numbers) {
    rapidjson::StringBuffer buffer;
    bool ok;
    if (pretty) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
        w.SetIndent(' ', 4);
        ok = writeValue(w, value, 0, numbers);
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        ok = writeValue(w, value, 0, numbers);
    }
    if (!ok) return {};
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace Lirana
