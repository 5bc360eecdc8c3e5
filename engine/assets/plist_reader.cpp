/*
 * Turns property-list XML into a tree of Value objects. readFile fetches the text and hands it to
 * parse, which lets tinyxml2 build the document, steps past an outer plist element and starts the
 * recursive Reader on the first element inside. A failure travels back up as false while its
 * message waits in Reader::error, and parse returns that message with a default Value.
 */
#include "engine/assets/plist_reader.hpp"

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/assets/file_utils.hpp"

namespace engine {

namespace {

struct Reader {
    std::string error;

    // Keeps only the first message, and returns false so that a caller can report and leave in one
    // statement. Without an element the line number is 0.
    bool fail(const tinyxml2::XMLElement* e, const std::string& why) {
        if (error.empty()) error = "line " + std::to_string(e ? e->GetLineNum() : 0) + ": " + why;
        return false;
    }

    // GetText gives null for an element without text, so an empty string element reads as an empty
    // string.
    static std::string text(const tinyxml2::XMLElement* e) {
        const char* t = e->GetText();
        return t ? t : "";
    }

    // Recursion is bounded by MAX_DEPTH, so hostile nesting cannot exhaust the stack.
    bool read(const tinyxml2::XMLElement* e, int depth, Value& out) {
        // The root has depth 0, so an element at depth 64 is still read and one at 65 fails.
        if (depth > PlistReader::MAX_DEPTH) return fail(e, "nested too deeply");
        const char* name = e->Name();
        if (std::strcmp(name, "dict") == 0) {
            ValueMap map;
            // Children are taken in pairs, k the key and v its value. Setting k to v at the end
            // lets the loop step on to the next key. A repeated key keeps its last value.
            for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
                if (std::strcmp(k->Name(), "key") != 0) return fail(k, "expected <key> in <dict>");
                const tinyxml2::XMLElement* v = k->NextSiblingElement();
                if (!v) return fail(k, "<key> without a value");
                Value item;
                if (!read(v, depth + 1, item)) return false;
                map[text(k)] = std::move(item);
                k = v;
            }
            out = Value(std::move(map));
            return true;
        }
        if (std::strcmp(name, "array") == 0) {
            ValueVector vec;
            for (const tinyxml2::XMLElement* v = e->FirstChildElement(); v; v = v->NextSiblingElement()) {
                Value item;
                if (!read(v, depth + 1, item)) return false;
                vec.push_back(std::move(item));
            }
            out = Value(std::move(vec));
            return true;
        }
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
            out = Value(text(e));
            return true;
        }
        if (std::strcmp(name, "data") == 0) {
            // Only whitespace is removed, so text wrapped over several lines is joined; it is not
            // decoded.
            std::string t = text(e), packed;
            for (char c : t)
                if (c != ' ' && c != '\n' && c != '\r' && c != '\t') packed += c;
            out = Value(std::move(packed));
            return true;
        }
        if (std::strcmp(name, "integer") == 0) {
            std::string t = text(e);
            // strtoll sets errno only on trouble, so an older ERANGE has to be cleared first.
            errno = 0;
            char* end = nullptr;
            long long v = std::strtoll(t.c_str(), &end, 10);
            if (t.empty() || end == t.c_str()) return fail(e, "bad <integer>");
            // A number outside int becomes a double: 3000000000 is stored as 3000000000.0. Beyond
            // long long, strtoll returns its nearest limit, and the double holds that.
            if (errno == ERANGE || v > INT_MAX || v < INT_MIN)
                out = Value(static_cast<double>(v));
            else
                out = Value(static_cast<int>(v));
            return true;
        }
        if (std::strcmp(name, "real") == 0) {
            std::string t = text(e);
            char* end = nullptr;
            double v = std::strtod(t.c_str(), &end);
            if (t.empty() || end == t.c_str()) return fail(e, "bad <real>");
            out = Value(v);
            return true;
        }
        if (std::strcmp(name, "true") == 0) {
            out = Value(true);
            return true;
        }
        if (std::strcmp(name, "false") == 0) {
            out = Value(false);
            return true;
        }
        return fail(e, std::string("unknown element <") + name + ">");
    }
};

}  // namespace

PlistReader::Result PlistReader::parse(std::string_view xml) {
    Result r;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        r.error = std::string("malformed XML: ") + (doc.ErrorStr() ? doc.ErrorStr() : "");
        return r;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (root && std::strcmp(root->Name(), "plist") == 0) root = root->FirstChildElement();
    if (!root) {
        r.error = "empty property list";
        return r;
    }
    Reader reader;
    if (!reader.read(root, 0, r.value)) {
        // Callers get either a whole value or an error, not a partly read tree.
        r.value = Value();
        r.error = reader.error;
    }
    return r;
}

PlistReader::Result PlistReader::readFile(const std::string& name) {
    auto text = FileUtils::getInstance().getStringFromFile(name);
    if (!text) {
        Result r;
        r.error = "cannot read '" + name + "'";
        return r;
    }
    Result r = parse(*text);
    if (!r.ok()) r.error = name + ": " + r.error;
    return r;
}

}  // namespace engine
