// Placing rectangles on pages: each goes where its bottom edge is highest (then leftmost) among
// the page's free rectangles, so that a page stays as low and as full as it can.
#pragma once
#include <vector>

namespace romp::pack {

struct Size {
    int w = 0, h = 0;
};

struct Spot {
    int page = 0, x = 0, y = 0;
};

struct Packing {
    std::vector<Spot> spots;  // one for each size given, in their order
    std::vector<Size> pages;  // each page's used width and height
};

// Places `sizes` on pages of at most `side` x `side`, the largest first, each on the first page
// it fits; a size wider or taller than `side` gets a page of its own size. Sizes of the same
// `units` number (one for each size; none: each its own) go on one page together where they fit
// on one: the frames of one animation are then one page to load; a unit too large for one
// starts pages of its own.
Packing packRects(const std::vector<Size>& sizes, int side, const std::vector<int>& units = {});

}  // namespace romp::pack
