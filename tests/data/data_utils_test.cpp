/*
 * Checks the reading, writing and encoding of data values, from the checksum and the XOR step up
 * to whole files. An encoded file is a four-byte checksum of the plain text followed by that text
 * XORed with the key, so the lower tests pin down the pieces that the file tests rely on. The file
 * tests share a fixture that points the file utilities at temporary save and assets directories.
 * Bad input is expected to give null or a status, and a failed write must leave the old file
 * intact.
 */
#include "data/data_utils.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/file_utils.hpp"
#include "tests/support/temp_dir.hpp"

using Lirana::DataUtils;

namespace {

const std::string KEY = "0123456789abcdef";

// The byte loop as written down, to check the folded version against.
uint32_t referenceChecksum(const std::string& text) {
    uint32_t c = 0;
    // Rotates the sum left by four bits, then XORs in the next byte. For "abc": 0x61, then 0x610 ^
    // 0x62 = 0x672, then 0x6720 ^ 0x63 = 0x6743. The byte is unsigned so that values above 127 do
    // not spread into the upper bits.
    for (unsigned char b : text) c = ((c << 4) | (c >> 28)) ^ b;
    return c;
}

// Mixes integer, fraction, string, boolean, null, list and nested map, so a round trip shows
// whether each kind keeps its type and value.
DataMap sampleRecord() {
    DataMap inner{{"x", DataValue(1.5)}, {"name", DataValue("Vava")}};
    return DataMap{{"cash", DataValue(12)},
                   {"items", DataValue(DataList{DataValue(1), DataValue("two"), DataValue(true), DataValue()})},
                   {"inner", DataValue(inner)}};
}

// Tests write to save or assets directly to place raw bytes, then read by bare name through
// DataUtils. The shared file utilities are freed after each test so the paths do not carry over.
class DataUtilsFiles : public testing::Test {
protected:
    void SetUp() override {
        auto& fu = engine::FileUtils::getInstance();
        ASSERT_TRUE(fu.setWritablePath(dir.file("save")));
        fu.addSearchPath(dir.file("assets"));
    }
    void TearDown() override { engine::FileUtils::freeInstance(); }

