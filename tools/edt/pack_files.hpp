#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/file_utils.hpp"
#include "engine/base/value.hpp"

namespace edt {

constexpr size_t MAX_CONTENT_BYTES = engine::MAX_CONTENT_FILE_BYTES;

// The bytes of a content file, read as the engine reads one. None, with `problem` saying why, for
// anything but a readable regular file within MAX_CONTENT_BYTES (a FIFO would block, a device never end).
std::optional<std::string> readContentFile(const std::filesystem::path& path, std::string& problem);

// Why the game cannot use these bytes as the named file (by its extension: .png, .wav, .ogg); empty
// when it can, or when the kind is none of these.
std::string mediaProblem(const std::string& name, const std::string& bytes);
std::string imageProblem(const std::string& bytes);
std::string wavProblem(const std::string& bytes);
std::string oggProblem(const std::string& bytes);

// The offset of the first byte that breaks UTF-8, or none. Content text is UTF-8; inverted or random
// bytes inside a string value would otherwise parse (and, in an encoded file, can even keep the checksum).
std::optional<size_t> badUtf8(std::string_view text);
// The first string or member name in a decoded value that is not UTF-8, or none.
std::optional<std::string> badUtf8Member(const engine::Value& value, const std::string& at = "");

// Walks a tree without following links, reporting "PATH: problem" (PATH relative to the root) for
// each entry the game cannot read as a plain file or folder: FIFOs and devices, link loops, broken
// links, links that leave the tree, folders that cannot be read, names too long to open.
// `onFile` gets each regular file.
using TreeReport = std::function<void(const std::string& path, const std::string& problem)>;
using TreeFile = std::function<void(const std::filesystem::path& path)>;
void walkTree(const std::filesystem::path& root, const TreeReport& report, const TreeFile& onFile = {});

// Whether `path` is `root` or lies under it, both already canonical.
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace edt
