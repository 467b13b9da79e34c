// Scaling straight-alpha RGBA pixels (0xAABBGGRR) to another size, for pictures that come as
// pixels (the web's) rather than as drawings.
#pragma once
#include <cstdint>
#include <vector>

namespace plat {

// `src` (sw x sh pixels) scaled to dw x dh: each output pixel is the alpha-weighted mean of
// the source pixels its area covers (the nearest one when it covers less than one).
std::vector<uint32_t> resamplePixels(const uint32_t* src, int sw, int sh, int dw, int dh);

}  // namespace plat
