/*
 * Converts JSON content text to encoded game files and back, tests files without writing, and
 * mirrors a whole source tree into an output tree. Input is read whole and parsed into a
 * DataValue, and output is written only once conversion has succeeded, so a bad input produces no
 * output file. Messages go to the error stream and the result comes back as an exit code. build()
 * checks both folders and then hands over to TreeBuild, which carries on after a failed entry and
 * prints totals at the end.
 */
#include "tools/edt/edt_commands.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "data/data_utils.hpp"
#include "data/json_utils.hpp"
#include "engine/assets/file_utils.hpp"
#include "tools/edt/pack_files.hpp"

namespace fs = std::filesystem;
using Lirana::DataUtils;
using Lirana::JsonUtils;

namespace edt {

namespace {

// Both endings finish in ".json", and encodedName() relies on their exact lengths when it cuts
// them off.
const std::string SOURCE_SUFFIX = ".edt.json";
// A level's mission record is encoded like a data file but keeps its own extension.
const std::string MISSION_SOURCE_SUFFIX = ".mis.json";

// Regular files only, capped: a FIFO would block and /dev/zero would never end. `why` says what failed.
std::optional<std::string> readFile(const std::string& path, std::string* why = nullptr) {
    // `why` is set on failure and otherwise left as it was, so a caller such as check() can pass
    // its own problem string and test it for emptiness afterwards.
    engine::FileRead read = engine::readRegularFile(path);
    if (!read.ok()) {
        if (why) *why = "cannot read (" + read.problem() + ")";
        return std::nullopt;
    }
    return std::string(read.bytes.begin(), read.bytes.end());
}

bool writeFile(const std::string& path, const void* data, size_t size) {
    // A link, device or pipe (/dev/stdout) is written through: renaming over it would replace it.
    std::error_code ec;
    // status() follows a link and symlink_status() does not, so both are needed to tell a link
    // from what it points to. Errors are ignored on purpose: a path that does not exist yet is
    // neither a link nor an existing file and goes on to the atomic write.
    auto status = fs::status(path, ec);
    auto own = fs::symlink_status(path, ec);
    if (fs::is_symlink(own) || (fs::exists(status) && !fs::is_regular_file(status))) {
        if (fs::is_directory(status)) return false;
        std::ofstream out(path, std::ios::binary);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Buffered bytes may fail only when they are pushed out, so the stream is flushed before
        // its state is tested. A failed open has already set the same state and ends as false here
        // too.
        return static_cast<bool>(out.flush());
    }
    // Atomic, so an interrupted build never leaves half a file.
    return engine::FileUtils::getInstance().writeDataToFile(data, size, path);
}

// Parses JSON text; on failure prints "FILE:LINE:COLUMN: message".
bool parseJson(const std::string& name, const std::string& text, DataValue& out, std::ostream& err) {
    Lirana::JsonParseError error;
    if (JsonUtils::parse(text, out, &error)) return true;
    err << name << ":" << error.line << ":" << error.column << ": not JSON: " << error.message << "\n";
    return false;
}

// The text is parsed and written out again rather than encoded as read, so text that is not JSON
// stops before the encoding step and before the output is touched.
bool encodeFile(const std::string& key, const std::string& in, const std::string& out, std::ostream& err) {
    std::string why;
    auto text = readFile(in, &why);
    if (!text) {
        err << in << ": " << why << "\n";
        return false;
    }
    DataValue value;
    if (!parseJson(in, *text, value, err)) return false;
    // Every double as it was read: the game's own writer keeps only six digits.
    std::string json = JsonUtils::getJsonFromValue(value, false, JsonUtils::NumberForm::SHORTEST);
    // An empty string from the writer means it gave up. It is turned into the same empty optional
    // as a failed encoding, so one test below covers both.
    auto bytes = json.empty() ? std::nullopt : DataUtils::encodeText(key, json);
    if (!bytes) {
        err << in << ": nested too deep to write\n";
        return false;
    }
    if (!writeFile(out, bytes->data(), bytes->size())) {
        err << out << ": cannot write\n";
        return false;
    }
    return true;
}

// Why an encoded file does not decode; empty when it does.
std::string decodeProblem(const std::string& key, const std::string& bytes, DataValue& out,
                          Lirana::JsonParseError& error) {
    // `error` is used only for NOT_JSON, where a line and column exist; the other failures are put
    // into words by describe().
    auto status = DataUtils::decode(key, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, &error);
    switch (status) {
        case DataUtils::DecodeStatus::OK: return {};
        case DataUtils::DecodeStatus::NOT_JSON:
            return "not JSON (" + std::to_string(error.line) + ":" + std::to_string(error.column) + " " +
                   error.message + ")";
        default: return DataUtils::describe(status);
    }
}

bool hasSuffix(const std::string& s, const std::string& suffix) {
    // The size test comes first because the subtraction is unsigned: for a name shorter than the
    // suffix it would wrap and compare() would throw.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool isEncodedSource(const std::string& name) {
    return hasSuffix(name, SOURCE_SUFFIX) || hasSuffix(name, MISSION_SOURCE_SUFFIX);
}

// The name must already have passed isEncodedSource(). "a.mis.json" loses its last 5 characters
// and becomes "a.mis"; "b.edt.json" loses 9 and gets ".edt" back, giving "b.edt". The second cut
// is made without a test, so another name would lose nine unrelated characters.
std::string encodedName(const std::string& name) {
    if (hasSuffix(name, MISSION_SOURCE_SUFFIX)) return name.substr(0, name.size() - std::string(".json").size());
    return name.substr(0, name.size() - SOURCE_SUFFIX.size()) + ".edt";
}

int encode(const std::string& key, const std::string& in, const std::string& out, Streams io) {
    return encodeFile(key, in, out, io.err) ? OK : FAILED;
}

int decode(const std::string& key, const std::string& in, const std::string& out, Streams io) {
    std::string why;
    auto bytes = readFile(in, &why);
    if (!bytes) {
        io.err << in << ": " << why << "\n";
        return FAILED;
    }
    DataValue value;
    Lirana::JsonParseError error;
    std::string problem = decodeProblem(key, *bytes, value, error);
    // An empty problem text is the success signal; `value` is used only after this test.
    if (!problem.empty()) {
        io.err << in << ": " << problem << "\n";
        return FAILED;
    }
    std::string json = JsonUtils::getJsonFromValue(value, true, JsonUtils::NumberForm::SHORTEST) + "\n";
    if (out.empty()) {
        io.out << json;
        // The stream turns false once a write to it has failed, which carries that failure into
        // the exit code.
        return io.out ? OK : FAILED;
    }
    if (!writeFile(out, json.data(), json.size())) {
        io.err << out << ": cannot write\n";
        return FAILED;
    }
    return OK;
}

// Goes through the whole list even after a bad file, so one run names them all. `problem` serves
// as both message and flag: it is filled by the read, the decoding or the parsing, and stays empty
// for a good file. An empty list gives OK.
int check(const std::string& key, const std::vector<std::string>& files, Streams io) {
    int bad = 0;
    for (const std::string& file : files) {
        std::string problem;
        auto bytes = readFile(file, &problem);
        DataValue value;
        if (bytes && hasSuffix(file, ".edt")) {
            Lirana::JsonParseError error;
            problem = decodeProblem(key, *bytes, value, error);
        } else if (bytes) {
            Lirana::JsonParseError error;
            if (!JsonUtils::parse(*bytes, value, &error))
                problem = "not JSON (" + std::to_string(error.line) + ":" + std::to_string(error.column) + " " +
                          error.message + ")";
        }
        if (!problem.empty()) {
            io.err << file << ": " << problem << "\n";
            ++bad;
        }
    }
    return bad == 0 ? OK : FAILED;
}

namespace {

// Mirrors a source tree into an output tree. Nothing is written outside the output tree: links in the
// sources are followed only to files and folders inside the source tree (and copied under the link's
// own name), and no output folder may be a link.
class TreeBuild {
public:
    // The key is held by reference and must outlive this object. build() meets that by creating
    // the object and running it in one expression.
    TreeBuild(const std::string& key, fs::path source, fs::path canonicalSource, fs::path out, Streams io)
        : _key(key),
          _source(std::move(source)),
          _canonical(std::move(canonicalSource)),
          _out(std::move(out)),
          _io(io) {}

