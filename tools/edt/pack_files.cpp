/*
 * Decides whether the bytes of a content file are usable and whether a folder tree holds only
 * plain files and folders. The format checks work on bytes already in memory: mediaProblem() picks
 * one by extension, and each answers with an empty string or the first problem it meets. PNG
 * chunks and Ogg pages are checked against their stored checksums, while pictures also go through
 * the engine's decoder. The UTF-8 checks serve text and decoded values. walkTree() is separate: it
 * visits a tree in sorted order and hands its findings to the caller's callbacks.
 */
#include "tools/edt/pack_files.hpp"

#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/image.hpp"
#include "engine/base/log.hpp"

namespace fs = std::filesystem;

namespace edt {

namespace {

// A hostile tree can nest without end; real packs are a few folders deep.
constexpr int MAX_TREE_DEPTH = 64;

// These readers do no bounds check, so the caller must know that the bytes are there. Each byte is
// widened to uint32_t before it is shifted, because a plain uint8_t would become a signed int and
// a high byte shifted by 24 could reach its sign bit.
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::string kindName(const fs::file_status& status) {
    switch (status.type()) {
        case fs::file_type::fifo: return "a FIFO";
        case fs::file_type::block:
        case fs::file_type::character: return "a device";
        case fs::file_type::socket: return "a socket";
        case fs::file_type::directory: return "a folder";
        default: return "an odd file";
    }
}

// PNG's CRC-32 (reflected, 0xEDB88320).
uint32_t pngCrc(const uint8_t* p, size_t n) {
    // The table is built once, on the first call, and holds the effect of each byte value so that
    // the loop below takes one lookup a byte instead of eight shifts.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Ogg's CRC-32 (not reflected, 0x04C11DB7, no final XOR).
uint32_t oggCrc(uint32_t crc, const uint8_t* p, size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            // This CRC runs from the top bit down, so the byte enters at bits 24 to 31 and the
            // shifts go left, the mirror image of the PNG table.
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    // The running value comes in as a parameter, so a caller can checksum separate pieces as if
    // they were one run of bytes.
    for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xFF];
    return crc;
}

// `ext` must be in lower case with its dot, since only the name's side is lowered. The lambda
// takes unsigned char because tolower() is undefined for negative values.
bool hasExtension(const std::string& name, const char* ext) {
    std::string e = fs::path(name).extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return e == ext;
}

// The image decoder does not check chunk checksums: a damaged PNG would show as garbled pixels.
std::string pngChunkProblem(const uint8_t* d, size_t n) {
    // The first chunk follows the 8-byte signature, which the caller has already matched.
    size_t at = 8;
    while (at < n) {
        // 12 bytes are the smallest chunk: length, type and checksum of 4 bytes each, with no
        // data. Passing this test also keeps the subtraction in the length test below from
        // wrapping.
        if (n - at < 12) return "truncated: a chunk header runs past the end";
        const uint32_t length = be32(d + at);
        const std::string type(reinterpret_cast<const char*>(d + at + 4), 4);
        if (length > n - at - 12) return "truncated: chunk \"" + type + "\" runs past the end";
        // The checksum covers type and data but not the length field. For an IHDR of 13 bytes at
        // byte 8 it runs over bytes 12 to 28 and is stored at byte 29; the next chunk starts at 8
        // + 12 + 13 = 33.
        if (pngCrc(d + at + 4, length + 4) != be32(d + at + 8 + length))
            return "chunk \"" + type + "\" at byte " + std::to_string(at) + ": checksum mismatch";
        if (type == "IEND") return {};
        at += 12 + size_t(length);
    }
    return "truncated: no IEND chunk";
}

// What the sound loader needs of a "fmt " chunk.
std::string wavFormatProblem(const uint8_t* body, uint32_t length) {
    if (length < 16) return "format chunk too short";
    // The furthest of these reads ends at byte 15, which is why a body under 16 bytes is turned
    // away first.
    const uint32_t tag = le16(body), channels = le16(body + 2), rate = le32(body + 4), bits = le16(body + 14);
    static const uint32_t KNOWN[] = {1, 2, 3, 6, 7, 0x11, 0xFFFE};  // PCM, ADPCM, float, A-law, mu-law, extensible
    if (std::find(std::begin(KNOWN), std::end(KNOWN), tag) == std::end(KNOWN))
        return "unknown sample format " + std::to_string(tag);
    if (channels < 1 || channels > 8) return std::to_string(channels) + " channels";
    if (rate == 0) return "a sample rate of 0";
    // The sample width is judged for plain PCM (tag 1) only; the other known formats pass with
    // whatever width they state.
    if (tag == 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::to_string(bits) + " bits a sample";
    return {};
}

}  // namespace

bool isWithin(const fs::path& path, const fs::path& root) {
    // Compares whole path components, so "/pack2" is not within "/pack" as it would be by string
    // prefix. The root must be used up completely; a path equal to it counts as within.
    auto [end, rest] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return end == root.end();
}

std::optional<std::string> readContentFile(const fs::path& path, std::string& problem) {
    // The size limit goes to both the read and the wording of its problem, so the reported limit
    // is the one applied. `problem` is left alone on success.
    engine::FileRead read = engine::readRegularFile(path.string(), MAX_CONTENT_BYTES);
    if (!read.ok()) {
        problem = read.problem(MAX_CONTENT_BYTES);
        return std::nullopt;
    }
    return std::string(read.bytes.begin(), read.bytes.end());
}

std::string imageProblem(const std::string& bytes) {
    if (bytes.empty()) return "empty";
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(d, SIGNATURE, 8) == 0) {
        // Only data with the PNG signature has chunks to check. Other data goes straight to the
        // decoder, whatever the file's extension says.
        if (std::string problem = pngChunkProblem(d, bytes.size()); !problem.empty()) return problem;
    }
    // The engine's decoder, with its size limits; its warnings are its reasons.
    std::string logged;
    // The sink writes into a local variable by reference, so the previous one must be back in
    // place before this function returns. Only the first line logged is kept as the reason.
    engine::LogSink previous = engine::setLogSink([&](engine::LogLevel, std::string_view line) {
        if (logged.empty()) logged = line;
    });
    const bool decoded = engine::Image::create()->initWithImageData(d, bytes.size());
    engine::setLogSink(previous);
    if (decoded) return {};
    if (!logged.empty()) return logged;
    const char* why = stbi_failure_reason();
    return std::string("not a decodable image") + (why ? std::string(" (") + why + ")" : "");
}

std::string wavProblem(const std::string& bytes) {
    if (bytes.empty()) return "empty";
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
        return "not a WAV file (no RIFF WAVE header)";
    // The header's size leaves out its own first 8 bytes: a file of 144 bytes states 136. The sum
    // is made in 64 bits because a stated size near the 32-bit limit would wrap to a tiny one and
    // pass the test below.
    const uint64_t riff = uint64_t(le32(d + 4)) + 8;
    if (riff > n)
        return "truncated: the header promises " + std::to_string(riff) + " bytes, the file has " + std::to_string(n);
    bool format = false, data = false;
    // Chunks are bounded by the stated RIFF size, not the file size, so bytes after it are not
    // examined. Fewer than 8 bytes left cannot hold a chunk header and end the loop.
    for (uint64_t at = 12; at + 8 <= riff;) {
        const std::string id(reinterpret_cast<const char*>(d + at), 4);
        const uint32_t length = le32(d + at + 4);
        if (at + 8 + length > riff) return "truncated: chunk \"" + id + "\" runs past the end";
        if (id == "fmt ") {
            if (std::string problem = wavFormatProblem(d + at + 8, length); !problem.empty()) return problem;
            format = true;
        } else if (id == "data") {
            if (!format) return "samples before their format chunk";
            if (length == 0) return "no samples";
            data = true;
        }
        // Chunks are padded to an even length, and the pad byte is not in the stated length: one
        // of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + uint64_t(length) + (length & 1);
    }
    if (!format) return "no format chunk";
    return data ? std::string() : "no data chunk";
}

std::string oggProblem(const std::string& bytes) {
    if (bytes.empty()) return "empty";
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    size_t at = 0;
    for (int page = 0; at < n; ++page) {
        const std::string which = "page " + std::to_string(page) + " (byte " + std::to_string(at) + ")";
        // 27 bytes are the fixed part of a page header, and byte 4 is its version, which must be
        // 0. Only a failure on the first page means the file is no Ogg at all.
        if (n - at < 27 || std::memcmp(d + at, "OggS", 4) != 0 || d[at + 4] != 0)
            return page == 0 ? "not an Ogg file (no OggS page)" : which + " is not an Ogg page";
        const uint8_t flags = d[at + 5];
        const size_t segments = d[at + 26];
        if (n - at < 27 + segments) return "truncated: " + which + " runs past the end";
        size_t body = 0;
        // The body length is the sum of the segment table. Segments of 255, 255 and 10 give a body
        // of 520 and a page of 27 + 3 + 520 = 550 bytes.
        for (size_t i = 0; i < segments; ++i) body += d[at + 27 + i];
        const size_t size = 27 + segments + body;
        if (n - at < size) return "truncated: " + which + " runs past the end";
        static const uint8_t ZERO[4] = {};
        // The checksum is defined with its own field, bytes 22 to 25, taken as zero. Running it in
        // three pieces does that without changing or copying the page.
        uint32_t crc = oggCrc(0, d + at, 22);
        crc = oggCrc(crc, ZERO, 4);
        crc = oggCrc(crc, d + at + 26, size - 26);
        if (crc != le32(d + at + 22)) return which + ": checksum mismatch";
        // Flag 0x02 marks the beginning of a stream, and the 7 bytes open Vorbis's identification
        // header. The body length is tested first so that the comparison stays inside the page.
        if (page == 0 && (!(flags & 0x02) || body < 7 || std::memcmp(d + at + 27 + segments, "\x01vorbis", 7) != 0))
            return "the first page does not begin a Vorbis stream";
        at += size;
        // Flag 0x04 marks the last page. It must end the file exactly, so a second stream appended
        // to the first is reported as well.
        if (flags & 0x04) return at == n ? std::string() : "bytes after the last page";
    }
    return "truncated: the stream has no last page";
}

std::optional<size_t> badUtf8(std::string_view text) {
    const auto* d = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0, n = text.size(); i < n;) {
        const uint8_t c = d[i];
        // The high bits of the first byte give the sequence length: 0xC3 gives 2, so C3 A9 is one
        // character. 0 means the byte cannot start one. The next test also refuses 0xC0 and 0xC1,
        // which could only spell ASCII in two bytes, and sequences cut off by the end.
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || (length == 2 && c < 0xC2) || i + length > n) return i;
        for (size_t k = 1; k < length; ++k)
            if ((d[i + k] & 0xC0) != 0x80) return i;
        i += length;
    }
    return std::nullopt;
}

