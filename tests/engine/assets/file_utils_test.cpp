/*
 * Exercises file lookup, reading and writing against a temporary directory. Names go through the
 * search paths of one shared FileUtils object to a replaceable byte source, while readRegularFile
 * reports a status for a single path. Many cases use pipes, devices, link loops and folders, which
 * must be turned down without blocking or reading endlessly. Because the object is shared, it has
 * to be freed after each test.
 */
#include "engine/assets/file_utils.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

using engine::FileUtils;

class FileUtilsTest : public testing::Test {
protected:
    // Search paths, the writable path and the byte source live in the singleton and would
    // otherwise carry over into the next test.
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
    // Both directories hold this name, and the one added first wins. only.txt is absent from the
    // first, so the lookup falls through to the second.
    EXPECT_EQ(fu.getStringFromFile("Maps/level1.tmx"), "first");
    EXPECT_EQ(fu.getStringFromFile("only.txt"), "b");
    EXPECT_FALSE(fu.isFileExist("missing.txt"));
    EXPECT_FALSE(fu.getDataFromFile("missing.txt"));
}

TEST_F(FileUtilsTest, WritesAtomicallyAndCreatesTheWritableDirectory) {
    auto& fu = FileUtils::getInstance();
    // Neither deep nor save exists yet, so both levels have to be created.
    ASSERT_TRUE(fu.setWritablePath(dir.file("deep/save")));
    // The name is appended directly, which relies on the writable path ending in a separator.
    std::string target = fu.getWritablePath() + "profile.edt";
    ASSERT_TRUE(fu.writeStringToFile("old", target));
    ASSERT_TRUE(fu.writeStringToFile("new", target));
    EXPECT_EQ(dir.read("deep/save/profile.edt"), "new");
    // A write into a directory that does not exist fails and leaves nothing behind.
    EXPECT_FALSE(fu.writeStringToFile("x", dir.file("nope/file")));
}

TEST_F(FileUtilsTest, RefusesUnsafeNamesFromData) {
    // A name is refused if it is absolute or has a parent step, even a trailing one that would
    // stay inside the root, as in a/.. here.
    for (const char* bad : {"/etc/passwd", "../x", "a/../../b", "a/..", "", "\\x"})
        EXPECT_FALSE(FileUtils::isSafeRelativeName(bad)) << bad;
    // Two dots within a longer name, as in a..b, are not a parent step, so a plain search for ".."
    // would refuse too much.
    for (const char* good : {"a.json", "Maps/level1.tmx", "a..b/c", ".hidden"})
        EXPECT_TRUE(FileUtils::isSafeRelativeName(good)) << good;
}

TEST_F(FileUtilsTest, ReadsThroughAMemorySource) {
    auto mem = std::make_shared<engine::MemoryByteSource>();
    // The key is the full path that results from joining the search path and the requested name.
    mem->add("/content/x.txt", std::string_view("hello"));
    auto& fu = FileUtils::getInstance();
    fu.setByteSource(mem);
    fu.addSearchPath("/content");
    EXPECT_EQ(fu.getStringFromFile("x.txt"), "hello");
}

TEST_F(FileUtilsTest, ReadsOnlyRegularFilesWithinTheCap) {
    using engine::ReadStatus;
    dir.write("ten.txt", "0123456789");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir.file("zero-link"));
    // The two links point at each other, so resolving either never reaches a file. The first may
    // be created before its target exists.
    std::filesystem::create_symlink(dir.file("loop-b"), dir.file("loop-a"));
    std::filesystem::create_symlink(dir.file("loop-a"), dir.file("loop-b"));
    std::filesystem::create_directory(dir.file("folder"));
    struct Case {
        std::string path;
        size_t cap;
        ReadStatus status;
    };
    // The cap is inclusive: ten bytes pass with a cap of 10 and fail with 9. Links are judged by
    // what they lead to, and a path that goes below a regular file counts as missing.
    const Case cases[] = {
        {dir.file("ten.txt"), 10, ReadStatus::OK},
        {dir.file("ten.txt"), 9, ReadStatus::TOO_LARGE},
        {dir.file("missing"), 10, ReadStatus::MISSING},
        {dir.file("ten.txt/below"), 10, ReadStatus::MISSING},
        {dir.file("fifo"), 10, ReadStatus::NOT_REGULAR},  // would block for a writer if opened
        {"/dev/zero", 10, ReadStatus::NOT_REGULAR},       // would never end
        {dir.file("zero-link"), 10, ReadStatus::NOT_REGULAR},
        {"/dev/null", 10, ReadStatus::NOT_REGULAR},
        {dir.file("folder"), 10, ReadStatus::NOT_REGULAR},
        {dir.file("loop-a"), 10, ReadStatus::UNREADABLE},
    };
    for (const Case& c : cases) {
        engine::FileRead r = engine::readRegularFile(c.path, c.cap);
        EXPECT_EQ(r.status, c.status) << c.path;
        // Holds for every status: a problem text exists exactly when the read failed, and a failed
        // read hands out no partial bytes.
        EXPECT_EQ(r.ok(), r.problem().empty()) << c.path;
        EXPECT_TRUE(r.ok() || r.bytes.empty()) << c.path;
    }
    EXPECT_EQ(engine::readRegularFile(dir.file("ten.txt"), 10).bytes.size(), 10u);
    // The limit named in the text comes from the argument to problem, not from the cap of 9 used
    // for the read.
    EXPECT_EQ(engine::readRegularFile(dir.file("ten.txt"), 9).problem(size_t{16} << 20), "larger than 16 MiB");
    EXPECT_NE(engine::readRegularFile(dir.file("loop-a")).problem().find("unreadable: "), std::string::npos);
}

TEST_F(FileUtilsTest, ContentReadsTakeOddFilesAsMissingWithAWarning) {
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    // Past the content cap without using the disk: a sparse file.
    { std::ofstream(dir.file("huge")); }
    // One byte over the limit is enough to be refused.
    std::filesystem::resize_file(dir.file("huge"), engine::MAX_CONTENT_FILE_BYTES + 1);
    auto& fu = FileUtils::getInstance();
    for (const std::string& path : {dir.file("fifo"), std::string("/dev/zero"), dir.file("huge")}) {
        // A new capture for each path keeps the counts apart; exactly one warning is expected per
        // read.
        testing_support::LogCapture log;
        EXPECT_FALSE(fu.byteSource().read(path)) << path;
        EXPECT_EQ(log.count("file: " + path + " is "), 1) << path;
    }
    testing_support::LogCapture log;
    EXPECT_FALSE(fu.byteSource().read(dir.file("missing")));
    // A file that is merely absent stays silent, unlike the odd ones above.
    EXPECT_TRUE(log.lines().empty());
    // Through the search paths such a file is not found at all.
    fu.addSearchPath(dir.path());
    EXPECT_FALSE(fu.getDataFromFile("fifo"));
}

TEST_F(FileUtilsTest, WritesNeverReplaceWhatIsNotARegularFile) {
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(dir.file("folder"));
    auto& fu = FileUtils::getInstance();
    testing_support::LogCapture log;
    // Renaming a finished file over a pipe would succeed and destroy the pipe, so the kind of the
    // target has to be checked before it is replaced.
    EXPECT_FALSE(fu.writeStringToFile("png", dir.file("fifo")));
    EXPECT_FALSE(fu.writeStringToFile("png", dir.file("folder")));
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));
    EXPECT_EQ(log.count("is not a regular file; not replaced"), 2);
    // Nothing is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}