    // Answers an empty string when the value cannot be encoded, so a caller that depends on the
    // bytes should check for that first.
    std::string encoded(const DataValue& v, const std::string& key = KEY) {
        auto bytes = DataUtils::encode(key, v);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    testing_support::TempDir dir;
};

}  // namespace

TEST(DataUtilsChecksum, MatchesTheByteLoop) {
    // A length of -1 takes the text up to its terminator. An explicit length stops earlier, so
    // three bytes of "abcdef" give the same sum as "abc".
    EXPECT_EQ(DataUtils::calculateChecksum("abc", -1), 0x6743u);
    EXPECT_EQ(DataUtils::calculateChecksum("abc", 3), 0x6743u);
    EXPECT_EQ(DataUtils::calculateChecksum("", -1), 0u);
    EXPECT_EQ(DataUtils::calculateChecksum("abcdef", 3), 0x6743u);
    // Every length around the 8-byte folding, with bytes above 127.
    std::string text;
    for (int n = 0; n < 40; ++n) {
        EXPECT_EQ(DataUtils::calculateChecksum(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                  referenceChecksum(text))
            << "length " << n;
        // Grows the text by one byte after each comparison, so lengths 0 to 39 are covered. The
        // first byte added is 200, already above 127.
        text.push_back(static_cast<char>(n * 37 + 200));
    }
}

TEST(DataUtilsXor, IsItsOwnInverseAndAnswersTheKeyLength) {
    char buffer[] = "{\"a\":1}";
    std::string original = buffer;
    // The length of 7 excludes the terminator, which must stay untouched because the buffer is
    // read as a C string at the end. The call answers the key length, not the text length.
    EXPECT_EQ(DataUtils::encodeString("key", buffer, 7), 3);
    EXPECT_NE(std::string(buffer, 7), original);
    EXPECT_EQ(buffer[0], '{' ^ 'k');
    // The three-character key starts over at index 3, so k is used again there.
    EXPECT_EQ(buffer[3], '"' ^ 'k');
    EXPECT_EQ(DataUtils::decodeString("key", buffer, 7), 3);
    EXPECT_EQ(std::string(buffer), original);
}

TEST(DataUtilsDecode, LayoutIsChecksumThenXoredText) {
    auto bytes = DataUtils::encodeText("k", "abc");
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 7u);
    // The checksum of "abc", 0x6743, is stored lowest byte first, ahead of the three text bytes.
    EXPECT_EQ((*bytes)[0], 0x43);
    EXPECT_EQ((*bytes)[1], 0x67);
    EXPECT_EQ((*bytes)[2], 0);
    EXPECT_EQ((*bytes)[3], 0);
    EXPECT_EQ((*bytes)[4], 'a' ^ 'k');
}

TEST(DataUtilsDecode, BadInputGivesNullWithItsReason) {
    auto good = *DataUtils::encodeText(KEY, "[1,2]");
    struct Case {
        std::vector<uint8_t> bytes;
        DataUtils::DecodeStatus status;
    };
    auto notJson = *DataUtils::encodeText(KEY, "[1,");
    // The length is given explicitly because the text contains a zero byte. A valid document
    // followed by one must still be rejected as not JSON.
    auto nulInside = *DataUtils::encodeText(KEY, std::string("[1]\0", 4));
    std::vector<Case> cases = {
        {{}, DataUtils::DecodeStatus::TOO_SHORT},          {{1, 2, 3}, DataUtils::DecodeStatus::TOO_SHORT},
        {{0, 0, 0, 0}, DataUtils::DecodeStatus::NOT_JSON}, {notJson, DataUtils::DecodeStatus::NOT_JSON},
        {nulInside, DataUtils::DecodeStatus::NOT_JSON},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Starts with a value so the test can see that decode clears the output on failure and
        // does not leave the old content.
        DataValue out(5);
        EXPECT_EQ(DataUtils::decode(KEY, cases[i].bytes.data(), cases[i].bytes.size(), out), cases[i].status) << i;
        EXPECT_TRUE(out.isNull()) << i;
    }
    DataValue out;
    EXPECT_EQ(DataUtils::decode(KEY, good.data(), good.size(), out), DataUtils::DecodeStatus::OK);
    EXPECT_EQ(out, DataValue(DataList{DataValue(1), DataValue(2)}));
    // A wrong key produces different text, so its sum no longer matches the stored one and the
    // mismatch is found before any parsing result counts.
    EXPECT_EQ(DataUtils::decode("another key", good.data(), good.size(), out),
              DataUtils::DecodeStatus::CHECKSUM_MISMATCH);
}

TEST_F(DataUtilsFiles, EncodedRoundTripThroughTheWritableDirectory) {
    DataValue record(sampleRecord());
    ASSERT_EQ(DataUtils::writeToFileEncrypted(KEY, "profile.edt", record), DataUtils::WRITTEN);
    std::string raw = dir.read("save/profile.edt");
    EXPECT_EQ(raw.find("cash"), std::string::npos) << "the payload is not in the clear";
    EXPECT_EQ(DataUtils::readFromFileEncrypted(KEY, "profile.edt"), record);
    EXPECT_TRUE(DataUtils::readFromFileEncrypted("wrong key wrong!", "profile.edt").isNull());

    ASSERT_EQ(DataUtils::writeToFile("control.cfg", record), DataUtils::WRITTEN);
    EXPECT_EQ(DataUtils::readFromFile("control.cfg"), record);
    // Pretty form, indented by four spaces.
    EXPECT_NE(dir.read("save/control.cfg").find("\n    \""), std::string::npos);
}

// Flips the lowest bit of one byte at a time. In the first four bytes this alters the stored sum,
// later on the text. Rotation and XOR are both reversible, so a single changed byte cannot yield
// the same sum.
TEST_F(DataUtilsFiles, EveryOneByteChangeOfThePayloadGivesNull) {
    std::string bytes = encoded(DataValue(sampleRecord()));
    ASSERT_FALSE(bytes.empty());
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string bad = bytes;
        bad[i] = static_cast<char>(bad[i] ^ 0x01);
        dir.write("save/x.edt", bad);
        EXPECT_TRUE(DataUtils::readFromFileEncrypted(KEY, "x.edt").isNull()) << "byte " << i;
    }
}

