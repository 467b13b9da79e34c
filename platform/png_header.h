// A PNG's size as its header (the IHDR chunk) gives it, read before anything is decoded: a
// picture from outside is refused by its size before a byte of it is inflated.
#pragma once
#include <cstddef>
#include <string>

namespace plat {

// The width and height in a PNG's signature and first chunk (the first 24 bytes); false for
// anything that does not start as a PNG does, or whose size is 0 or past 2^31 - 1 a side.
bool pngHeaderSize(const unsigned char* bytes, std::size_t n, int& w, int& h);

// The same for the file at `path` (its first 24 bytes only).
bool pngFileSize(const std::string& path, int& w, int& h);

}  // namespace plat
