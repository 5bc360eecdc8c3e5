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

namespace fs = std::filesystem;
using Lirana::DataUtils;
using Lirana::JsonUtils;

namespace edt {

namespace {

const std::string SOURCE_SUFFIX = ".edt.json";

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

bool writeFile(const std::string& path, const void* data, size_t size) {
    // A link, device or pipe (/dev/stdout) is written through: renaming over it would replace it.
    std::error_code ec;
    auto status = fs::status(path, ec);
    auto own = fs::symlink_status(path, ec);
    if (fs::is_symlink(own) || (fs::exists(status) && !fs::is_regular_file(status))) {
        if (fs::is_directory(status)) return false;
        std::ofstream out(path, std::ios::binary);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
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

bool encodeFile(const std::string& key, const std::string& in, const std::string& out, std::ostream& err) {
    auto text = readFile(in);
    if (!text) {
        err << in << ": cannot read\n";
        return false;
    }
    DataValue value;
    if (!parseJson(in, *text, value, err)) return false;
    auto bytes = DataUtils::encode(key, value);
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
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool isEncodedSource(const std::string& name) { return hasSuffix(name, SOURCE_SUFFIX); }

std::string encodedName(const std::string& name) { return name.substr(0, name.size() - SOURCE_SUFFIX.size()) + ".edt"; }

int encode(const std::string& key, const std::string& in, const std::string& out, Streams io) {
    return encodeFile(key, in, out, io.err) ? OK : FAILED;
}

int decode(const std::string& key, const std::string& in, const std::string& out, Streams io) {
    auto bytes = readFile(in);
    if (!bytes) {
        io.err << in << ": cannot read\n";
        return FAILED;
    }
    DataValue value;
    Lirana::JsonParseError error;
    std::string problem = decodeProblem(key, *bytes, value, error);
    if (!problem.empty()) {
        io.err << in << ": " << problem << "\n";
        return FAILED;
    }
    std::string json = JsonUtils::getJsonFromValue(value, true) + "\n";
    if (out.empty()) {
        io.out << json;
        return io.out ? OK : FAILED;
    }
    if (!writeFile(out, json.data(), json.size())) {
        io.err << out << ": cannot write\n";
        return FAILED;
    }
    return OK;
}

int check(const std::string& key, const std::vector<std::string>& files, Streams io) {
    int bad = 0;
    for (const std::string& file : files) {
        auto bytes = readFile(file);
        std::string problem;
        DataValue value;
        if (!bytes) {
            problem = "cannot read";
        } else if (hasSuffix(file, ".edt")) {
            Lirana::JsonParseError error;
            problem = decodeProblem(key, *bytes, value, error);
        } else {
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

int build(const std::string& key, const std::string& sourceDir, const std::string& outDir, Streams io) {
    std::error_code ec;
    if (!fs::is_directory(sourceDir, ec)) {
        io.err << sourceDir << ": not a directory\n";
        return FAILED;
    }
    // Output inside the source would be read back as source.
    fs::path src = fs::weakly_canonical(sourceDir, ec);
    fs::path dst = fs::weakly_canonical(outDir, ec);
    auto [end, rest] = std::mismatch(src.begin(), src.end(), dst.begin(), dst.end());
    if (end == src.end()) {
        io.err << outDir << ": inside the source directory\n";
        return FAILED;
    }
    int failures = 0;
    int encoded = 0;
    int copied = 0;
    fs::recursive_directory_iterator it(sourceDir, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string relative = fs::relative(it->path(), sourceDir, ec).generic_string();
        fs::path target = fs::path(outDir) / relative;
        fs::create_directories(target.parent_path(), ec);
        if (isEncodedSource(relative)) {
            std::string out = (fs::path(outDir) / encodedName(relative)).string();
            if (encodeFile(key, it->path().string(), out, io.err))
                ++encoded;
            else
                ++failures;
        } else {
            auto bytes = readFile(it->path().string());
            if (bytes && writeFile(target.string(), bytes->data(), bytes->size())) {
                ++copied;
            } else {
                io.err << relative << ": cannot copy\n";
                ++failures;
            }
        }
    }
    if (ec) {
        io.err << sourceDir << ": " << ec.message() << "\n";
        return FAILED;
    }
    io.out << encoded << " encoded, " << copied << " copied, " << failures << " failed\n";
    return failures == 0 ? OK : FAILED;
}

}  // namespace edt
