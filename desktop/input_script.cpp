/*
 * Turns a text script into input events sorted by frame, or into one error and no events.
 * parseInputScript splits each line into words, checks their number and keywords, and converts the
 * numbers with toInt and toFloat. It stops at the first malformed line. Only when every line has
 * parsed are the events sorted and handed to touchOrderProblem, since touches are judged in play
 * order and not in file order.
 */
#include "desktop/input_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

namespace desktop {

namespace {

// from_chars takes no plus sign, and the end test refuses leftovers, so "12a" fails though 12 was
// read. A number too big for int sets ec, and "-1" parses but fails the last test. out may have
// changed even when the result is false.
bool toInt(const std::string& s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

// Negative values pass. from_chars also reads "inf" and "nan", which isfinite turns away.
bool toFloat(const std::string& s, float& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// In play order, each touch id goes began, moved..., ended or cancelled; a line that breaks this would
// reach the game as a finger that never went down, or two fingers with one id.
std::string touchOrderProblem(const std::vector<ScriptedEvent>& events, const std::vector<std::string>& lines) {
    using Type = engine::InputEvent::Type;
    // The touches down at this point of the play. A script may end with some still down.
    std::set<int> down;
    for (const ScriptedEvent& e : events) {
        const Type t = e.event.type;
        if (t == Type::TOUCH_BEGAN || t == Type::TOUCH_MOVED || t == Type::TOUCH_ENDED || t == Type::TOUCH_CANCELLED) {
            const int id = e.event.touchId;
            const bool isDown = down.count(id) > 0;
            std::string why;
            if (t == Type::TOUCH_BEGAN && isDown) why = "touch " + std::to_string(id) + " began again while down";
            if (t != Type::TOUCH_BEGAN && !isDown) why = "touch " + std::to_string(id) + " is not down";
            if (!why.empty()) {
                const std::string& text = size_t(e.line - 1) < lines.size() ? lines[size_t(e.line - 1)] : "";
                return "line " + std::to_string(e.line) + ": " + why + ": " + text;
            }
            if (t == Type::TOUCH_BEGAN) down.insert(id);
            if (t == Type::TOUCH_ENDED || t == Type::TOUCH_CANCELLED) down.erase(id);
        }
    }
    return {};
}

}  // namespace

InputScript parseInputScript(std::string_view text) {
    using Type = engine::InputEvent::Type;
    InputScript script;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    std::vector<std::string> lines;  // every line, for errors
    while (std::getline(in, line)) {
        ++number;
        // Blank and comment lines are stored too, so that a line's number minus one stays its
        // index.
        lines.push_back(line);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // A word read by >> is never empty, so w[0][0] exists here. An indented '#' is skipped as
        // well.
        if (w.empty() || w[0][0] == '#') continue;
        // Drops the events gathered so far, so a script with an error never plays in part.
        auto fail = [&](const std::string& why) {
            script.events.clear();
            script.error = "line " + std::to_string(number) + ": " + why;
            return script;
        };
        ScriptedEvent e;
        e.line = number;
        if (!toInt(w[0], e.frame)) return fail("a line starts with a frame number (0 or more)");
        if (w.size() == 2 && w[1] == "back") {
            e.event.type = Type::BACK;
        } else if (w.size() == 4 && w[1] == "key" && (w[2] == "down" || w[2] == "up")) {
            e.event.type = w[2] == "down" ? Type::KEY_DOWN : Type::KEY_UP;
            e.event.key = w[3];
        } else if (w.size() == 6 && w[1] == "touch" &&
                   (w[2] == "began" || w[2] == "moved" || w[2] == "ended" || w[2] == "cancelled")) {
            e.event.type = w[2] == "began"   ? Type::TOUCH_BEGAN
                           : w[2] == "moved" ? Type::TOUCH_MOVED
                           : w[2] == "ended" ? Type::TOUCH_ENDED
                                             : Type::TOUCH_CANCELLED;
            if (!toInt(w[3], e.event.touchId)) return fail("a touch id is a number (0 or more)");
            if (!toFloat(w[4], e.event.screen.x) || !toFloat(w[5], e.event.screen.y))
                return fail("touch coordinates are numbers");
        } else {
            return fail(
                "expected 'FRAME key down|up NAME', 'FRAME touch began|moved|ended|cancelled ID X Y' or 'FRAME back'");
        }
        script.events.push_back(std::move(e));
    }
    // Stable, so a touch that begins and ends on one frame keeps its file order. "20 touch ended 1
    // 5 5" written above "10 touch began 1 5 5" still passes the check below, as frame 10 now
    // comes first.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
    script.error = touchOrderProblem(script.events, lines);
    if (!script.ok()) script.events.clear();
    return script;
}

}  // namespace desktop