std::optional<std::string> badUtf8Member(const engine::Value& value, const std::string& at) {
    // Callers must test the optional itself, not its text: a bad string at the root comes back as
    // a present but empty path.
    if (value.isString()) return badUtf8(value.asString()) ? std::optional<std::string>(at) : std::nullopt;
    if (value.isVector()) {
        const engine::ValueVector& list = value.asValueVector();
        for (size_t i = 0; i < list.size(); ++i)
            if (auto bad = badUtf8Member(list[i], at + "[" + std::to_string(i) + "]")) return bad;
    } else if (value.isMap()) {
        for (const auto& [key, member] : value.asValueMap()) {
            // The path grows on the way down, as in "levels[2].name". The member's name is tested
            // before its value, so a bad name is found even over a good value.
            const std::string where = at.empty() ? key : at + "." + key;
            if (badUtf8(key)) return where;
            if (auto bad = badUtf8Member(member, where)) return bad;
        }
    }
    return std::nullopt;
}

std::string mediaProblem(const std::string& name, const std::string& bytes) {
    if (hasExtension(name, ".png")) return imageProblem(bytes);
    if (hasExtension(name, ".wav")) return wavProblem(bytes);
    if (hasExtension(name, ".ogg")) return oggProblem(bytes);
    return {};
}

