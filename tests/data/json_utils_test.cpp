/*
 * Exercises JsonUtils in both directions: text becomes a tree of DataValue, and a tree becomes
 * compact or indented text. A failed read gives a null value, or false with a position and a
 * message when called through parse. Reading and writing share the nesting limit MAX_DEPTH, and a
 * tree nested deeper is written as empty text. Fractions are written with six significant digits
 * unless the shortest exact form is asked for.
 */
#include "data/json_utils.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using Lirana::JsonUtils;
using Type = DataValue::Type;

TEST(JsonUtilsRead, NumbersAndKinds) {
    struct Case {
        const char* json;
        Type type;
        double number;
    };
    // The spelling decides the kind first and the size second: 3 is an INTEGER while 3.0 and 1e2
    // are DOUBLE, and a whole number outside the 32-bit range, such as 2147483648, becomes a
    // DOUBLE instead of wrapping.
    const Case cases[] = {
        {"3", Type::INTEGER, 3},
        {"-3", Type::INTEGER, -3},
        {"3.0", Type::DOUBLE, 3},
        {"1e2", Type::DOUBLE, 100},
        {"2147483647", Type::INTEGER, 2147483647.0},
        {"-2147483648", Type::INTEGER, -2147483648.0},
        {"2147483648", Type::DOUBLE, 2147483648.0},
        {"-2147483649", Type::DOUBLE, -2147483649.0},
        {"18446744073709551615", Type::DOUBLE, 18446744073709551615.0},
        {"0.1234567", Type::DOUBLE, 0.1234567},
        {"true", Type::BOOLEAN, 1},
        {"false", Type::BOOLEAN, 0},
        {"null", Type::NONE, 0},
        {" \"x\" ", Type::STRING, 0},
    };
    for (const Case& c : cases) {
        DataValue v = JsonUtils::getValueFromJson(c.json);
        EXPECT_EQ(v.getType(), c.type) << c.json;
        if (v.isNumber()) {
            EXPECT_EQ(v.asDouble(), c.number) << c.json;
        }
    }
}

TEST(JsonUtilsRead, ContainersAndRepeatedMembers) {
    DataValue v = JsonUtils::getValueFromJson(R"({"a": [1, "b", {"c": null}], "a2": {}, "d": 1, "d": 2})");
    ASSERT_TRUE(v.isMap());
    const DataMap& m = v.asValueMap();
    // The repeated "d" counts once and its last value wins, so "a", "a2" and "d" make three.
    EXPECT_EQ(m.size(), 3u);
    EXPECT_EQ(m.at("d"), DataValue(2));
    const DataList& a = m.at("a").asValueVector();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1], DataValue("b"));
    EXPECT_TRUE(a[2].asValueMap().at("c").isNull());
    EXPECT_TRUE(m.at("a2").isMap());
    // Text with an explicit length may hold NUL characters inside strings.
    DataValue s = JsonUtils::getValueFromJson(std::string_view("[\"a\\u0000b\"]"));
    // The length 3 is needed here because a std::string built from the bare literal would end at
    // the NUL.
    EXPECT_EQ(s.asValueVector().at(0).asString(), std::string("a\0b", 3));
}

TEST(JsonUtilsRead, BadTextGivesNullWithItsPosition) {
    // Besides broken syntax the list holds numbers too large for a double: the largest is about
    // 1.8e308, so 9e308 is refused rather than read as infinity.
    for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "[1] 2", "NaN", "Infinity", "'a'", "[\"\\x\"]", "01", "9e308",
                            "-9e308", "1e309"})
        EXPECT_TRUE(JsonUtils::getValueFromJson(bad).isNull()) << bad;
    // The length 7 covers "[1]", the NUL and "[2]", so the NUL is seen as text after the value and
    // not as the end of the input.
    EXPECT_TRUE(JsonUtils::getValueFromJson(std::string_view("[1]\0[2]", 7)).isNull());

    Lirana::JsonParseError error;
    DataValue out;
    EXPECT_FALSE(JsonUtils::parse("{\n  \"a\": 1,\n  \"b\" 2\n}", out, &error));
    // Positions count from 1. On the third line two spaces, the three characters of "b" in quotes
    // and one more space fill columns 1 to 6, so the 2 standing where a colon belongs is at column
    // 7.
    EXPECT_EQ(error.line, 3u);
    EXPECT_EQ(error.column, 7u);
    EXPECT_FALSE(error.message.empty());
}

TEST(JsonUtilsRead, DeepNestingIsRefusedNotRecursed) {
    // Exactly MAX_DEPTH nested lists are still accepted.
    std::string ok(JsonUtils::MAX_DEPTH, '[');
    ok += std::string(JsonUtils::MAX_DEPTH, ']');
    EXPECT_TRUE(JsonUtils::getValueFromJson(ok).isVector());
    // Far deeper than a recursive parser survives.
    std::string deep(1000000, '[');
    deep += std::string(1000000, ']');
    Lirana::JsonParseError error;
    DataValue out;
    EXPECT_FALSE(JsonUtils::parse(deep, out, &error));
    EXPECT_NE(error.message.find("nested"), std::string::npos);
    std::string objects;
    // These objects are never closed, so null is the answer whichever rule stops the reader first;
    // the call must also return without exhausting the stack.
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    EXPECT_TRUE(JsonUtils::getValueFromJson(objects).isNull());
}

