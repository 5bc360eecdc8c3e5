/*
 * Turns the argument list into a ParsedOptions and holds the help text. parseRunnerOptions walks
 * the arguments once, checking each value as it is read with the small parsers above it, and
 * afterwards checks which options may stand together. The first problem stops the walk and lands
 * in the error text, so the options may be used only when ok() is true. Nothing here touches the
 * file system; whether a path or map exists is found out later.
 */
#include "desktop/runner_options.hpp"

#include <charconv>
#include <limits>

namespace desktop {

namespace {

// Accepts the text only when all of it is a number within min and max, both included. from_chars
// skips no blanks and takes no plus sign, so " 5" and "+5" fail, as does an empty text. On failure
// out keeps its old value.
template <typename T>
bool parseNumber(const std::string& text, T& out, T min, T max) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check catches trailing characters: "12x" converts to 12 but stops at the x. A number
    // too large for T comes back as an error in ec, not as a wrapped value.
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return false;
    out = value;
    return true;
}

// Splits at the first x in either case: "960x640" gives 960 and 640. "960x640x2" fails, because
// the second part is then "640x2". Each side must be 16 to 8192. The width may already be written
// when the height fails, so the result counts only when this answers true.
bool parseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    // A screen larger than this is a typo, and it would not fit in memory as a software surface.
    constexpr int MAX_SIDE = 8192;
    return parseNumber(text.substr(0, x), width, 16, MAX_SIDE) && parseNumber(text.substr(x + 1), height, 16, MAX_SIDE);
}

// Reads ID:N pairs separated by commas and appends them to out in order, keeping repeated ids. The
// ids are not checked against the shop. Pairs read before a bad one stay in out, which is harmless
// only because the caller then fails the whole parse.
bool parseCarry(const std::string& text, std::vector<std::pair<std::string, int>>& out) {
    size_t start = 0;
    // The bound is inclusive so that an empty last piece is seen. For "ice:2,flash:1" (13
    // characters) start goes 0, 6, 14 and the loop ends; for "ice:2," it reaches 6, equal to the
    // size, and the empty piece is refused.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        const size_t colon = part.find(':');
        int n = 0;
        // A missing colon, an empty id or a count outside 1 to 999 refuses the whole list. Only
        // the first colon splits, so "a:b:3" fails on the count "b:3".
        if (colon == std::string::npos || colon == 0 || !parseNumber(part.substr(colon + 1), n, 1, 999)) return false;
        out.emplace_back(part.substr(0, colon), n);
        start = end + 1;
    }
    return !out.empty();
}

}  // namespace