namespace {

// State of one walk. It keeps references to the caller's callbacks, so it must not outlive the
// walkTree() call that makes it.
struct TreeWalk {
    fs::path root, canonicalRoot;
    const TreeReport& report;
    const TreeFile& onFile;

    std::string name(const fs::path& p) const {
        // The root relative to itself is ".", which would say little in a report, so the root's
        // own path is used instead.
        std::string r = p.lexically_relative(root).generic_string();
        return r.empty() || r == "." ? root.generic_string() : r;
    }

    void folder(const fs::path& dir, int depth) {
        std::error_code ec;
        std::vector<fs::path> entries;
        fs::directory_iterator it(dir, ec);
        // A failed read turns the iterator into the end iterator, so the loop stops, the failure
        // is reported, and the entries gathered so far are still visited. Sorting them makes
        // reports come in the same order on every run.
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path());
        if (ec) report(name(dir), "cannot read: " + ec.message());
        std::sort(entries.begin(), entries.end());
        for (const fs::path& p : entries) entry(p, depth);
    }

    void link(const fs::path& p) {
        std::error_code ec;
        // Resolves the whole chain of links, so the tests below judge the final target. A link to
        // a file or folder inside the tree passes without a word and never reaches onFile.
        const fs::path target = fs::canonical(p, ec);
        if (ec == std::errc::too_many_symbolic_link_levels)
            report(name(p), "link loop (" + ec.message() + ")");
        else if (ec == std::errc::no_such_file_or_directory)
            report(name(p), "broken link");
        else if (ec)
            report(name(p), ec.message());
        else if (!isWithin(target, canonicalRoot))
            report(name(p), "link leads outside the tree, to " + target.string());
        else if (auto status = fs::status(target, ec); !fs::is_regular_file(status) && !fs::is_directory(status))
            report(name(p), "link to " + kindName(status) + ", not a regular file");
    }

