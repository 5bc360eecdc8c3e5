#include "engine/assets/file_utils.hpp"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.hpp"

using engine::FileUtils;

class FileUtilsTest : public testing::Test {
protected:
    void TearDown() override { FileUtils::freeInstance(); }
    testing_support::TempDir dir;
};

TEST_F(FileUtilsTest, SearchPathsResolveInOrderWithSubfolders) {
    dir.write("a/Maps/level1.tmx", "first");
    dir.write("b/Maps/level1.tmx", "second");
    dir.write("b/only.txt", "b");
    auto& fu = FileUtils::getInstance();
    fu.addSearchPath(dir.file("a"));
    fu.addSearchPath(dir.file("b"));
    EXPECT_EQ(fu.getStringFromFile("Maps/level1.tmx"), "first");
    EXPECT_EQ(fu.getStringFromFile("only.txt"), "b");
    EXPECT_FALSE(fu.isFileExist("missing.txt"));
    EXPECT_FALSE(fu.getDataFromFile("missing.txt"));
}

TEST_F(FileUtilsTest, WritesAtomicallyAndCreatesTheWritableDirectory) {
    auto& fu = FileUtils::getInstance();
    ASSERT_TRUE(fu.setWritablePath(dir.file("deep/save")));
    std::string target = fu.getWritablePath() + "profile.edt";
    ASSERT_TRUE(fu.writeStringToFile("old", target));
    ASSERT_TRUE(fu.writeStringToFile("new", target));
    EXPECT_EQ(dir.read("deep/save/profile.edt"), "new");
    // A write into a directory that does not exist fails and leaves nothing behind.
    EXPECT_FALSE(fu.writeStringToFile("x", dir.file("nope/file")));
}

TEST_F(FileUtilsTest, RefusesUnsafeNamesFromData) {
    for (const char* bad : {"/etc/passwd", "../x", "a/../../b", "a/..", "", "\\x"})
        EXPECT_FALSE(FileUtils::isSafeRelativeName(bad)) << bad;
    for (const char* good : {"a.json", "Maps/level1.tmx", "a..b/c", ".hidden"})
        EXPECT_TRUE(FileUtils::isSafeRelativeName(good)) << good;
}

TEST_F(FileUtilsTest, ReadsThroughAMemorySource) {
    auto mem = std::make_shared<engine::MemoryByteSource>();
    mem->add("/content/x.txt", std::string_view("hello"));
    auto& fu = FileUtils::getInstance();
    fu.setByteSource(mem);
    fu.addSearchPath("/content");
    EXPECT_EQ(fu.getStringFromFile("x.txt"), "hello");
}
