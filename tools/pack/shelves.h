// Placing rectangles on pages in shelves: rows as high as their tallest, filled left to right.
#pragma once
#include <vector>

namespace romp::pack {

struct Size {
    int w = 0, h = 0;
};

struct Spot {
    int page = 0, x = 0, y = 0;
};

struct Shelves {
    std::vector<Spot> spots;  // one for each size given, in their order
    std::vector<Size> pages;  // each page's used width and height
};

// Places `sizes` on pages of at most `side` x `side`, tallest first, each on the first shelf
// of the first page it fits; a size wider or taller than `side` gets a page of its own size.
Shelves packShelves(const std::vector<Size>& sizes, int side);

}  // namespace romp::pack
