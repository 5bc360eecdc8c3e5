/*
 * Tests the helpers that read typed values out of a DataMap, fill a map by chained writes and
 * split text into a list. Each tryGet call carries a default for a missing key. A scalar of
 * another kind is converted instead, so text without a number reads as 0 and not as the default,
 * while a Vec2 of the wrong shape does give the default. The override form looks in an optional
 * second map first, under a key of its own, and then in the prototype.
 */
#include "data/value_map_utils.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "data/string_splitter.hpp"
#include "data/value_map_builder.hpp"
#include "data/value_map_writer.hpp"

using Lirana::ValueMapUtils;

TEST(ValueMapUtils, TypedReadsConvert) {
    // Text is read as far as it forms a number: "12abc" gives 12, " +7" gives 7 and "-.5x" gives
    // -0.5, while "+-3" has two signs and gives 0.
    const DataMap m{{"f", DataValue(2.9f)},
                    {"d", DataValue(-2.9)},
                    {"s", DataValue("12abc")},
                    {"none", DataValue("x")},
                    {"false", DataValue("false")},
                    {"zero", DataValue("0")},
                    {"no", DataValue("no")},
                    {"i", DataValue(42)},
                    {"big", DataValue(1e12)},
                    {"nan", DataValue(std::nan(""))},
                    {"list", DataValue(DataList{DataValue(1)})},
                    {"null", DataValue()},
                    // Words are not numbers, even those a C library would read as infinity or NaN.
                    {"info", DataValue("info")},
                    {"inf", DataValue("-inf")},
                    {"nantext", DataValue("nan")},
                    {"signs", DataValue("+-3")},
                    {"half", DataValue("-.5x")},
                    {"plus", DataValue(" +7")},
                    {"hugeText", DataValue("1e999 e-")}};
    struct IntCase {
        const char* key;
        int value;
    };
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. Values beyond the int
    // range stop at its end, so 1e12 and the text 1e999 both give 2147483647, and NaN gives 0. The
    // default -1 keeps a converted 0 distinct from a missing key.
    for (IntCase c : {IntCase{"f", 2},
                      {"d", -2},
                      {"s", 12},
                      {"none", 0},
                      {"i", 42},
                      {"big", 2147483647},
                      {"nan", 0},
                      {"info", 0},
                      {"inf", 0},
                      {"nantext", 0},
                      {"signs", 0},
                      {"plus", 7},
                      {"hugeText", 2147483647},
                      {"missing", -1}})
        EXPECT_EQ(ValueMapUtils::tryGetInt(c.key, m, -1), c.value) << c.key;
    struct BoolCase {
        const char* key;
        bool value;
    };
    // Of these texts only "false" and "0" are false; "no" and "x" are true like other words. A
    // list is false even though it has an element. The default passed is the opposite of the
    // expected value, so a wrong fallback to it would show.
    for (BoolCase c : {BoolCase{"false", false},
                       {"zero", false},
                       {"no", true},
                       {"none", true},
                       {"i", true},
                       {"d", true},
                       {"list", false},
                       {"null", false}})
        EXPECT_EQ(ValueMapUtils::tryGetBool(c.key, m, !c.value), c.value) << c.key;
    EXPECT_TRUE(ValueMapUtils::tryGetBool("missing", m, true));
    EXPECT_EQ(ValueMapUtils::tryGetString("i", m, ""), "42");
    EXPECT_EQ(ValueMapUtils::tryGetString("missing", m, "def"), "def");
    EXPECT_FLOAT_EQ(ValueMapUtils::tryGetFloat("s", m, 0), 12.0f);
    EXPECT_FLOAT_EQ(ValueMapUtils::tryGetFloat("missing", m, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(ValueMapUtils::tryGetFloat("half", m, 0), -0.5f);
    // The default is 1 here, so a result of 0 shows that the word was converted and not treated as
    // missing.
    for (const char* key : {"info", "inf", "nantext"}) EXPECT_EQ(ValueMapUtils::tryGetFloat(key, m, 1), 0.0f) << key;
    EXPECT_EQ(ValueMapUtils::tryGetValue("list", m, DataValue()), m.at("list"));
    EXPECT_EQ(ValueMapUtils::tryGetValue("missing", m, DataValue(7)), DataValue(7));
}

TEST(ValueMapUtils, Vec2NeedsAListOfTwo) {
    const engine::Vec2 def{-1, -1};
    // A third element is ignored, so the first list gives (1, 2.5).
    const DataMap m{{"ok", DataValue(DataList{DataValue(1), DataValue(2.5), DataValue(9)})},
                    {"short", DataValue(DataList{DataValue(1)})},
                    {"text", DataValue("1,2")}};
    struct Case {
        const char* key;
        engine::Vec2 value;
    };
    for (Case c : {Case{"ok", {1, 2.5f}}, {"short", def}, {"text", def}, {"missing", def}}) {
        engine::Vec2 v = ValueMapUtils::tryGetVec2(c.key, m, def);
        EXPECT_EQ(v.x, c.value.x) << c.key;
        EXPECT_EQ(v.y, c.value.y) << c.key;
    }
}

TEST(ValueMapUtils, OverrideFormPrefersThePerInstanceRecord) {
    const DataMap proto{{"speed", DataValue(3)},
                        {"name", DataValue("proto")},
                        {"start", DataValue(DataList{DataValue(1), DataValue(2)})}};
    // The overrides are text where the prototype has numbers and a list, so the results show both
    // which map was used and that an override is converted too.
    const DataMap props{{"Mover_speed", DataValue("7")}, {"Mover_start", DataValue("5,6")}};
    const DataMap empty;
    struct Case {
        const char* key;
        const char* overrideKey;
        const DataMap* overrides;
        int expected;
    };
    // Only the first case uses the override. An override key that is not there, a null map and an
    // empty map all fall back to the prototype's 3, and a key found in neither map gives the
    // default.
    for (Case c : {Case{"speed", "Mover_speed", &props, 7},
                   {"speed", "Mover_other", &props, 3},
                   {"speed", "Mover_speed", nullptr, 3},
                   {"speed", "Mover_speed", &empty, 3},
                   {"missing", "Mover_missing", &props, -1}})
        EXPECT_EQ(ValueMapUtils::tryGetInt(c.key, proto, c.overrideKey, c.overrides, -1), c.expected)
            << c.key << " " << c.overrideKey;
    EXPECT_EQ(ValueMapUtils::tryGetString("name", proto, "Mover_name", &props, ""), "proto");
    // The prototype has no "x", so the override alone decides, and its text "7" counts as true.
    EXPECT_TRUE(ValueMapUtils::tryGetBool("x", proto, "Mover_speed", &props, false));
    EXPECT_FLOAT_EQ(ValueMapUtils::tryGetFloat("speed", proto, "Mover_speed", &props, 0), 7.0f);
    // tryGetValue converts nothing: the override comes back as the text "7", not as a number.
    EXPECT_EQ(ValueMapUtils::tryGetValue("speed", proto, "Mover_speed", &props, DataValue()), DataValue("7"));
    // An override that is not a list wins and gives the default, although the prototype's list is valid.
    engine::Vec2 v = ValueMapUtils::tryGetVec2("start", proto, "Mover_start", &props, {-1, -1});
    EXPECT_EQ(v.x, -1);
    EXPECT_EQ(v.y, -1);
    // With no entry under the override key, the prototype's list is read again.
    v = ValueMapUtils::tryGetVec2("start", proto, "Mover_none", &props, {-1, -1});
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, 2);
}

TEST(ValueMapWriter, ChainsAndReplaces) {
    DataMap m{{"a", DataValue("old")}};
    // The writer fills m itself and not a copy, so the entries remain after the temporary writer
    // ends with this statement. The old text under "a" is replaced by a number, which is why four
    // writes leave four entries.
    Lirana::ValueMapWriter(m).write("a", 1).write("b", 2.5f).write("c", std::string("s")).write("d", "t");
    EXPECT_EQ(m.size(), 4u);
    EXPECT_EQ(m.at("a"), DataValue(1));
    EXPECT_EQ(m.at("b"), DataValue(2.5f));
    EXPECT_EQ(m.at("c"), DataValue("s"));
    // Unlike the writer, the builder is given no map and hands out its own through getMap.
    ValueMapBuilder builder;
    builder.write("level", 3).write("world", "babyland");
    EXPECT_EQ(builder.getMap().at("world"), DataValue("babyland"));
    EXPECT_EQ(builder.getMap().size(), 2u);
}

TEST(StringSplitter, Pieces) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    // There is one piece more than there are separators: "a||b|" has three bars and gives four
    // pieces, two of them empty, and empty text gives a single empty piece. Spaces next to a bar
    // are kept.
    const Case cases[] = {
        {"a||b|", {"a", "", "b", ""}},
        {"", {""}},
        {"a", {"a"}},
        {"|", {"", ""}},
        {"Character | Monster", {"Character ", " Monster"}},
    };
    for (const Case& c : cases) {
        // split appends to the list it is given, so the element already there stays first, piece i
        // is found at i + 1 and the size is one more than the number of pieces.
        DataList out{DataValue("kept")};
        StringSplitter::split(c.text, '|', out);
        ASSERT_EQ(out.size(), c.pieces.size() + 1) << c.text;
        EXPECT_EQ(out[0].asString(), "kept");
        for (size_t i = 0; i < c.pieces.size(); ++i) EXPECT_EQ(out[i + 1].asString(), c.pieces[i]) << c.text;
    }
}
