/*
 * Implements a tagged union that holds a scalar, string, vector or map and converts between them.
 * The tag says which union member is alive, so the constructors, copyFrom, moveFrom and clear have
 * to keep the two in step. Strings and vectors live inside the union, while both kinds of map sit
 * in a heap box owned through a pointer. The numeric getters read text with parseLeadingNumber and
 * narrow wide numbers with the saturating helpers. The mutable container getters replace a value
 * of another type with an empty container.
 */
#include "engine/base/value.hpp"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <sstream>

namespace engine {

const Value Value::Null;

namespace {
// The const getters return references, so a type mismatch needs an empty container that outlives
// the call.
const ValueVector EMPTY_VECTOR;
const ValueMap EMPTY_MAP;
const ValueMapIntKey EMPTY_INT_MAP;

std::string formatDouble(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}
}  // namespace

// Casting a double outside the range of int is undefined, so the ends are clamped first: 3e9 gives
// INT_MAX and -2.9 truncates to -2. NaN, the one value unequal to itself, gives 0.
int saturateToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

int64_t saturateToInt64(double v) {
    if (!(v == v)) return 0;
    // The largest int64_t, 2^63 - 1, has no exact double. The constant is 2^63 itself, hence >=:
    // the next double below it already fits.
    if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

float saturateToFloat(double v) {
    if (!(v == v)) return 0.0f;
    constexpr double maxF = std::numeric_limits<float>::max();
    // Unlike the integer versions, this goes to infinity rather than to the largest finite value:
    // 1e39 gives infinity.
    if (v > maxF) return std::numeric_limits<float>::infinity();
    if (v < -maxF) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// Reads the number at the start of the text and ignores what follows: " 12px" gives 12 and ".5"
// gives 0.5, while "abc" and "+-5" give 0.
double parseLeadingNumber(std::string_view text) {
    auto digit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    size_t first = i;
    // from_chars accepts a minus but not a plus, so a plus is stepped over for good, while a minus
    // stays at i and only the digit check looks past it.
    if (i < text.size() && text[i] == '+')
        first = ++i;
    else if (i < text.size() && text[i] == '-')
        first = i + 1;
    // Only decimal numbers: the words "inf" and "nan" (and "info") are not numbers in data.
    if (!digit(first) && !(first < text.size() && text[first] == '.' && digit(first + 1))) return 0;
    double out = 0;
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), out);
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow saturates; underflow is as good as zero.
        std::string_view number(text.data() + i, static_cast<size_t>(r.ptr - (text.data() + i)));
        if (number.find("e-") != std::string_view::npos || number.find("E-") != std::string_view::npos) return 0;
        // Overflowing text stops at the finite limits, not at infinity: 1e999 gives the largest
        // double and -1e999 its negative.
        return text[i] == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    if (r.ec != std::errc()) return 0;
    return out;
}

// A value above INT_MAX changes type but not amount: 3000000000 is stored as a DOUBLE, which holds
// it exactly.
Value::Value(unsigned v) {
    if (v <= static_cast<unsigned>(INT_MAX)) {
        _type = Type::INTEGER;
        _u.intVal = static_cast<int>(v);
    } else {
        _type = Type::DOUBLE;
        _u.doubleVal = v;
    }
}

// Outside the range of int the value becomes a DOUBLE, and whole numbers are all exact there only
// up to 2^53: 9007199254740993 is stored as 9007199254740992.
Value::Value(int64_t v) {
    if (v >= INT_MIN && v <= INT_MAX) {
        _type = Type::INTEGER;
        _u.intVal = static_cast<int>(v);
    } else {
        _type = Type::DOUBLE;
        _u.doubleVal = static_cast<double>(v);
    }
}

// Placement new starts the string's lifetime inside the union; plain assignment would act on an
// object that was never constructed. A null pointer becomes an empty string.
Value::Value(const char* v) : _type(Type::STRING) { new (&_u.strVal) std::string(v ? v : ""); }
Value::Value(std::string_view v) : _type(Type::STRING) { new (&_u.strVal) std::string(v); }
Value::Value(const std::string& v) : _type(Type::STRING) { new (&_u.strVal) std::string(v); }
Value::Value(std::string&& v) : _type(Type::STRING) { new (&_u.strVal) std::string(std::move(v)); }
Value::Value(const ValueVector& v) : _type(Type::VECTOR) { new (&_u.vecVal) ValueVector(v); }
Value::Value(ValueVector&& v) : _type(Type::VECTOR) { new (&_u.vecVal) ValueVector(std::move(v)); }
Value::Value(const ValueMap& v) : _type(Type::MAP) { _u.mapVal = new ValueMap(v); }
Value::Value(ValueMap&& v) : _type(Type::MAP) { _u.mapVal = new ValueMap(std::move(v)); }
Value::Value(const ValueMapIntKey& v) : _type(Type::INT_KEY_MAP) { _u.intMapVal = new ValueMapIntKey(v); }
Value::Value(ValueMapIntKey&& v) : _type(Type::INT_KEY_MAP) { _u.intMapVal = new ValueMapIntKey(std::move(v)); }

Value::Value(const Value& o) { copyFrom(o); }
Value::Value(Value&& o) noexcept { moveFrom(o); }

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // The copy comes before clear for two reasons: o may sit inside this value's own tree, and
        // a copy that throws leaves this value as it was.
        Value tmp(o);
        clear();
        moveFrom(tmp);
    }
    return *this;
}