// When an option is repeated the later value replaces the earlier one, except for --carry, whose
// lists add up. --help does not stop the walk, so a mistake elsewhere on the line is still
// reported.
ParsedOptions parseRunnerOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    RunnerOptions& o = parsed.options;
    // Answers a copy of the result with the error set, so a branch can report and leave in one
    // statement.
    auto fail = [&parsed](const std::string& why) {
        parsed.error = why;
        return parsed;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Tells whether n more arguments follow the current one. With three arguments and i at 1,
        // value() is true (2 < 3) and value(2) is false (3 < 3). It must be tested before args[i +
        // 1] is read. It does not look at the text, so "-5" after --frames reaches parseNumber and
        // fails there on the range.
        auto value = [&](int n = 1) -> bool { return i + n < args.size(); };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--showcase") {
            o.showcase = true;
        } else if (a == "--gallery") {
            o.gallery = true;
        } else if (a == "--progress") {
            o.progress = true;
        } else if (a == "--open-world") {
            if (!value() || args[i + 1].empty()) return fail("--open-world needs a world id, e.g. steampunk");
            o.openWorld = args[++i];
        } else if (a == "--content" || a == "--writable" || a == "--screenshot" || a == "--input" || a == "--profile") {
            if (!value() || args[i + 1].empty()) return fail(a + " needs a path");
            // Picks the field by reference so the five path options share one check. The last case
            // stands for --input, so a name added to the condition above needs its own case here.
            std::string& target = a == "--content"      ? o.contentDir
                                  : a == "--writable"   ? o.writableDir
                                  : a == "--screenshot" ? o.screenshot
                                  : a == "--profile"    ? o.profileFile
                                                        : o.inputScript;
            target = args[++i];
        } else if (a == "--frames") {
            // The lower bound of 0 means the default of -1, run until something ends it, can only
            // be had by leaving the option out.
            if (!value() || !parseNumber(args[i + 1], o.frames, 0, std::numeric_limits<int>::max()))
                return fail("--frames needs a count of frames (0 or more)");
            ++i;
        } else if (a == "--size") {
            if (!value() || !parseSize(args[i + 1], o.width, o.height))
                return fail("--size needs WIDTHxHEIGHT in pixels, e.g. 960x640");
            ++i;
        } else if (a == "--screenshot-every") {
            // Takes two values, so both are checked for before either is read, and i moves on by
            // two.
            if (!value(2) || !parseNumber(args[i + 1], o.screenshotEvery, 1, std::numeric_limits<int>::max()) ||
                args[i + 2].empty())
                return fail("--screenshot-every needs a frame count (1 or more) and a directory");
            o.screenshotDir = args[i + 2];
            i += 2;
        } else if (a == "--seed") {
            // Parsed into a plain integer first, as o.seed is an optional. The bounds are spelled
            // as uint64_t because the template deduces one type from all of them; a bare 0 would
            // not compile.
            uint64_t seed = 0;
            if (!value() || !parseNumber(args[i + 1], seed, uint64_t{0}, std::numeric_limits<uint64_t>::max()))
                return fail("--seed needs a whole number");
            o.seed = seed;
            ++i;
        } else if (a == "--level" || a == "--trace") {
            if (!value() || args[i + 1].empty())
                return fail(a == "--level" ? "--level needs a map, e.g. Maps/lev1.tmx" : "--trace needs a file");
            (a == "--level" ? o.levelMap : o.traceFile) = args[++i];
        } else if (a == "--view" || a == "--bg") {
            if (!value() || args[i + 1].empty())
                return fail(a == "--view" ? "--view needs a map, e.g. Maps/lev1.tmx"
                                          : "--bg needs a background prefix");
            (a == "--view" ? o.viewMap : o.backgroundPrefix) = args[++i];
        } else if (a == "--screen") {
            if (!value() || (args[i + 1] != "controls" && args[i + 1] != "levels" && args[i + 1] != "story" &&
                             args[i + 1] != "credits" && args[i + 1] != "menu" && args[i + 1] != "achievements"))
                return fail("--screen needs a screen: controls, levels, story, credits, menu or achievements");
            o.screen = args[++i];
        } else if (a == "--carry") {
            if (!value() || !parseCarry(args[i + 1], o.carry))
                return fail("--carry needs ID:N,... with counts 1 to 999, e.g. ice:2,flash:1");
            ++i;
        } else if (a == "--key") {
            if (!value() || args[i + 1].empty()) return fail("--key needs the data key the content was built with");
            o.dataKey = args[i + 1];
            ++i;
        } else {
            return fail("unknown argument: " + a);
        }
    }
    // These checks wait until the walk is over, so the order of options does not matter: --carry
    // may stand before or after its --level.
    if (!o.levelMap.empty() && !o.viewMap.empty()) return fail("--level and --view exclude each other");
    if (o.gallery && (!o.levelMap.empty() || !o.viewMap.empty())) return fail("--gallery excludes --level and --view");
    if (!o.screen.empty() && (!o.levelMap.empty() || !o.viewMap.empty() || o.gallery))
        return fail("--screen excludes --level, --view and --gallery");
    if (!o.carry.empty() && o.levelMap.empty()) return fail("--carry needs --level");
    // The trace is written by the level run or the gallery, and one of these options is what
    // creates them.
    if (!o.traceFile.empty() && o.levelMap.empty() && !o.gallery && o.screen.empty())
        return fail("--trace needs --level, --screen or --gallery");
    return parsed;
}

// Goes to stdout for --help and to stderr after a parse error. The text is kept by hand, so a
// change to an option, a default or a range above has to be repeated here.
std::string runnerUsage(const std::string& program) {
    return "usage: " + program +
           " [options]\n"
           "  --content DIR             content to run (default: the built demo content)\n"
           "  --writable DIR            where saves go (default: the per-user data directory)\n"
           "  --headless                no window (implied when there is no display)\n"
           "  --showcase                run the engine showcase instead of the game\n"
           "  --frames N                headless: run N frames, then exit 0\n"
           "  --size WxH                screen size in pixels (default 960x640)\n"
           "  --screenshot FILE         PNG of the last frame\n"
           "  --screenshot-every K DIR  PNG every K frames into DIR\n"
           "  --input FILE              scripted input, one event a line:\n"
           "                              FRAME key down|up NAME\n"
           "                              FRAME touch began|moved|ended|cancelled ID X Y (screen pixels)\n"
           "                              FRAME back\n"
           "  --seed N                  seed of the random source\n"
           "  --key K                   key of the encoded data files (default: the built-in key)\n"
           "  --level MAP               play a level map (e.g. Maps/lev1.tmx; a catalogued one becomes the\n"
           "                            current level); ends with a RESULT line\n"
           "  --screen controls|levels|story|credits|menu|achievements\n"
           "                            open the control layout editor, the level selection, the story,\n"
           "                            the credits, the menu or the achievements; ends with a RESULT line\n"
           "  --carry ID:N,...          with --level: shop items taken into the level (stock given first)\n"
           "  --profile FILE            a plain JSON profile, saved as the player's before the start\n"
           "  --progress                print PROGRESS {json}: balances, items, worlds, levels, achievements\n"
           "  --open-world ID           turn to a world: prints OPEN-WORLD {json} with the outcome\n"
           "  --trace FILE              with --level or --gallery: a line per event, with its frame\n"
           "  --view MAP                show a level map (e.g. Maps/lev1.tmx) panning end to end, no play\n"
           "  --bg PREFIX               background of the map (default: the map's \"bg\", else babyland/meadow/)\n"
           "  --gallery                 the interface toolkit's gallery; ends with a RESULT line\n"
           "  --help                    this text\n";
}

}  // namespace desktop
