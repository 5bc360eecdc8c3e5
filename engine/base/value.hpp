#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/small_block_pool.hpp"

namespace engine {

class Value;

// Nodes and small lists come from a block pool: a data tree is thousands of small allocations.
using ValueVector = std::vector<Value, SmallBlockAllocator<Value>>;
using ValueMap = std::unordered_map<std::string, Value, std::hash<std::string>, std::equal_to<std::string>,
                                    SmallBlockAllocator<std::pair<const std::string, Value>>>;
using ValueMapIntKey = std::unordered_map<int, Value, std::hash<int>, std::equal_to<int>,
                                          SmallBlockAllocator<std::pair<const int, Value>>>;

// A dynamically typed value: the shape of every data record.
// Conversions saturate: NaN reads as 0 and out-of-range numbers clamp to the target range.
class Value {
public:
    enum class Type : uint8_t { NONE, BYTE, INTEGER, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP, INT_KEY_MAP };

    Value() noexcept {}
    explicit Value(uint8_t v) : _type(Type::BYTE) { _u.byteVal = v; }
    Value(int v) : _type(Type::INTEGER) { _u.intVal = v; }
    Value(unsigned v);
    Value(int64_t v);
    Value(float v) : _type(Type::FLOAT) { _u.floatVal = v; }
    Value(double v) : _type(Type::DOUBLE) { _u.doubleVal = v; }
    Value(bool v) : _type(Type::BOOLEAN) { _u.boolVal = v; }
    Value(const char* v);
    Value(std::string_view v);
    Value(const std::string& v);
    Value(std::string&& v);
    Value(const ValueVector& v);
    Value(ValueVector&& v);
    Value(const ValueMap& v);
    Value(ValueMap&& v);
    Value(const ValueMapIntKey& v);
    Value(ValueMapIntKey&& v);

    Value(const Value& o);
    Value(Value&& o) noexcept;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;
    ~Value() { clear(); }

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }
    bool isNumber() const {
        return _type == Type::BYTE || _type == Type::INTEGER || _type == Type::FLOAT || _type == Type::DOUBLE;
    }
    bool isString() const { return _type == Type::STRING; }
    bool isVector() const { return _type == Type::VECTOR; }
    bool isMap() const { return _type == Type::MAP; }
    bool isIntKeyMap() const { return _type == Type::INT_KEY_MAP; }

    uint8_t asByte() const;
    int asInt() const;
    unsigned asUnsignedInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // Empty containers when the value holds something else.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    const ValueMapIntKey& asIntKeyMap() const;
    // Mutable access converts the value to that kind first (discarding what it held otherwise).
    ValueVector& asValueVector();
    ValueMap& asValueMap();
    ValueMapIntKey& asIntKeyMap();

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    // A readable dump for logs and test failures.
    std::string getDescription() const;

    void clear();

    static const Value Null;

private:
    void copyFrom(const Value& o);
    void moveFrom(Value& o) noexcept;
    void copyScalar(const Value& o) noexcept;

    // Strings and lists live inside the value, not in a separate heap box: a data tree has one
    // allocation fewer per node and frees without an extra pointer hop. Maps stay boxed, they would
    // make every value (and every list element) twice as big.
    union U {
        U() noexcept : intVal(0) {}
        ~U() {}
        uint8_t byteVal;
        int intVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string strVal;
        ValueVector vecVal;
        ValueMap* mapVal;
        ValueMapIntKey* intMapVal;
    } _u;
    Type _type = Type::NONE;
};

// Saturating conversions shared with the data readers.
int saturateToInt(double v);
int64_t saturateToInt64(double v);
float saturateToFloat(double v);
// Parses the leading number of a text ("12abc" -> 12, "abc" -> 0); never throws.
double parseLeadingNumber(std::string_view text);

}  // namespace engine