    int run() {
        folder(_source, "");
        _io.out << _encoded << " encoded, " << _copied << " copied, " << _failures << " failed\n";
        return _failures == 0 ? OK : FAILED;
    }

private:
    // Counts the folders on _walking, the source root included: 64 may be open at once, and the
    // next one down is refused.
    static constexpr size_t MAX_DEPTH = 64;

    // Messages use the source path as the user typed it, not the canonical one.
    std::string shown(const std::string& rel) const { return (_source / rel).generic_string(); }

    // Returns nothing so that callers can write `return refuse(...)`. One refusal is enough to
    // make run() return FAILED, but the walk goes on.
    void refuse(const std::string& rel, const std::string& why) {
        _io.err << shown(rel) << ": " << why << "\n";
        ++_failures;
    }

    void folder(const fs::path& dir, const std::string& rel) {
        std::error_code ec;
        // The canonical path goes onto _walking because link() compares canonical targets with it;
        // a path as spelled could miss a loop.
        fs::path real = fs::canonical(dir, ec);
        if (ec) return refuse(rel, ec.message());
        if (_walking.size() >= MAX_DEPTH) return refuse(rel, "folders nested too deep: refused");
        std::vector<fs::path> entries;
        fs::directory_iterator it(dir, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path());
        // No return here: the entries listed before the error are still handled, while the failure
        // is counted.
        if (ec) refuse(rel, "cannot read: " + ec.message());
        // Directory order depends on the file system, so sorting keeps messages and processing
        // order the same from run to run.
        std::sort(entries.begin(), entries.end());
        _walking.push_back(real);
        for (const fs::path& p : entries) {
            // `rel` grows with "/" from an empty root: "a" at the top, then "a/b" below it. It
            // names the place in the output, while `p` says where to read.
            const std::string name = p.filename().string();
            entry(p, rel.empty() ? name : rel + "/" + name);
        }
        _walking.pop_back();
    }

