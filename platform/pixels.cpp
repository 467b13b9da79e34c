/*
 * Scales with a box filter: each output pixel sums its own block of whole source pixels in 64-bit
 * integers and packs the means, carrying no state to the next.
 */
#include "pixels.h"

#include <algorithm>
#include <cmath>

namespace plat {

std::vector<uint32_t> resamplePixels(const uint32_t* src, int sw, int sh, int dw, int dh) {
    std::vector<uint32_t> out;
    if (!src || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return out;
    out.resize(size_t(dw) * size_t(dh));
    const double fx = double(sw) / dw, fy = double(sh) / dh;
    for (int y = 0; y < dh; ++y) {
        // Blocks may overlap: 5 rows scaled to 2 give rows 0-2 and 2-4, the middle one counting in
        // both. At least one row is taken, so n is never 0.
        int y0 = std::min(sh - 1, int(y * fy)), y1 = std::max(y0 + 1, std::min(sh, int(std::ceil((y + 1) * fy))));
        for (int x = 0; x < dw; ++x) {
            int x0 = std::min(sw - 1, int(x * fx)), x1 = std::max(x0 + 1, std::min(sw, int(std::ceil((x + 1) * fx))));
            // Colours weighted by their alpha, so that transparent pixels lend no colour.
            uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const uint32_t* row = src + size_t(sy) * size_t(sw);
                for (int sx = x0; sx < x1; ++sx) {
                    uint32_t p = row[sx];
                    uint32_t pa = p >> 24;
                    r += (p & 0xFF) * pa, g += ((p >> 8) & 0xFF) * pa, b += ((p >> 16) & 0xFF) * pa;
                    a += pa, ++n;
                }
            }
            uint32_t o = 0;
            if (a > 0) {
                // Alpha is averaged over the whole block, clear pixels included: one opaque pixel
                // among four gives (255 + 2) / 4 = 64, its colour unchanged.
                uint32_t ma = uint32_t((a + n / 2) / n);
                o = uint32_t(r / a) | (uint32_t(g / a) << 8) | (uint32_t(b / a) << 16) | (ma << 24);
            }
            out[size_t(y) * size_t(dw) + size_t(x)] = o;
        }
    }
    return out;
}

}  // namespace plat
