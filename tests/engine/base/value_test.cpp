/*
 * Checks how Value converts between kinds, copies, compares and moves. A table drives the scalar
 * conversions, with one row read through four getters; separate tests cover numeric extremes and
 * nested containers. Conversions never fail: unusable input reads as zero or as an empty
 * container, and numbers that are too large stop at the limit of the target type.
 */
#include "engine/base/value.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using engine::Value;

// One row of the table: a value and what each getter must return for it. The label appears only in
// failure messages.
struct ConversionCase {
    const char* label;
    Value value;
    int asInt;
    double asDouble;
    bool asBool;
    std::string asString;
};

class ValueConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(ValueConversion, ReadsEveryKind) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(c.value.asInt(), c.asInt) << c.label;
    EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble) << c.label;
    EXPECT_EQ(c.value.asBool(), c.asBool) << c.label;
    EXPECT_EQ(c.value.asString(), c.asString) << c.label;
}

// Text is read by its leading number, so "12.5abc" gives 12 as int and 12.5 as double. As a bool,
// only some texts are false: "false" and "0" are, but "no" and "abc" are true. The generated test
// names use the row index, since labels contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueConversion,
    testing::Values(ConversionCase{"null", Value(), 0, 0, false, ""},
                    ConversionCase{"int", Value(42), 42, 42, true, "42"},
                    ConversionCase{"negative float truncates toward zero", Value(-2.75f), -2, -2.75, true, "-2.75"},
                    ConversionCase{"double truncates", Value(3.99), 3, 3.99, true, "3.99"},
                    ConversionCase{"huge double saturates", Value(1e12), INT_MAX, 1e12, true, "1e+12"},
                    ConversionCase{"leading number", Value("12.5abc"), 12, 12.5, true, "12.5abc"},
                    ConversionCase{"no number", Value("abc"), 0, 0, true, "abc"},
                    ConversionCase{"string false", Value("false"), 0, 0, false, "false"},
                    ConversionCase{"string zero", Value("0"), 0, 0, false, "0"},
                    ConversionCase{"string no", Value("no"), 0, 0, true, "no"},
                    ConversionCase{"bool", Value(true), 1, 1, true, "true"},
                    ConversionCase{"zero", Value(0), 0, 0, false, "0"}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return "case" + std::to_string(info.index); });

TEST(Value, NaNDoubleReadsZeroAsNumberAndSaturatesInfinity) {
    Value nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan.asInt(), 0);
    EXPECT_EQ(nan.asInt64(), 0);
    EXPECT_EQ(Value(-1e300).asInt(), INT_MIN);
    // The text exceeds the range of double, and the int result still stops at its maximum instead
    // of wrapping.
    EXPECT_EQ(Value("1e999").asInt(), INT_MAX);
    EXPECT_EQ(Value(std::numeric_limits<double>::infinity()).asUnsignedInt(), UINT_MAX);
    // A plain narrowing cast would give 300 - 256 = 44; the conversion clamps to 255.
    EXPECT_EQ(Value(300).asByte(), 255);
}

TEST(Value, ContainersCopyDeeplyAndCompare) {
    engine::ValueMap m{{"list", Value(engine::ValueVector{Value(1), Value("two")})}, {"n", Value(3)}};
    Value a(m);
    Value b = a;
    // The change goes through the copy's map. If both values shared storage, the original's 3
    // would change too.
    b.asValueMap()["n"] = Value(4);
    EXPECT_EQ(a.asValueMap().at("n").asInt(), 3);
    EXPECT_NE(a, b);
    b.asValueMap()["n"] = Value(3);
    EXPECT_EQ(a, b);
    // Reading a container of the wrong kind answers an empty one.
    EXPECT_TRUE(Value(5).asValueMap().empty());
    EXPECT_TRUE(Value("x").asValueVector().empty());
}

TEST(Value, SelfAssignmentFromAChildIsSafe) {
    Value v(engine::ValueVector{Value(engine::ValueVector{Value(7)})});
    // The source lives inside the container that the assignment replaces. Its content must be
    // secured before the old vector is destroyed, or it would be read after being freed.
    v = v.asValueVector()[0];
    ASSERT_TRUE(v.isVector());
    EXPECT_EQ(v.asValueVector()[0].asInt(), 7);
    Value w(engine::ValueMap{{"k", Value("inner")}});
    // The same hazard by move: the source string sits in the map that is being replaced.
    w = std::move(w.asValueMap()["k"]);
    EXPECT_EQ(w.asString(), "inner");
}

TEST(Value, MovesLeaveNullAndKeepLongStringsAndListsThroughGrowth) {
    const std::string longText(100, 'x');
    engine::ValueVector list;
    // Odd entries are long strings and even ones are nested lists, so repeated growth of the
    // vector has to relocate both kinds of owned storage.
    for (int i = 0; i < 100; ++i)
        list.push_back(i % 2 ? Value(longText + std::to_string(i)) : Value(engine::ValueVector{Value(i)}));
    for (int i = 0; i < 100; ++i) {
        if (i % 2)
            EXPECT_EQ(list[i].asString(), longText + std::to_string(i));
        else
            EXPECT_EQ(list[i].asValueVector().at(0).asInt(), i);
    }
    Value from(longText);
    Value to(std::move(from));
    // A moved-from value is defined to be null here, which is stronger than the unspecified state
    // that standard types usually promise.
    EXPECT_TRUE(from.isNull());
    EXPECT_EQ(to.asString(), longText);
    // Assigning a map over the long string checks that a change of kind replaces the old content
    // properly.
    to = Value(engine::ValueMap{{"k", Value(1)}});
    EXPECT_EQ(to.asValueMap().at("k").asInt(), 1);
}
