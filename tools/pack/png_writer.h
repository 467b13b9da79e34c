// Writing 8-bit RGBA PNG files quickly: each row's filter chosen by the usual heuristic, the
// whole image deflated in one go by libdeflate (faster than zlib, and smaller at its high levels).
#pragma once
#include <cstdint>
#include <string>

namespace romp::pack {

// The PNG file of `w` x `h` pixels (0xAABBGGRR, memory order R,G,B,A, row after row) deflated
// at `level` (libdeflate's 1..12).
std::string encodePng(const uint32_t* rgba, int w, int h, int level);

}  // namespace romp::pack
