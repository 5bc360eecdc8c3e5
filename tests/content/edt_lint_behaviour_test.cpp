// `edt lint` reads behaviour scripts and checkpoint commands as the game builds them and names every part
// the game would skip without a word.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/edt/edt_lint.hpp"

namespace fs = std::filesystem;

namespace {

// The built pack is only a source here: the test spoils a copy, so a run leaves the build output
// as it was.
const std::string PACK = std::string(PLATFORMER_BINARY_DIR) + "/content";

// One prototype with faults at known places is written over the pack's mob-walker, and the report
// must hold one line for each fault and no other for that file. Sound entries stand among the
// faulty ones, such as the Call of "change" on the animation component and the Shoot of "walker",
// so a check that is too strict fails as surely as one that is too lax.
TEST(EdtLintBehaviourTest, UnknownNamesAndSkippedEntriesOfScriptsAndCommandsAreReportedWithTheirField) {
    // fs::copy throws when its source is absent, so a missing pack has to stop the test here with
    // a readable reason.
    ASSERT_TRUE(fs::is_directory(PACK)) << "build the content target first";
    testing_support::TempDir dir;
    const std::string root = dir.path() + "pack";
    fs::copy(PACK, root, fs::copy_options::recursive);
    // "walker" sorts after "mob-walker": a prototype named before its own file is read is still known.
    const std::string json = R"({"render": {"image": "mob-walk0.png"}, "ai": {}, "checkpoint": {"class": "Execute",
        "command": {"cmd": "List", "list": [{"cmd": "Run"}, 2, {"cmd": "Call", "component": "nope"},
                                            {"cmd": "Call", "component": "animation", "function": "change"}]}},
        "init": {"ai": {"class": "Walker",
            "once": [{"task": "Fly"}, 3, {"task": "Shoot", "prototype": "rock"}, {"task": "Shoot", "prototype": "walker"}],
            "repeated": [{"task": "If", "condition": "SeeHero", "then": {"task": "Jump"}},
                         {"task": "If", "condition": "And", "parameters": {"first": {"condition": "Probable"}},
                          "then": {"task": "Delayed"}},
                         {"task": "Command", "component": "anim", "function": "change"},
                         {"task": "List", "list": [{"task": "Lock", "targetTask": "x"}, {}]}],
            "onStomped": {"task": "ReplaceSelf", "with": "mob-walker-ghost"}, "onCaught": "Flip"}}})";
    auto bytes = Lirana::DataUtils::encodeText(GameConfig::getDataKey(), json);
    ASSERT_TRUE(bytes);
    // Binary mode keeps encoded bytes from being translated as newlines on some platforms. The
    // temporary stream closes at the end of the statement, so the file is complete before lint
    // opens it.
    std::ofstream(root + "/Data/prototypes/mob-walker.edt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));

    std::ostringstream out, err;
    EXPECT_EQ(edt::lint(GameConfig::getDataKey(), root, edt::Streams{out, err}), edt::FAILED);
    const std::string report = out.str();
    const std::string file = "prototypes/mob-walker.edt: ";
    const char* expected[] = {
        "init.ai.class: unknown behaviour class \"Walker\"",
        "init.ai.once[0].task: unknown task \"Fly\"",
        "init.ai.once[1]: not a task record",
        "init.ai.once[2].prototype: \"rock\" is no prototype of the index",
        "init.ai.repeated[0].condition: unknown condition \"SeeHero\": the test reads false",
        "init.ai.repeated[1].condition.second: missing or not a condition record: that side reads false",
        "init.ai.repeated[1].then.innerTask: missing: the task does nothing",
        "init.ai.repeated[2].component: unknown component kind \"anim\"",
        "init.ai.repeated[3].list[0].targetTask: no repeated task is named \"x\"",
        "init.ai.repeated[3].list[1].task: missing: no task is built",
        "init.ai.onStomped.with: \"mob-walker-ghost\" is no prototype of the index",
        "init.ai.onCaught: not a task record",
        "checkpoint.command.list[0].cmd: unknown command \"Run\"",
        "checkpoint.command.list[1]: not a command record",
        "checkpoint.command.list[2].component: unknown component kind \"nope\"",
    };
    // The newline pins the end of the message: a line with further text after it does not match.
    for (const char* line : expected) EXPECT_NE(report.find(file + line + "\n"), std::string::npos) << line;
    // Counts the complaints about this file by their prefix. There must be 15, as many as the
    // entries above; a sixteenth would mean that a sound entry was reported.
    size_t lines = 0;
    for (size_t at = report.find(file); at != std::string::npos; at = report.find(file, at + 1)) ++lines;
    EXPECT_EQ(lines, std::size(expected)) << report;
}

}  // namespace
