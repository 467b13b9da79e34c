#include "tools/pack/shelves.h"

#include <algorithm>
#include <numeric>

namespace romp::pack {

namespace {
struct Shelf {
    int y = 0, h = 0, used = 0;  // its top, height and filled width
};
struct Page {
    Size used;
    std::vector<Shelf> shelves;
    bool alone = false;  // an oversized size's own page
};

// Puts `s` on `page` if it fits: on a shelf tall enough with room left, or on a new shelf below.
bool place(Page& page, Size s, int side, int& x, int& y) {
    if (page.alone) return false;
    for (Shelf& shelf : page.shelves)
        if (shelf.h >= s.h && shelf.used + s.w <= side) {
            x = shelf.used, y = shelf.y;
            shelf.used += s.w;
            page.used.w = std::max(page.used.w, shelf.used);
            return true;
        }
    if (page.used.h + s.h > side) return false;
    page.shelves.push_back({page.used.h, s.h, s.w});
    x = 0, y = page.used.h;
    page.used = {std::max(page.used.w, s.w), page.used.h + s.h};
    return true;
}
}  // namespace

Shelves packShelves(const std::vector<Size>& sizes, int side) {
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Tallest first (the widest among equals): each shelf's height is set by its first size.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return sizes[a].h != sizes[b].h ? sizes[a].h > sizes[b].h : sizes[a].w > sizes[b].w;
    });
    Shelves out;
    out.spots.resize(sizes.size());
    std::vector<Page> pages;
    for (size_t i : order) {
        Size s = sizes[i];
        Spot& spot = out.spots[i];
        if (s.w > side || s.h > side) {
            pages.push_back({s, {}, true});
            spot = {int(pages.size()) - 1, 0, 0};
            continue;
        }
        bool placed = false;
        for (size_t p = 0; p < pages.size() && !placed; ++p)
            if (place(pages[p], s, side, spot.x, spot.y)) spot.page = int(p), placed = true;
        if (!placed) {
            pages.emplace_back();
            place(pages.back(), s, side, spot.x, spot.y);
            spot.page = int(pages.size()) - 1;
        }
    }
    for (const Page& p : pages) out.pages.push_back(p.used);
    return out;
}

}  // namespace romp::pack