    void entry(const fs::path& p, const std::string& rel) {
        std::error_code ec;
        // The status is taken without following links, so a link arrives at link() and its target
        // is examined before anything is read through it.
        const fs::file_status own = fs::symlink_status(p, ec);
        if (ec) return refuse(rel, ec.message());
        if (fs::is_symlink(own)) return link(p, rel);
        if (fs::is_directory(own)) return folder(p, rel);
        if (fs::is_regular_file(own)) return file(p, rel);
        refuse(rel, "not a regular file: refused");
    }

    void link(const fs::path& p, const std::string& rel) {
        std::error_code ec;
        // canonical() resolves the whole chain of links, which is why a broken link or a link loop
        // shows up as an error here.
        const fs::path target = fs::canonical(p, ec);
        if (ec == std::errc::too_many_symbolic_link_levels) return refuse(rel, "link loop: refused");
        if (ec == std::errc::no_such_file_or_directory) return refuse(rel, "broken link: refused");
        if (ec) return refuse(rel, ec.message() + ": refused");
        // Both paths are canonical, so neither ".." nor a further link can hide where the target
        // really lies.
        if (!isWithin(target, _canonical)) return refuse(rel, "link leads outside the source tree: refused");
        const fs::file_status status = fs::status(target, ec);
        if (fs::is_directory(status)) {
            // Only folders now being walked count as a loop. With "a/back" pointing to "a", "a" is
            // still on the stack and the link is refused; a link to a folder outside the current
            // chain is walked and copied again under the link's name.
            if (std::find(_walking.begin(), _walking.end(), target) != _walking.end())
                return refuse(rel, "link loop: refused");
            return folder(target, rel);
        }
        if (fs::is_regular_file(status)) return file(target, rel);
        refuse(rel, "link to something not a regular file: refused");
    }

