// Fuzzing the SVG limits check that runs on a picture's text before the rasteriser sees it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/svg_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)plat::svgOverLimits(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
