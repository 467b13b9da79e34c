#include "tools/pack/rect_pack.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace romp::pack {

namespace {
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool holds(const Box& o) const { return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h; }
    bool meets(const Box& o) const { return o.x < x + w && x < o.x + o.w && o.y < y + h && y < o.y + o.h; }
};
struct Page {
    Size used;
    std::vector<Box> free;  // the largest empty rectangles, overlapping one another
    bool alone = false;     // an oversized size's own page
};

// Takes `used` out of the page's free rectangles: each one it meets leaves the parts of it on
// either side; a free rectangle inside another goes.
void take(Page& page, const Box& used) {
    std::vector<Box> next;
    for (const Box& f : page.free) {
        if (!f.meets(used)) {
            next.push_back(f);
            continue;
        }
        if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.h});
        if (used.x + used.w < f.x + f.w) next.push_back({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
        if (used.y > f.y) next.push_back({f.x, f.y, f.w, used.y - f.y});
        if (used.y + used.h < f.y + f.h) next.push_back({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
    }
    page.free.clear();
    for (size_t i = 0; i < next.size(); ++i) {
        bool inside = false;
        for (size_t j = 0; j < next.size() && !inside; ++j)
            // Of two equal ones, the first is kept.
            inside = j != i && next[j].holds(next[i]) && !(next[i].holds(next[j]) && j > i);
        if (!inside) page.free.push_back(next[i]);
    }
}

// Puts `s` on `page` if it fits, where its bottom edge is highest, then leftmost.
bool place(Page& page, Size s, int& x, int& y) {
    if (page.alone) return false;
    const Box* best = nullptr;
    for (const Box& f : page.free)
        if (f.w >= s.w && f.h >= s.h &&
            (!best || f.y + s.h < best->y + s.h || (f.y == best->y && f.x < best->x)))
            best = &f;
    if (!best) return false;
    x = best->x, y = best->y;
    take(page, {x, y, s.w, s.h});
    page.used = {std::max(page.used.w, x + s.w), std::max(page.used.h, y + s.h)};
    return true;
}
}  // namespace

Packing packRects(const std::vector<Size>& sizes, int side, const std::vector<int>& units) {
    // The units, each tallest first (the widest among equals): the short ones fill the gaps the
    // tall ones leave; the units in the order of their first.
    auto taller = [&](size_t a, size_t b) {
        return sizes[a].h != sizes[b].h ? sizes[a].h > sizes[b].h : sizes[a].w > sizes[b].w;
    };
    std::vector<std::vector<size_t>> groups;
    if (units.size() == sizes.size()) {
        std::map<int, size_t> at;
        for (size_t i = 0; i < sizes.size(); ++i) {
            auto [it, fresh] = at.try_emplace(units[i], groups.size());
            if (fresh) groups.emplace_back();
            groups[it->second].push_back(i);
        }
    } else {
        for (size_t i = 0; i < sizes.size(); ++i) groups.push_back({i});
    }
    for (auto& g : groups) std::stable_sort(g.begin(), g.end(), taller);
    std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) { return taller(a[0], b[0]); });

    Packing out;
    out.spots.resize(sizes.size());
    std::vector<Page> pages;
    auto fresh = [&] { return Page{{}, {{0, 0, side, side}}, false}; };
    // Each size of `g` on `page`, or none of them.
    auto allOn = [&](Page& page, const std::vector<size_t>& g, int p) {
        Page trial = page;
        for (size_t i : g)
            if (!place(trial, sizes[i], out.spots[i].x, out.spots[i].y)) return false;
        for (size_t i : g) out.spots[i].page = p;
        page = std::move(trial);
        return true;
    };
    for (const auto& g : groups) {
        bool placed = false;
        if (g.size() > 1 || (sizes[g[0]].w <= side && sizes[g[0]].h <= side)) {
            for (size_t p = 0; p < pages.size() && !placed; ++p) placed = allOn(pages[p], g, int(p));
            if (!placed) {
                Page page = fresh();
                if ((placed = allOn(page, g, int(pages.size())))) pages.push_back(std::move(page));
            }
        }
        if (placed) continue;
        // Too large for one page together: one by one, on pages of their own (that later units
        // may fill), so that the unit's pictures are on as few pages as hold them.
        const size_t own = g.size() > 1 ? pages.size() : 0;
        for (size_t i : g) {
            Size s = sizes[i];
            Spot& spot = out.spots[i];
            if (s.w > side || s.h > side) {
                pages.push_back({s, {}, true});
                spot = {int(pages.size()) - 1, 0, 0};
                continue;
            }
            bool one = false;
            for (size_t p = own; p < pages.size() && !one; ++p)
                if (place(pages[p], s, spot.x, spot.y)) spot.page = int(p), one = true;
            if (!one) {
                pages.push_back(fresh());
                place(pages.back(), s, spot.x, spot.y);
                spot.page = int(pages.size()) - 1;
            }
        }
    }
    for (const Page& p : pages) out.pages.push_back(p.used);
    return out;
}

}  // namespace romp::pack