    // The output folders of `rel`, made when missing; false (said) when one is a link or not a folder.
    bool outputFolders(const std::string& rel) {
        // Goes down one folder at a time instead of making them all at once, so that each is
        // tested for being a link before anything is made inside it. For "a/b/c.txt" it tests "a",
        // then "a/b"; for "c.txt" the parent is empty and nothing happens.
        fs::path at = _out;
        const fs::path parent = fs::path(rel).parent_path();
        for (const fs::path& part : parent) {
            at /= part;
            std::error_code ec;
            const fs::file_status own = fs::symlink_status(at, ec);
            if (fs::is_symlink(own)) {
                _io.err << at.generic_string() << ": an output folder is a link: refused\n";
                return false;
            }
            if (!fs::exists(own) && !fs::create_directory(at, ec)) {
                _io.err << at.generic_string() << ": cannot make the folder: " << ec.message() << "\n";
                return false;
            }
            // `own` was taken before any folder was made, so a folder created just above does not
            // count as existing here and passes.
            if (fs::exists(own) && !fs::is_directory(own)) {
                _io.err << at.generic_string() << ": not a folder\n";
                return false;
            }
        }
        return true;
    }

    void file(const fs::path& p, const std::string& rel) {
        std::string why;
        auto bytes = readContentFile(p, why);
        if (!bytes) return refuse(rel, why);
        // The choice goes by `rel`, so for a linked file the link's own name decides whether it is
        // encoded, not the name of its target.
        const bool encode = isEncodedSource(rel);
        const std::string target = (_out / (encode ? encodedName(rel) : rel)).string();
        // outputFolders() has printed its own message, so only the count is raised; refuse() would
        // report the same failure twice.
        if (!outputFolders(rel)) {
            ++_failures;
            return;
        }
        std::optional<std::vector<uint8_t>> encoded;
        if (encode) {
            DataValue value;
            if (!parseJson(shown(rel), *bytes, value, _io.err)) {
                ++_failures;
                return;
            }
            encoded = DataUtils::encode(_key, value);
            if (!encoded) return refuse(rel, "nested too deep to write");
        }
        // Atomic, and it replaces a link at the target rather than writing through it.
        const auto& files = engine::FileUtils::getInstance();
        const bool written = encoded ? files.writeDataToFile(*encoded, target)
                                     : files.writeDataToFile(bytes->data(), bytes->size(), target);
        if (!written) {
            _io.err << target << ": cannot write\n";
            ++_failures;
            return;
        }
        // The conditional picks the counter itself, and it is raised only after a successful
        // write.
        ++(encode ? _encoded : _copied);
    }

    const std::string& _key;
    fs::path _source, _canonical, _out;
    Streams _io;
    std::vector<fs::path> _walking;  // the real folders being walked, outermost first: a link to one loops
    int _failures = 0, _encoded = 0, _copied = 0;
};

}  // namespace

int build(const std::string& key, const std::string& sourceDir, const std::string& outDir, Streams io) {
    std::error_code ec;
    if (!fs::is_directory(sourceDir, ec)) {
        io.err << sourceDir << ": " << (ec ? ec.message() : "not a directory") << "\n";
        return FAILED;
    }
    fs::path src = fs::canonical(sourceDir, ec);
    // The output may not exist yet, hence the weak form. It is skipped when the source could not
    // be resolved, so that a later success cannot clear the error.
    fs::path dst = ec ? fs::path() : fs::weakly_canonical(outDir, ec);
    if (ec) {
        io.err << outDir << ": " << ec.message() << "\n";
        return FAILED;
    }
    // Output inside the source would be read back as source; source inside the output overwritten.
    if (isWithin(dst, src)) {
        io.err << outDir << ": inside the source directory\n";
        return FAILED;
    }
    // Both directions are tested before the output folder is created, so a refused pair of folders
    // leaves the disk unchanged.
    if (isWithin(src, dst)) {
        io.err << sourceDir << ": inside the output directory\n";
        return FAILED;
    }
    fs::create_directories(outDir, ec);
    // This test decides, not the result of the creation: a folder that is already there is as good
    // as a new one.
    if (!fs::is_directory(outDir, ec)) {
        io.err << outDir << ": not a directory\n";
        return FAILED;
    }
    // The source goes in twice: as typed, for walking and messages, and in canonical form, for
    // testing where links lead.
    return TreeBuild(key, sourceDir, src, outDir, io).run();
}

}  // namespace edt
