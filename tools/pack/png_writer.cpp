/*
 * Turns a block of RGBA pixels into a complete PNG file held in a string. Each row is tried with
 * all five PNG filters and the one with the lowest estimated cost is kept, behind a byte naming
 * it. The filtered rows are then compressed as one zlib stream and wrapped, after the signature,
 * in header, data and end chunks.
 */
#include "tools/pack/png_writer.h"

#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace romp::pack {

namespace {
constexpr int kBpp = 4;

// Big-endian, as PNG stores its integers, whatever the machine's own order.
void put32(std::string& out, uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

void chunk(std::string& out, const char* type, const uint8_t* data, size_t n) {
    put32(out, uint32_t(n));
    size_t start = out.size();
    out.append(type, 4);
    if (n) out.append(reinterpret_cast<const char*>(data), n);
    // The checksum covers the type and the data but not the length, hence `start` after the length
    // and n + 4 bytes.
    put32(out, libdeflate_crc32(0, out.data() + start, n + 4));
}

uint8_t paeth(int a, int b, int c) {
    // Ties go to a, then b, then c, an order decoders rely on. For a=10, b=20, c=15, p is 15 and
    // the distances are 5, 5 and 0, so c is chosen.
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Row `cur` filtered with `type` against the row above (`prev`, zeros for the first) into `out`.
void filterRow(int type, const uint8_t* cur, const uint8_t* prev, uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        int a = i >= kBpp ? cur[i - kBpp] : 0, b = prev[i], c = i >= kBpp ? prev[i - kBpp] : 0;
        int pred = type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : type == 4 ? paeth(a, b, c) : 0;
        // Wraps modulo 256, which a decoder undoes by adding: 5 - 10 is stored as 251, and cost()
        // counts it as 5. Predictions use unfiltered bytes.
        out[i] = uint8_t(cur[i] - pred);
    }
}

// The bytes' sum as signed differences: the smaller, the better the row deflates, usually.
unsigned long cost(const uint8_t* p, size_t n) {
    unsigned long s = 0;
    for (size_t i = 0; i < n; ++i) s += p[i] < 128 ? p[i] : 256 - p[i];
    return s;
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
}  // namespace

std::string encodePng(const uint32_t* rgba, int w, int h, int level) {
    const size_t stride = size_t(w) * kBpp;
    // Each row: its filter's byte, then the filtered bytes.
    std::vector<uint8_t> raw((stride + 1) * size_t(h));
    std::vector<uint8_t> zeros(stride), trial(stride);
    const auto* px = reinterpret_cast<const uint8_t*>(rgba);
    for (int y = 0; y < h; ++y) {
        const uint8_t* cur = px + size_t(y) * stride;
        const uint8_t* prev = y ? cur - stride : zeros.data();
        uint8_t* row = raw.data() + size_t(y) * (stride + 1);
        // The highest value, so that filter 0 is taken first; a later one must be strictly cheaper
        // to replace it.
        unsigned long best = ~0ul;
        for (int type = 0; type <= 4; ++type) {
            filterRow(type, cur, prev, trial.data(), stride);
            unsigned long c = cost(trial.data(), stride);
            if (c < best) best = c, row[0] = uint8_t(type), std::memcpy(row + 1, trial.data(), stride);
        }
    }
    std::unique_ptr<libdeflate_compressor, CompressorFree> z(libdeflate_alloc_compressor(level));
    if (!z) throw std::bad_alloc();
    // Sized for the worst case, so the compressed stream fits whatever the pixels are.
    std::vector<uint8_t> packed(libdeflate_zlib_compress_bound(z.get(), raw.size()));
    size_t n = libdeflate_zlib_compress(z.get(), raw.data(), raw.size(), packed.data(), packed.size());

    std::string out("\x89PNG\r\n\x1a\n", 8);
    uint8_t head[13] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                        uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h),
                        8, 6, 0, 0, 0};  // 8 bits a channel, RGBA, deflate, adaptive filters, no interlace
    chunk(out, "IHDR", head, sizeof head);
    chunk(out, "IDAT", packed.data(), n);
    chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace romp::pack
