/*
 * Walks the symbol tree once, at construction, and stores for each root placement its frame span
 * with the pictures reachable through it, plus the pictures no placement reached. Queries then
 * merge the spans covering the asked frames and drop repeats. The follower compares the root's
 * current frame with the last one it saw and returns frame lists that fit those queries. The
 * stored pointers are raw, so the pictures must outlive them.
 */
#include "screen_pictures.h"

#include <set>
#include <string>
#include <unordered_set>

#include "library.h"
#include "stage.h"

namespace plat {

namespace {
void reach(const Library& lib, const std::string& symbol, std::set<std::string>& seen,
           std::set<const PictureAsset*>& placed, std::vector<const PictureAsset*>& out) {
    const SymbolDef* s = lib.symbol(symbol);
    // Expanding a symbol once per `seen` set also ends cycles; a picture placed twice still enters
    // `out` twice.
    if (!s || !seen.insert(symbol).second) return;
    for (const PlacementDef& p : s->layers) {
        if (!p.picture.empty()) {
            if (auto a = lib.picture(p.picture)) {
                out.push_back(a.get());
                placed.insert(a.get());
            }
        } else if (!p.symbol.empty()) {
            reach(lib, p.symbol, seen, placed, out);
        }
    }
}
}  // namespace

ScreenPictures::ScreenPictures(const Library& lib) {
    std::set<const PictureAsset*> placed;
    const SymbolDef* root = lib.symbol(lib.rootSymbol());
    if (root)
        for (const PlacementDef& p : root->layers) {
            Span span{p.from, p.to, {}};
            // Fresh for each placement, so a symbol shared by two placements counts in both spans.
            std::set<std::string> seen{lib.rootSymbol()};
            if (!p.picture.empty()) {
                if (auto a = lib.picture(p.picture)) span.pictures.push_back(a.get()), placed.insert(a.get());
            } else {
                reach(lib, p.symbol, seen, placed, span.pictures);
            }
            spans_.push_back(std::move(span));
        }
    for (auto& [id, a] : lib.pictures())
        if (!placed.count(a.get())) unplaced_.push_back(a.get());
}

std::vector<const PictureAsset*> ScreenPictures::at(int frame) const { return at(std::vector<int>{frame}); }

std::vector<const PictureAsset*> ScreenPictures::at(const std::vector<int>& frames) const {
    return collect(frames, true);
}

std::vector<const PictureAsset*> ScreenPictures::shownAt(int frame) const { return collect({frame}, false); }

std::vector<const PictureAsset*> ScreenPictures::collect(const std::vector<int>& frames, bool withUnplaced) const {
    std::vector<const PictureAsset*> out;
    std::unordered_set<const PictureAsset*> seen;
    auto add = [&](const std::vector<const PictureAsset*>& v) {
        for (auto* a : v)
            if (seen.insert(a).second) out.push_back(a);
    };
    for (const Span& s : spans_)
        for (int f : frames)
            if (f >= s.from && f <= s.to) {
                // Both ends are inclusive: span 3..5 matches frame 5. One match is enough.
                add(s.pictures);
                break;
            }
    if (withUnplaced) add(unplaced_);
    return out;
}

std::vector<int> ScreenFollower::follow(const Stage& stage) {
    if (stage.numChildren() == 0) return {};
    auto* root = dynamic_cast<const Clip*>(stage.getChildAt(0));
    int f = root ? root->currentFrame() : 0;
    if (f <= 0 || f == rootFrame_) return {};
    rootFrame_ = f;
    // With 4 announced, moving from 1 to 3 gives {3, 4}; reaching 4 then gives {4}.
    if (announced_ == f) announced_ = 0;
    return announced_ ? std::vector<int>{f, announced_} : std::vector<int>{f};
}

std::vector<int> ScreenFollower::announce(int frame) {
    if (frame <= 0) return {};
    announced_ = frame;
    // Before follow() has seen a root frame this returns nothing, but the announcement is kept for
    // follow()'s next result.
    return rootFrame_ > 0 ? std::vector<int>{rootFrame_, announced_} : std::vector<int>{};
}

}  // namespace plat