    void entry(const fs::path& p, int depth) {
        std::error_code ec;
        // Asks about the entry itself and not what it points to. With a status that follows links,
        // a linked folder would look like a real one and be walked.
        const fs::file_status own = fs::symlink_status(p, ec);
        if (ec) {
            report(name(p), ec.message());
        } else if (fs::is_symlink(own)) {
            link(p);  // linked folders are walked where they really are
        } else if (fs::is_directory(own)) {
            // Entries of the root have depth 0, so 64 folders can be open inside one another below
            // the root; one more is reported and not entered.
            if (depth >= MAX_TREE_DEPTH)
                report(name(p), "folders nested more than " + std::to_string(MAX_TREE_DEPTH) + " deep");
            else
                folder(p, depth + 1);
        } else if (!fs::is_regular_file(own)) {
            report(name(p), kindName(own) + ", not a regular file");
        } else if (onFile) {
            // The callback is optional, and calling an empty std::function would throw; without
            // one the walk only reports.
            onFile(p);
        }
    }
};

}  // namespace

void walkTree(const fs::path& root, const TreeReport& report, const TreeFile& onFile) {
    std::error_code ec;
    // The canonical root is needed because link targets are compared in canonical form. An error
    // from resolving it is tested before anything is walked.
    TreeWalk walk{root, fs::canonical(root, ec), report, onFile};
    if (ec) {
        report(root.generic_string(), ec.message());
        return;
    }
    walk.folder(root, 0);
}

}  // namespace edt