Value& Value::operator=(Value&& o) noexcept {
    if (this != &o) {
        Value tmp(std::move(o));  // o may be inside *this
        // If o was an element of this value's vector, it is destroyed here; its content is already
        // in tmp.
        clear();
        moveFrom(tmp);
    }
    return *this;
}

void Value::copyScalar(const Value& o) noexcept {
    switch (o._type) {
        case Type::BYTE: _u.byteVal = o._u.byteVal; break;
        case Type::INTEGER: _u.intVal = o._u.intVal; break;
        case Type::FLOAT: _u.floatVal = o._u.floatVal; break;
        case Type::DOUBLE: _u.doubleVal = o._u.doubleVal; break;
        case Type::BOOLEAN: _u.boolVal = o._u.boolVal; break;
        default: break;
    }
}

// Only called on an empty value (type NONE, nothing constructed in the union).
void Value::copyFrom(const Value& o) {
    switch (o._type) {
        case Type::STRING: new (&_u.strVal) std::string(o._u.strVal); break;
        case Type::VECTOR: new (&_u.vecVal) ValueVector(o._u.vecVal); break;
        case Type::MAP: _u.mapVal = new ValueMap(*o._u.mapVal); break;
        case Type::INT_KEY_MAP: _u.intMapVal = new ValueMapIntKey(*o._u.intMapVal); break;
        default: copyScalar(o); break;
    }
    // Set last, so that a copy that throws leaves the type at NONE, matching a union with nothing
    // constructed in it.
    _type = o._type;
}

// Leaves o empty; like copyFrom, only called on an empty value.
void Value::moveFrom(Value& o) noexcept {
    switch (o._type) {
        case Type::STRING: new (&_u.strVal) std::string(std::move(o._u.strVal)); break;
        case Type::VECTOR: new (&_u.vecVal) ValueVector(std::move(o._u.vecVal)); break;
        case Type::MAP: _u.mapVal = o._u.mapVal; break;
        case Type::INT_KEY_MAP: _u.intMapVal = o._u.intMapVal; break;
        default: copyScalar(o); break;
    }
    _type = o._type;
    if (_type == Type::MAP || _type == Type::INT_KEY_MAP) {
        o._type = Type::NONE;  // the box changed hands
        o._u.intVal = 0;
    } else {
        // A moved-from string or vector is still a live object whose destructor has to run. For
        // scalars this only resets the type and payload.
        o.clear();
    }
}

