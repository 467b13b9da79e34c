#include "platform/raster_bands.h"

#include <algorithm>
#include <climits>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/jobs.h"

namespace plat {

namespace {
// A band's pixels: enough work to be worth a worker's pick-up, and a full-stage picture at 2x
// in eight.
constexpr double kBandPixels = 256.0 * 1024;
constexpr int kMaxBands = 8;
}  // namespace

int rasterBands(double pixels, int rows) {
    return std::clamp(int(pixels / kBandPixels), 1, std::clamp(rows, 1, kMaxBands));
}

void inBands(int bands, const std::function<void(int)>& part) {
    if (bands > 1)
        Jobs::shared().parallel(bands, part);
    else if (bands == 1)
        part(0);
}

void assignCleared(std::vector<uint32_t>& px, std::size_t n) {
    px.clear();
    px.reserve(n);
#if defined(MADV_POPULATE_WRITE)
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(px.data()) + page - 1) / page * page;
    const uintptr_t end = (uintptr_t(px.data() + n)) / page * page;
    const std::size_t pages = end > begin ? (end - begin) / page : 0;
    const int bands = rasterBands(double(pages) * double(page) / 4, int(std::min<std::size_t>(pages, INT_MAX)));
    // Pages there already (memory used before) are left as they are.
    if (bands > 1)
        inBands(bands, [&](int i) {
            const uintptr_t from = begin + pages * std::size_t(i) / std::size_t(bands) * page;
            const uintptr_t to = begin + pages * std::size_t(i + 1) / std::size_t(bands) * page;
            madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        });
#endif
    px.assign(n, 0);
}

}  // namespace plat