TEST_F(DataUtilsFiles, WritableDirectoryShadowsAssetsEvenWhenCorrupt) {
    dir.write("assets/worlds.edt", encoded(DataValue(DataMap{{"from", DataValue("assets")}})));
    dir.write("assets/plain.json", R"({"from": "assets"})");
    EXPECT_EQ(DataUtils::readFromFileEncrypted(KEY, "worlds.edt").asValueMap().at("from").asString(), "assets");
    EXPECT_EQ(DataUtils::readFromFile("plain.json").asValueMap().at("from").asString(), "assets");

    dir.write("save/worlds.edt", encoded(DataValue(DataMap{{"from", DataValue("save")}})));
    dir.write("save/plain.json", R"({"from": "save"})");
    EXPECT_EQ(DataUtils::readFromFileEncrypted(KEY, "worlds.edt").asValueMap().at("from").asString(), "save");
    EXPECT_EQ(DataUtils::readFromFile("plain.json").asValueMap().at("from").asString(), "save");

    // A damaged or empty file in save still hides the good one in assets: the result is null, with
    // no fallback to the shipped copy.
    dir.write("save/worlds.edt", "garbage!");
    dir.write("save/plain.json", "{\"from\":");
    EXPECT_TRUE(DataUtils::readFromFileEncrypted(KEY, "worlds.edt").isNull());
    EXPECT_TRUE(DataUtils::readFromFile("plain.json").isNull());
    dir.write("save/worlds.edt", "");
    EXPECT_TRUE(DataUtils::readFromFileEncrypted(KEY, "worlds.edt").isNull());
}

TEST_F(DataUtilsFiles, ShortEncodedFilesReadAsNull) {
    // Sizes 0, 1 and 3 all fall short of the four checksum bytes. The last string needs its length
    // spelled out because it contains a zero byte.
    for (std::string bytes : {std::string(), std::string("\x43"), std::string("\x43\x67\0", 3)}) {
        dir.write("save/short.edt", bytes);
        EXPECT_TRUE(DataUtils::readFromFileEncrypted(KEY, "short.edt").isNull()) << bytes.size();
    }
    EXPECT_TRUE(DataUtils::readFromFileEncrypted(KEY, "missing.edt").isNull());
    EXPECT_TRUE(DataUtils::readFromFile("missing.json").isNull());
}

TEST_F(DataUtilsFiles, NamesLeavingTheDirectoriesAreRefused) {
    // Placed beside save and assets, so one step up from either would reach it. The plain read
    // therefore gives null because the name is refused, not because the file is absent.
    dir.write("secret.json", R"({"a": 1})");
    DataValue v(DataMap{{"a", DataValue(1)}});
    for (const std::string& name : {dir.file("secret.json"), std::string("../secret.json"),
                                    std::string("sub/../../secret.json"), std::string("")}) {
        EXPECT_TRUE(DataUtils::readFromFile(name).isNull()) << name;
        EXPECT_TRUE(DataUtils::readFromFileEncrypted(KEY, name).isNull()) << name;
        EXPECT_EQ(DataUtils::writeToFile(name, v), DataUtils::CANNOT_OPEN) << name;
        EXPECT_EQ(DataUtils::writeToFileEncrypted(KEY, name, v), DataUtils::CANNOT_OPEN) << name;
    }
    EXPECT_EQ(dir.read("secret.json"), R"({"a": 1})");
}

TEST_F(DataUtilsFiles, FailedWritesLeaveTheOldFile) {
    DataValue old(DataMap{{"v", DataValue(1)}});
    ASSERT_EQ(DataUtils::writeToFileEncrypted(KEY, "profile.edt", old), DataUtils::WRITTEN);

    // A value with no JSON form (nested too deep) is a short write: nothing reaches the file.
    DataValue deep;
    // Each pass wraps the value in one more list, ending ten levels beyond what the JSON writer
    // accepts.
    for (int i = 0; i < Lirana::JsonUtils::MAX_DEPTH + 10; ++i) deep = DataValue(DataList{deep});
    EXPECT_EQ(DataUtils::writeToFileEncrypted(KEY, "profile.edt", deep), DataUtils::SHORT_WRITE);
    EXPECT_EQ(DataUtils::writeToFile("profile.edt", deep), DataUtils::SHORT_WRITE);
    EXPECT_EQ(DataUtils::readFromFileEncrypted(KEY, "profile.edt"), old);
    EXPECT_EQ(DataUtils::writeToFileEncrypted("", "profile.edt", old), DataUtils::CANNOT_OPEN);

    // A target that cannot be opened (a directory, a missing folder).
    std::filesystem::create_directories(dir.file("save/taken"));
    EXPECT_EQ(DataUtils::writeToFile("taken", old), DataUtils::CANNOT_OPEN);
    EXPECT_EQ(DataUtils::writeToFile("nofolder/x.json", old), DataUtils::CANNOT_OPEN);

    // No temporary file is left next to the target.
    int files = 0;
    // Adds 1 for a regular file and 0 otherwise, so the directory taken does not count and only
    // profile.edt remains.
    for (const auto& e : std::filesystem::directory_iterator(dir.file("save"))) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}