namespace {
// Frees a tree member by member. Following the member list alone is one cache miss after another;
// the buckets lead to nearly every member independently, so fetch through them first and the misses
// overlap.
template <typename Map>
void emptyMembers(Map& map) {
    if (map.size() > 1) {
        for (size_t b = 0, n = map.bucket_count(); b < n; ++b) {
            auto it = map.begin(b);
            if (it != map.end(b)) __builtin_prefetch(&*it);
        }
    }
    // Each member goes through Value::clear, so nested maps get the same prefetching. The nodes
    // themselves stay until the caller deletes the map. The recursion runs as deep as the tree is
    // nested.
    for (auto& member : map) member.second.clear();
}
}  // namespace

void Value::clear() {
    switch (_type) {
        case Type::STRING: _u.strVal.~basic_string(); break;
        case Type::VECTOR: _u.vecVal.~ValueVector(); break;
        case Type::MAP:
            emptyMembers(*_u.mapVal);
            delete _u.mapVal;
            break;
        case Type::INT_KEY_MAP:
            emptyMembers(*_u.intMapVal);
            delete _u.intMapVal;
            break;
        default: break;
    }
    // With the type back at NONE, a second clear finds nothing to free, and copyFrom or moveFrom
    // may construct in the union again.
    _type = Type::NONE;
    _u.intVal = 0;
}

