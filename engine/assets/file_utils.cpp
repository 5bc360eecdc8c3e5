/*
 * Finds content files through an ordered list of search paths, reads them whole under a size cap,
 * and writes files by replacing them in one step. A content read goes from FileUtils, which
 * resolves the name, to the current ByteSource, which delivers the bytes or a status;
 * ByteSource::read then reduces that status to a value or nothing. Writes and directory creation
 * go straight to the disk, whichever source is set.
 */
#include "engine/assets/file_utils.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/base/log.hpp"

namespace engine {

namespace {
// A function-local static is built on first use, so this also works when called from another
// file's static initialiser.
std::unique_ptr<FileUtils>& instance() {
    static std::unique_ptr<FileUtils> p;
    return p;
}

std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p.push_back('/');
    return p;
}

// ENOTDIR means a parent in the path is a plain file, as in "a.txt/b", so nothing can exist there.
// Other errors, such as denied permission, say that a file may be present but out of reach.
ReadStatus statusFor(int error) {
    return error == ENOENT || error == ENOTDIR ? ReadStatus::MISSING : ReadStatus::UNREADABLE;
}

FileRead failed(ReadStatus status, int error = 0) {
    FileRead r;
    r.status = status;
    r.error = error;
    return r;
}

// Reads an open regular file to its end, refusing one that grows past the cap while it is read.
FileRead readOpenFile(int fd, size_t expected, size_t maxBytes) {
    FileRead r;
    // Only a hint from the earlier size; the loop reads to the end of the file even if its length
    // has changed.
    r.bytes.reserve(expected);
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(ReadStatus::UNREADABLE, errno);
        if (n == 0) break;
        // Tested before appending, so the buffer never holds more than the cap. A file of exactly
        // maxBytes still passes.
        if (r.bytes.size() + static_cast<size_t>(n) > maxBytes) return failed(ReadStatus::TOO_LARGE);
        r.bytes.insert(r.bytes.end(), buf, buf + n);
    }
    r.status = ReadStatus::OK;
    return r;
}

}  // namespace

// maxBytes should be the cap the read was given, as the result does not record it. It is shown in
// whole MiB, rounded down.
std::string FileRead::problem(size_t maxBytes) const {
    switch (status) {
        case ReadStatus::OK: return {};
        case ReadStatus::MISSING: return "missing";
        case ReadStatus::NOT_REGULAR: return "not a regular file";
        case ReadStatus::TOO_LARGE: return "larger than " + std::to_string(maxBytes >> 20) + " MiB";
        case ReadStatus::UNREADABLE: return std::string("unreadable: ") + std::strerror(error);
    }
    return {};
}

FileRead readRegularFile(const std::string& path, size_t maxBytes) {
    // Looked at before it is opened: opening a FIFO would wait for a writer, opening a device may act.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return failed(statusFor(errno), errno);
    if (!S_ISREG(st.st_mode)) return failed(ReadStatus::NOT_REGULAR);
    if (static_cast<uintmax_t>(st.st_size) > maxBytes) return failed(ReadStatus::TOO_LARGE);
    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the file's place, O_NOCTTY keeps
    // a terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
    // programs started by exec.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed(statusFor(errno), errno);
    // It may have been swapped since the look.
    FileRead r;
    // Asks about the open descriptor, not the path, so the answer holds for the very file that is
    // read next.
    if (::fstat(fd, &st) != 0) {
        r = failed(ReadStatus::UNREADABLE, errno);
    } else if (!S_ISREG(st.st_mode)) {
        r = failed(ReadStatus::NOT_REGULAR);
    } else if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
        r = failed(ReadStatus::TOO_LARGE);
    } else {
        r = readOpenFile(fd, static_cast<size_t>(st.st_size), maxBytes);
    }
    ::close(fd);
    return r;
}

std::optional<Bytes> ByteSource::read(const std::string& path) const {
    FileRead r = readFile(path, MAX_CONTENT_FILE_BYTES);
    if (r.ok()) return std::move(r.bytes);
    // An absent file is an ordinary answer and stays silent; the other failures would otherwise
    // look the same to the caller.
    if (r.status != ReadStatus::MISSING)
        logf(LogLevel::WARNING, "file: %s is %s; taken as missing", path.c_str(), r.problem().c_str());
    return std::nullopt;
}

