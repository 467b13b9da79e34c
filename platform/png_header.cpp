/*
 * Matches a PNG's fixed opening bytes and reads the two sides that follow; the file form only
 * fetches those bytes for the memory form.
 */
#include "platform/png_header.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace plat {

namespace {
// The first chunk's length and name are matched with the signature, which fixes the sides at
// offsets 16 and 20.
constexpr unsigned char kStart[16] = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
}  // namespace

bool pngHeaderSize(const unsigned char* bytes, std::size_t n, int& w, int& h) {
    if (!bytes || n < 24 || std::memcmp(bytes, kStart, sizeof kStart) != 0) return false;
    std::uint32_t pw = bigEndian(bytes + 16), ph = bigEndian(bytes + 20);
    // The format's own bound on each side.
    if (pw == 0 || ph == 0 || pw > 0x7FFFFFFFu || ph > 0x7FFFFFFFu) return false;
    w = int(pw), h = int(ph);
    return true;
}

bool pngFileSize(const std::string& path, int& w, int& h) {
    unsigned char head[24];
    std::ifstream in(path, std::ios::binary);
    // A file shorter than 24 bytes fails the read, leaving w and h untouched.
    return in.read(reinterpret_cast<char*>(head), sizeof head) && pngHeaderSize(head, sizeof head, w, h);
}

}  // namespace plat