TEST(JsonUtilsWrite, ValuesToText) {
    struct Case {
        DataValue value;
        const char* json;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A whole double is printed without a fraction, so 3.0 becomes 3 and would read back as an
    // INTEGER, and 2147483648 keeps all ten digits. What JSON cannot express becomes null: NaN,
    // the infinities and, here, the byte and the map with integer keys.
    const Case cases[] = {
        {DataValue(3), "3"},
        {DataValue(-7), "-7"},
        {DataValue(0.1234567f), "0.123457"},
        {DataValue(0.1234567), "0.123457"},
        {DataValue(2.5), "2.5"},
        {DataValue(1e-7), "1e-07"},
        {DataValue(1.5e20), "1.5e+20"},
        {DataValue(2147483648.0), "2147483648"},
        {DataValue(3.0), "3"},
        {DataValue(std::nan("")), "null"},
        {DataValue(inf), "null"},
        {DataValue(-inf), "null"},
        {DataValue(true), "true"},
        {DataValue("a\"b\n"), "\"a\\\"b\\n\""},
        {DataValue(), "null"},
        {DataValue(static_cast<uint8_t>(7)), "null"},
        {DataValue(engine::ValueMapIntKey{{1, DataValue(2)}}), "null"},
        {DataValue(DataList{DataValue(1), DataValue(DataList{})}), "[1,[]]"},
        {DataValue(DataMap{{"k", DataValue(DataMap{})}}), "{\"k\":{}}"},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonUtils::getJsonFromValue(c.value, false), c.json) << c.json;
    EXPECT_EQ(JsonUtils::getJsonFromValue(DataValue(DataList{DataValue(1), DataValue(DataList{DataValue(2)})}), true),
              "[\n    1,\n    [\n        2\n    ]\n]");
}

TEST(JsonUtilsWrite, WritesOnlyWhatItCanReadBack) {
    // Nested empty lists: the innermost has no children, so only the count of containers decides.
    for (int levels : {JsonUtils::MAX_DEPTH, JsonUtils::MAX_DEPTH + 1}) {
        // One empty list is already a container, so the loop starts at 1 and adds levels - 1
        // wrappers around it.
        DataValue v{DataList{}};
        for (int i = 1; i < levels; ++i) v = DataValue(DataList{v});
        std::string text = JsonUtils::getJsonFromValue(v, false);
        if (levels <= JsonUtils::MAX_DEPTH) {
            EXPECT_EQ(JsonUtils::getValueFromJson(text), v) << levels;
        } else {
            EXPECT_TRUE(text.empty()) << levels;
        }
    }
}

TEST(JsonUtilsWrite, FloatComesBackRoundedToSixDigits) {
    DataValue back = JsonUtils::getValueFromJson(JsonUtils::getJsonFromValue(DataValue(0.1234567f), false));
    // JSON text does not record that the number was a float, so any fraction comes back as DOUBLE.
    EXPECT_EQ(back.getType(), Type::DOUBLE);
    EXPECT_EQ(back.asDouble(), 0.123457);
}

TEST(JsonUtilsWrite, ShortestNumbersReadBackAsTheSameDouble) {
    using Form = JsonUtils::NumberForm;
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {123456789012345678901234567890.0, "1.2345678901234568e+29"},
        {0.1234567, "0.1234567"},
        {0.1, "0.1"},
        {1e-300, "1e-300"},
        {2147483648.0, "2147483648"},
        {-2.5, "-2.5"},
    };
    for (const auto& c : cases) {
        std::string text = JsonUtils::getJsonFromValue(DataValue(c.value), false, Form::SHORTEST);
        EXPECT_EQ(text, c.text);
        // Exact equality is intended: the shortest form has just enough digits to single out this
        // double.
        EXPECT_EQ(JsonUtils::getValueFromJson(text).asDouble(), c.value) << text;
    }
    // The game's own form is unchanged.
    EXPECT_EQ(JsonUtils::getJsonFromValue(DataValue(0.1234567), false), "0.123457");
}

TEST(JsonUtilsWrite, NumbersIgnoreTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string that the query
    // returned.
    std::string saved = previous ? previous : "C";
    bool comma = false;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = true;
            break;
        }
    std::string text = JsonUtils::getJsonFromValue(DataValue(DataList{DataValue(2.5), DataValue(1e-7)}), false);
    // The locale belongs to the whole process, so it is put back before the result is checked.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "[2.5,1e-07]");
    // Without such a locale the check above ran only under the current one, so the test reports
    // itself as skipped rather than passed.
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed";
}
