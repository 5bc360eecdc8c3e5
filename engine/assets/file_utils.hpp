#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

using Bytes = std::vector<uint8_t>;

// Files are read whole: the cap keeps a hostile one (or a link to /dev/zero) from taking all memory.
constexpr size_t MAX_CONTENT_FILE_BYTES = size_t{64} << 20;

enum class ReadStatus { OK, MISSING, NOT_REGULAR, TOO_LARGE, UNREADABLE };

struct FileRead {
    ReadStatus status = ReadStatus::MISSING;
    Bytes bytes;    // empty unless OK
    int error = 0;  // errno for UNREADABLE
    bool ok() const { return status == ReadStatus::OK; }
    // "missing", "not a regular file", "larger than 64 MiB", "unreadable: Permission denied"; empty when OK.
    std::string problem(size_t maxBytes = MAX_CONTENT_FILE_BYTES) const;
};

// The one way the engine, the game and the tools read a file from disk: a regular file only (a FIFO,
// device, socket or directory is never read, and the open never blocks), of at most maxBytes.
FileRead readRegularFile(const std::string& path, size_t maxBytes = MAX_CONTENT_FILE_BYTES);

// Where file bytes come from. The disk by default; tests fill one from memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual bool exists(const std::string& path) const = 0;
    virtual FileRead readFile(const std::string& path, size_t maxBytes) const = 0;
    // Content reads: capped; a file that is there but cannot be used is a warning, then reads as missing.
    std::optional<Bytes> read(const std::string& path) const;
};

class DiskByteSource : public ByteSource {
public:
    bool exists(const std::string& path) const override;
    FileRead readFile(const std::string& path, size_t maxBytes) const override;
};

// Files keyed by full path, for tests.
class MemoryByteSource : public ByteSource {
public:
    void add(const std::string& path, Bytes bytes) { _files[path] = std::move(bytes); }
    void add(const std::string& path, std::string_view text) { _files[path] = Bytes(text.begin(), text.end()); }
    bool exists(const std::string& path) const override { return _files.count(path) != 0; }
    FileRead readFile(const std::string& path, size_t maxBytes) const override;

private:
    std::unordered_map<std::string, Bytes> _files;
};

// Search paths for read-only content and one writable directory for what the game saves.
class FileUtils {
public:
    static FileUtils& getInstance();
    static void freeInstance();

    // Appended in order; a name such as "Maps/level1.tmx" resolves under each path in turn.
    void addSearchPath(const std::string& path);
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }

    // Created when missing. Always answered with a trailing '/'.
    bool setWritablePath(const std::string& dir);
    const std::string& getWritablePath();

    // A full path through the search paths; an absolute name is taken as it is. Empty when not found.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    std::optional<Bytes> getDataFromFile(const std::string& name) const;
    std::optional<std::string> getStringFromFile(const std::string& name) const;

    // Atomic: written to a temporary file in the same directory, flushed, then renamed over the target.
    // A target that is there but not a regular file (a FIFO, a device, a directory) is refused, untouched.
    bool writeDataToFile(const Bytes& data, const std::string& fullPath) const;
    bool writeDataToFile(const void* data, size_t size, const std::string& fullPath) const;
    bool writeStringToFile(std::string_view text, const std::string& fullPath) const;
    bool removeFile(const std::string& fullPath) const;
    bool createDirectory(const std::string& dir) const;

    // Names from content must stay inside the search paths: no absolute names, no "..".
    static bool isSafeRelativeName(std::string_view name);
    static bool isAbsolutePath(std::string_view name) { return !name.empty() && name[0] == '/'; }

    // Tests only: called between the temporary write and the rename; answering false stops the write
    // there, as a crash would (the temporary file stays, the target is untouched).
    using BeforeRenameHook = std::function<bool(const std::string& tempPath, const std::string& target)>;
    void setBeforeRenameHook(BeforeRenameHook hook) { _beforeRename = std::move(hook); }

    void setByteSource(std::shared_ptr<ByteSource> source);
    const ByteSource& byteSource() const { return *_source; }

private:
    FileUtils();
    std::vector<std::string> _searchPaths;
    std::string _writablePath;
    std::shared_ptr<ByteSource> _source;
    BeforeRenameHook _beforeRename;
};

}  // namespace engine
