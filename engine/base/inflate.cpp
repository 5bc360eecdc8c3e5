#include "engine/base/inflate.hpp"

#include <zlib.h>

#include <climits>

namespace engine {

bool looksCompressed(const uint8_t* data, size_t size) {
    if (size < 2) return false;
    if (data[0] == 0x1f && data[1] == 0x8b) return true;  // gzip
    // zlib: deflate method, and the header check bits make the first two bytes a multiple of 31.
    return (data[0] & 0x0f) == 8 && ((data[0] << 8) | data[1]) % 31 == 0;
}

std::optional<std::vector<uint8_t>> inflateBytes(const uint8_t* data, size_t size, size_t maxSize) {
    if (size == 0 || size > UINT_MAX) return std::nullopt;
    z_stream z{};
    // 32 added to the window bits detects gzip or zlib from the header.
    if (inflateInit2(&z, 15 + 32) != Z_OK) return std::nullopt;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    std::vector<uint8_t> out;
    uint8_t buffer[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        size_t produced = sizeof buffer - z.avail_out;
        if (out.size() + produced > maxSize) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), buffer, buffer + produced);
        if (rc == Z_OK && produced == 0 && z.avail_in == 0) break;  // truncated input
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace engine