bool DiskByteSource::exists(const std::string& path) const {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FileRead DiskByteSource::readFile(const std::string& path, size_t maxBytes) const {
    return readRegularFile(path, maxBytes);
}

FileRead MemoryByteSource::readFile(const std::string& path, size_t maxBytes) const {
    auto it = _files.find(path);
    if (it == _files.end()) return failed(ReadStatus::MISSING);
    if (it->second.size() > maxBytes) return failed(ReadStatus::TOO_LARGE);
    FileRead r;
    r.status = ReadStatus::OK;
    r.bytes = it->second;
    return r;
}

FileUtils& FileUtils::getInstance() {
    if (!instance()) instance().reset(new FileUtils());
    return *instance();
}

void FileUtils::freeInstance() { instance().reset(); }

FileUtils::FileUtils() : _source(std::make_shared<DiskByteSource>()) {}

void FileUtils::addSearchPath(const std::string& path) {
    // The slash is added before comparing, so "Maps" and "Maps/" count as one path. An empty path
    // stays empty and leaves names relative to the working directory.
    std::string p = withSlash(path);
    for (const auto& existing : _searchPaths)
        if (existing == p) return;
    _searchPaths.push_back(p);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    _searchPaths.clear();
    for (const auto& p : paths) addSearchPath(p);
}

bool FileUtils::setWritablePath(const std::string& dir) {
    if (dir.empty()) return false;
    // On failure the previous writable path stays in force.
    if (!createDirectory(dir)) {
        logf(LogLevel::ERROR, "cannot create the writable directory %s", dir.c_str());
        return false;
    }
    _writablePath = withSlash(dir);
    return true;
}

const std::string& FileUtils::getWritablePath() {
    // The default is chosen on first need. If its directory cannot be created the path stays
    // empty, and the next call tries again.
    if (_writablePath.empty()) {
        std::string base;
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
            base = xdg;
        } else if (const char* home = std::getenv("HOME"); home && *home) {
            base = std::string(home) + "/.local/share";
        } else {
            base = std::filesystem::temp_directory_path().string();
        }
        setWritablePath(base + "/platformer");
    }
    return _writablePath;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (isAbsolutePath(name)) return _source->exists(name) ? name : std::string();
    // The first match wins, so a file under an earlier path hides one of the same name under a
    // later path.
    for (const auto& dir : _searchPaths) {
        std::string candidate = dir + name;
        if (_source->exists(candidate)) return candidate;
    }
    return {};
}

std::optional<Bytes> FileUtils::getDataFromFile(const std::string& name) const {
    std::string full = fullPathForFilename(name);
    if (full.empty()) return std::nullopt;
    return _source->read(full);
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    auto bytes = getDataFromFile(name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool FileUtils::writeDataToFile(const Bytes& data, const std::string& fullPath) const {
    return writeDataToFile(data.data(), data.size(), fullPath);
}

bool FileUtils::writeStringToFile(std::string_view text, const std::string& fullPath) const {
    return writeDataToFile(text.data(), text.size(), fullPath);
}

// Parent directories are not created; without them mkstemp fails and so does the write. A size of
// 0 skips the loop and leaves an empty file. mkstemp makes the file private to its owner, hence
// the chmod before the rename.
bool FileUtils::writeDataToFile(const void* data, size_t size, const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    // The rename would replace it: a FIFO or a device node would become a plain file.
    struct stat st {};
    if (::stat(fullPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        logf(LogLevel::WARNING, "file: %s is not a regular file; not replaced", fullPath.c_str());
        return false;
    }
    // Placed beside the target because a rename cannot cross file systems. mkstemp overwrites the
    // X characters in this string with a unique suffix, so tmp afterwards holds the real name.
    std::string tmp = fullPath + ".tmp-XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        // write may take only part of the data; the next round continues after the bytes it
        // accepted.
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Flushed before the rename, or a crash could leave the target's name on a file whose data
    // never reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that it runs even after a failed write; its own error also counts as a
    // failure.
    ok = (::close(fd) == 0) && ok;
    ::chmod(tmp.c_str(), 0644);
    if (ok && _beforeRename && !_beforeRename(tmp, fullPath)) return false;
    if (ok) ok = std::rename(tmp.c_str(), fullPath.c_str()) == 0;
    // Until the rename succeeds the target keeps its old content, so only the temporary file has
    // to go.
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool FileUtils::removeFile(const std::string& fullPath) const { return ::unlink(fullPath.c_str()) == 0; }

bool FileUtils::createDirectory(const std::string& dir) const {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories returns false when the directory already exists, so the outcome is judged
    // by what is there now.
    return std::filesystem::is_directory(dir, ec);
}

bool FileUtils::isSafeRelativeName(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    // The C file calls stop at a NUL, so they would see a shorter name than the one checked here.
    if (name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        // Compares whole components with both slashes as separators: "a/../b" and "a\..\b" are
        // refused, "a..b" is accepted.
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

void FileUtils::setByteSource(std::shared_ptr<ByteSource> source) {
    // A null source brings the disk back, so _source is never null and its users need no check.
    _source = source ? std::move(source) : std::make_shared<DiskByteSource>();
}

}  // namespace engine
