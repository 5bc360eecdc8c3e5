/*
 * Feeds property-list XML to PlistReader and checks both outcomes of its result object. Good text
 * must give a Value tree whose typed getters return the written data, while malformed text must
 * give an error and a null value, never a half-built tree. Parsing from a string and reading from
 * a path report failure through the same ok() and error pair.
 */
#include "engine/assets/plist_reader.hpp"

#include <gtest/gtest.h>

#include <string>

using engine::PlistReader;
using engine::Value;

TEST(PlistReaderTest, ReadsEveryKind) {
    auto r = PlistReader::parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>name</key><string>hero &amp; co</string>
    <key>empty</key><string/>
    <key>count</key><integer>-42</integer>
    <key>big</key><integer>9999999999</integer>
    <key>ratio</key><real>0.25</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>blob</key><data>
        SGVs
        bG8=
    </data>
    <key>list</key><array><integer>1</integer><string>two</string><dict/></array>
</dict>
</plist>)");
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& m = r.value.asValueMap();
    EXPECT_EQ(m.at("name").asString(), "hero & co");
    EXPECT_EQ(m.at("empty").asString(), "");
    EXPECT_EQ(m.at("count").getType(), Value::Type::INTEGER);
    EXPECT_EQ(m.at("count").asInt(), -42);
    // Ten digits do not fit a 32-bit int, so the number is read back as a double, which holds it
    // exactly.
    EXPECT_DOUBLE_EQ(m.at("big").asDouble(), 9999999999.0);
    EXPECT_FLOAT_EQ(m.at("ratio").asFloat(), 0.25f);
    EXPECT_TRUE(m.at("on").asBool());
    EXPECT_FALSE(m.at("off").asBool());
    // Data stays base64 text: the line break and indentation inside the element are dropped, but
    // the characters are not decoded.
    EXPECT_EQ(m.at("blob").asString(), "SGVsbG8=");
    const auto& list = m.at("list").asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].asString(), "two");
    EXPECT_TRUE(list[2].isMap());
}

TEST(PlistReaderTest, RejectsMalformedInputWithAnError) {
    std::string deep;
    // The loop runs from 0 through MAX_DEPTH + 1, so it opens MAX_DEPTH + 2 arrays, which is past
    // the limit. The second loop closes them all, leaving depth as the only fault.
    for (int i = 0; i <= PlistReader::MAX_DEPTH + 1; ++i) deep += "<array>";
    for (int i = 0; i <= PlistReader::MAX_DEPTH + 1; ++i) deep += "</array>";
    const std::string cases[] = {
        "",
        "<plist><dict><key>a</key>",                                 // unclosed
        "<plist></plist>",                                           // nothing inside
        "<plist><dict><key>a</key></dict></plist>",                  // key without value
        "<plist><dict><string>x</string></dict></plist>",            // value without key
        "<plist><dict><key>a</key><float>1</float></dict></plist>",  // unknown element
        "<plist><integer>twelve</integer></plist>",
        "<plist><real></real></plist>",
        "<plist>" + deep + "</plist>",
    };
    for (const std::string& xml : cases) {
        auto r = PlistReader::parse(xml);
        EXPECT_FALSE(r.ok()) << xml;
        EXPECT_TRUE(r.value.isNull()) << xml;
    }
    // Nesting up to the limit is fine.
    std::string ok;
    for (int i = 0; i < PlistReader::MAX_DEPTH; ++i) ok += "<array>";
    for (int i = 0; i < PlistReader::MAX_DEPTH; ++i) ok += "</array>";
    EXPECT_TRUE(PlistReader::parse("<plist>" + ok + "</plist>").ok());
}

TEST(PlistReaderTest, MissingFileIsAnError) {
    auto r = PlistReader::readFile("does/not/exist.plist");
    EXPECT_FALSE(r.ok());
    // The message has to name the file, so that a failed load can be traced from the log or error
    // text alone.
    EXPECT_NE(r.error.find("exist.plist"), std::string::npos);
}
