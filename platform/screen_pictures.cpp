/*
 * Turns the root symbol's layers into spans of frames with their pictures, and answers which
 * pictures a set of frames needs. The constructor does all the walking of the library; the queries
 * then only match frames against spans_ and drop duplicates. Spans hold raw pointers and own no
 * picture, so the library's pictures must outlive this object. ScreenFollower separately remembers
 * the root's frame and the announced one, and gives the frame lists such queries take.
 */
#include "screen_pictures.h"

#include <set>
#include <string>
#include <unordered_set>

#include "library.h"
#include "stage.h"

namespace plat {

namespace {
// Walks depth first through every layer, whatever its frames or keys. A picture used by two
// symbols lands in out twice; collect and dialogsAt drop the repeats. placed gathers over all
// calls, while seen belongs to one walk and stops a symbol that contains itself.
void reach(const Library& lib, const std::string& symbol, std::set<std::string>& seen,
           std::set<const PictureAsset*>& placed, std::vector<const PictureAsset*>& out) {
    const SymbolDef* s = lib.symbol(symbol);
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

// What a placement shows on its first frame: a clip on its own first frame, nested clips
// likewise, without the layers whose first key hides them.
void entering(const Library& lib, const PlacementDef& p, std::set<std::string>& seen,
              std::unordered_set<const PictureAsset*>& out) {
    // This test comes before the symbol is marked as seen, so a hidden placement does not keep a
    // later visible one of the same symbol from being walked.
    if (p.from > 1 || (!p.keys.empty() && (!p.keys.front().visible || p.keys.front().alpha <= 0))) return;
    if (!p.picture.empty()) {
        if (auto a = lib.picture(p.picture)) out.insert(a.get());
        return;
    }
    const SymbolDef* s = lib.symbol(p.symbol);
    if (!s || !seen.insert(p.symbol).second) return;
    for (const PlacementDef& child : s->layers) entering(lib, child, seen, out);
}

// The pictures of `all` that are not in `shown`, in their order.
std::vector<const PictureAsset*> without(const std::vector<const PictureAsset*>& all,
                                         const std::unordered_set<const PictureAsset*>& shown) {
    std::vector<const PictureAsset*> out;
    for (const PictureAsset* a : all)
        if (!shown.count(a)) out.push_back(a);
    return out;
}
}  // namespace

ScreenPictures::ScreenPictures(const Library& lib, const std::vector<MadeOn>& madeOn) {
    std::set<const PictureAsset*> placed;
    const SymbolDef* root = lib.symbol(lib.rootSymbol());
    if (root)
        for (const PlacementDef& p : root->layers) {
            Span span{p.from, p.to, {}, {}, false};
            // A fresh set for each placement: a symbol used by two of them must give its pictures
            // to both spans. The root's own name is in it from the start, so a root nested in
            // itself is not walked.
            std::set<std::string> seen{lib.rootSymbol()};
            if (!p.picture.empty()) {
                if (auto a = lib.picture(p.picture)) span.pictures.push_back(a.get()), placed.insert(a.get());
            } else {
                reach(lib, p.symbol, seen, placed, span.pictures);
            }
            // The placement enters on its own first frame whichever root frame it starts on.
            PlacementDef first = p;
            // With from left at 5, say, entering would return at once and all the placement's
            // pictures would count as later.
            first.from = 1;
            std::set<std::string> walked{lib.rootSymbol()};
            std::unordered_set<const PictureAsset*> shown;
            entering(lib, first, walked, shown);
            span.later = without(span.pictures, shown);
            spans_.push_back(std::move(span));
        }
    // A placement that outlives the screens under it (the transition, the music button) comes in
    // again with every one of them: nothing of it waits to be drawn.
    for (Span& overlay : spans_) {
        // With an overlay on frames 1 to 30 and others on 1 to 10 and 11 to 20, under is 2 and
        // later is emptied. Dialog spans are added after this loop, so they do not count as
        // screens.
        int under = 0;
        for (const Span& other : spans_)
            if (&other != &overlay && other.from >= overlay.from && other.to <= overlay.to) ++under;
        if (under >= 2) overlay.later.clear();
    }
    // A dialog made on one screen is part of that screen: it opens at once, all of it shown.
    for (const MadeOn& m : madeOn) {
        Span span{m.frame, m.frame, {}, {}, true};
        std::set<std::string> seen{lib.rootSymbol()};
        // Also marks these pictures as placed, which keeps them out of unplaced_ and so off the
        // other frames.
        reach(lib, m.symbol, seen, placed, span.pictures);
        spans_.push_back(std::move(span));
    }
    // Has to come last, once placed holds what the root and the dialogs reach. What remains is
    // returned by at for any frame.
    for (auto& [id, a] : lib.pictures())
        if (!placed.count(a.get())) unplaced_.push_back(a.get());
}

std::vector<const PictureAsset*> ScreenPictures::dialogsAt(const std::vector<int>& frames) const {
    std::vector<const PictureAsset*> out;
    std::unordered_set<const PictureAsset*> seen;
    for (const Span& s : spans_)
        for (int f : frames)
            if (s.dialog && f >= s.from && f <= s.to) {
                for (const PictureAsset* a : s.pictures)
                    if (seen.insert(a).second) out.push_back(a);
                break;
            }
    return out;
}

// Pictures in unplaced_ belong to no span, so they stay in the result. Those of a dialog span do
// not, as its later list is empty.
std::vector<const PictureAsset*> ScreenPictures::laterAt(const std::vector<int>& frames) const {
    // Shown as one of the screens comes in: not later, whatever another placement does with it.
    std::unordered_set<const PictureAsset*> shown;
    for (const Span& s : spans_)
        for (int f : frames)
            if (f >= s.from && f <= s.to) {
                std::unordered_set<const PictureAsset*> later(s.later.begin(), s.later.end());
                for (const PictureAsset* a : s.pictures)
                    if (!later.count(a)) shown.insert(a);
                break;
            }
    return without(at(frames), shown);
}

std::vector<const PictureAsset*> ScreenPictures::at(int frame) const { return at(std::vector<int>{frame}); }

std::vector<const PictureAsset*> ScreenPictures::at(const std::vector<int>& frames) const {
    return collect(frames, true);
}

std::vector<const PictureAsset*> ScreenPictures::shownAt(int frame) const { return collect({frame}, false); }

std::vector<const PictureAsset*> ScreenPictures::comingInAt(int frame) const {
    const std::vector<const PictureAsset*> later = laterAt({frame});
    const std::unordered_set<const PictureAsset*> waits(later.begin(), later.end());
    std::vector<const PictureAsset*> out;
    for (const PictureAsset* a : shownAt(frame))
        if (!waits.count(a)) out.push_back(a);
    return out;
}

// Keeps the order of spans_, each picture at its first appearance, with the unplaced ones at the
// end. Both ends of a span are inclusive, and dialog spans are matched like the others.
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
                add(s.pictures);
                break;
            }
    if (withUnplaced) add(unplaced_);
    return out;
}

// Returns nothing when the stage is empty, its first child is not a Clip, or the frame is
// unchanged; the remembered state then stays as it was.
std::vector<int> ScreenFollower::follow(const Stage& stage) {
    if (stage.numChildren() == 0) return {};
    auto* root = dynamic_cast<const Clip*>(stage.getChildAt(0));
    int f = root ? root->currentFrame() : 0;
    if (f <= 0 || f == rootFrame_) return {};
    rootFrame_ = f;
    // The announced frame has been reached. With the root on 3, announce(7) returns 3 and 7, a
    // move to 5 returns 5 and 7, and the move to 7 returns 7 alone.
    if (announced_ == f) announced_ = 0;
    return announced_ ? std::vector<int>{f, announced_} : std::vector<int>{f};
}

// A new announcement replaces the previous one. Before follow has seen a root frame it is only
// stored, and the next follow that finds one returns it too.
std::vector<int> ScreenFollower::announce(int frame) {
    if (frame <= 0) return {};
    announced_ = frame;
    return rootFrame_ > 0 ? std::vector<int>{rootFrame_, announced_} : std::vector<int>{};
}

}  // namespace plat