// Clamps instead of wrapping: 300 gives 255 and -1 gives 0, where a bare cast would give 44 and
// 255.
uint8_t Value::asByte() const {
    int v = asInt();
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

int Value::asInt() const {
    switch (_type) {
        case Type::BYTE: return _u.byteVal;
        case Type::INTEGER: return _u.intVal;
        case Type::FLOAT: return saturateToInt(_u.floatVal);
        case Type::DOUBLE: return saturateToInt(_u.doubleVal);
        case Type::BOOLEAN: return _u.boolVal ? 1 : 0;
        case Type::STRING: return saturateToInt(parseLeadingNumber(_u.strVal));
        default: return 0;
    }
}

// Goes through asInt64 because asInt would stop at INT_MAX: the string "4000000000" comes out
// whole, and negative numbers give 0.
unsigned Value::asUnsignedInt() const {
    int64_t v = asInt64();
    if (v < 0) return 0;
    if (v > static_cast<int64_t>(UINT_MAX)) return UINT_MAX;
    return static_cast<unsigned>(v);
}

int64_t Value::asInt64() const {
    switch (_type) {
        case Type::FLOAT: return saturateToInt64(_u.floatVal);
        case Type::DOUBLE: return saturateToInt64(_u.doubleVal);
        case Type::STRING: return saturateToInt64(parseLeadingNumber(_u.strVal));
        // The numeric types left here all fit an int; NONE and the containers come back as 0.
        default: return asInt();
    }
}

float Value::asFloat() const {
    switch (_type) {
        // Returned untouched, so a stored float NaN survives, while a NaN held as DOUBLE goes
        // through saturateToFloat and becomes 0.
        case Type::FLOAT: return _u.floatVal;
        default: return saturateToFloat(asDouble());
    }
}

double Value::asDouble() const {
    switch (_type) {
        case Type::BYTE: return _u.byteVal;
        case Type::INTEGER: return _u.intVal;
        case Type::FLOAT: return _u.floatVal;
        case Type::DOUBLE: return _u.doubleVal;
        case Type::BOOLEAN: return _u.boolVal ? 1.0 : 0.0;
        case Type::STRING: return parseLeadingNumber(_u.strVal);
        default: return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
        case Type::BYTE: return _u.byteVal != 0;
        case Type::INTEGER: return _u.intVal != 0;
        case Type::FLOAT: return _u.floatVal != 0;
        case Type::DOUBLE: return _u.doubleVal != 0;
        case Type::BOOLEAN: return _u.boolVal;
        // The match is exact and no number is parsed: "0.0", "False" and "no" all count as true,
        // and so does a string of length zero.
        case Type::STRING: return !(_u.strVal == "0" || _u.strVal == "false");
        default: return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
        case Type::BYTE: return std::to_string(_u.byteVal);
        case Type::INTEGER: return std::to_string(_u.intVal);
        case Type::FLOAT: return formatDouble(_u.floatVal);
        case Type::DOUBLE: return formatDouble(_u.doubleVal);
        case Type::BOOLEAN: return _u.boolVal ? "true" : "false";
        case Type::STRING: return _u.strVal;
        // NONE and the containers give an empty string; getDescription is the one that writes out
        // their contents.
        default: return {};
    }
}

const ValueVector& Value::asValueVector() const { return _type == Type::VECTOR ? _u.vecVal : EMPTY_VECTOR; }
const ValueMap& Value::asValueMap() const { return _type == Type::MAP ? *_u.mapVal : EMPTY_MAP; }
const ValueMapIntKey& Value::asIntKeyMap() const { return _type == Type::INT_KEY_MAP ? *_u.intMapVal : EMPTY_INT_MAP; }

ValueVector& Value::asValueVector() {
    // Discards whatever was held: on an INTEGER 5 this leaves an empty vector. Through a const
    // reference the overload above is chosen instead, and the value stays as it is.
    if (_type != Type::VECTOR) *this = Value(ValueVector{});
    return _u.vecVal;
}
ValueMap& Value::asValueMap() {
    if (_type != Type::MAP) *this = Value(ValueMap{});
    return *_u.mapVal;
}
ValueMapIntKey& Value::asIntKeyMap() {
    if (_type != Type::INT_KEY_MAP) *this = Value(ValueMapIntKey{});
    return *_u.intMapVal;
}

bool Value::operator==(const Value& o) const {
    // Nothing is converted before comparing, so INTEGER 1 equals neither DOUBLE 1.0 nor BOOLEAN
    // true. The same holds for the elements of containers.
    if (_type != o._type) return false;
    switch (_type) {
        case Type::NONE: return true;
        case Type::BYTE: return _u.byteVal == o._u.byteVal;
        case Type::INTEGER: return _u.intVal == o._u.intVal;
        case Type::FLOAT: return _u.floatVal == o._u.floatVal;
        case Type::DOUBLE: return _u.doubleVal == o._u.doubleVal;
        case Type::BOOLEAN: return _u.boolVal == o._u.boolVal;
        case Type::STRING: return _u.strVal == o._u.strVal;
        case Type::VECTOR: return _u.vecVal == o._u.vecVal;
        case Type::MAP: return *_u.mapVal == *o._u.mapVal;
        case Type::INT_KEY_MAP: return *_u.intMapVal == *o._u.intMapVal;
    }
    return false;
}

namespace {
// Writes one value in a JSON-like form and calls itself for members. Strings are copied as they
// are and integer keys go unquoted, as in {1:"a"}, so the result need not be valid JSON. Map
// members follow the hash table's iteration order, which is not sorted.
void describe(const Value& v, std::ostringstream& out) {
    switch (v.getType()) {
        case Value::Type::NONE: out << "null"; break;
        case Value::Type::STRING: out << '"' << v.asString() << '"'; break;
        case Value::Type::VECTOR: {
            out << '[';
            bool first = true;
            for (const Value& e : v.asValueVector()) {
                if (!first) out << ',';
                first = false;
                describe(e, out);
            }
            out << ']';
            break;
        }
        case Value::Type::MAP: {
            out << '{';
            bool first = true;
            for (const auto& [k, e] : v.asValueMap()) {
                if (!first) out << ',';
                first = false;
                out << '"' << k << "\":";
                describe(e, out);
            }
            out << '}';
            break;
        }
        case Value::Type::INT_KEY_MAP: {
            out << '{';
            bool first = true;
            for (const auto& [k, e] : v.asIntKeyMap()) {
                if (!first) out << ',';
                first = false;
                out << k << ':';
                describe(e, out);
            }
            out << '}';
            break;
        }
        default: out << v.asString(); break;
    }
}
}  // namespace

std::string Value::getDescription() const {
    // One stream is handed down the whole recursion, so nested values append in place instead of
    // building strings to be joined.
    std::ostringstream out;
    describe(*this, out);
    return out.str();
}

}  // namespace engine
