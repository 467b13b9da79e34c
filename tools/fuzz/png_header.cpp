// Fuzzing the banner's PNG header, read before anything of it is decoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/png_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int w = 0, h = 0;
    if (plat::pngHeaderSize(data, size, w, h) && (w <= 0 || h <= 0)) std::abort();
    return 0;
}
