#include "platform/picture_loader.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>


namespace plat {

namespace {
// Pictures placed by `symbol` (on its first frame only, or on any), nested symbols on all
// their frames unless `firstOnly`, each once, in placement order.
void addPictures(const Library& lib, const std::string& symbol, bool firstOnly, std::set<std::string>& seen,
                 std::vector<const PictureAsset*>& out) {
    const SymbolDef* s = lib.symbol(symbol);
    // The seen set also ends the recursion when symbols contain each other. An unknown symbol adds
    // nothing.
    if (!s || !seen.insert(symbol).second) return;
    for (const PlacementDef& p : s->layers) {
        if (firstOnly && (p.from > 1 || p.to < 1)) continue;
        if (!p.picture.empty()) {
            // A picture placed twice is listed twice here; PictureLoader's constructor drops the
            // repeats.
            if (auto a = lib.picture(p.picture)) out.push_back(a.get());
        } else if (!p.symbol.empty()) {
            addPictures(lib, p.symbol, firstOnly, seen, out);
        }
    }
}
}  // namespace

std::size_t rasterCost(const PictureAsset& a, double scale) {
    return std::size_t(std::ceil(a.width * scale)) * std::size_t(std::ceil(a.height * scale)) * 8;
}

std::vector<const PictureAsset*> firstFramePictures(const Library& lib, const std::string& symbol) {
    std::vector<const PictureAsset*> out;
    std::set<std::string> seen;
    addPictures(lib, symbol, true, seen, out);
    return out;
}

std::vector<const PictureAsset*> firstScreenPictures(const Library& lib, const std::string& symbol) {
    std::vector<const PictureAsset*> out;
    // Marked as seen beforehand, so a nested clip that places this symbol again cannot pull in all
    // its frames.
    std::set<std::string> seen{symbol};
    const SymbolDef* s = lib.symbol(symbol);
    if (!s) return out;
    for (const PlacementDef& p : s->layers) {
        if (p.from > 1 || p.to < 1) continue;
        if (!p.picture.empty()) {
            if (auto a = lib.picture(p.picture)) out.push_back(a.get());
        } else if (!p.symbol.empty()) {
            addPictures(lib, p.symbol, false, seen, out);
        }
    }
    return out;
}

PictureLoader::PictureLoader(std::shared_ptr<const Library> lib, double scale, int threads,
                             const std::vector<const PictureAsset*>& first, double firstScale,
                             const std::vector<const PictureAsset*>& soon,
                             const std::vector<const PictureAsset*>& all, Jobs& jobs)
    : lib_(std::move(lib)), jobs_(jobs), scale_(scale), firstScale_(firstScale) {
    using P = Job::Priority;
    std::set<const PictureAsset*> placed;
    for (const PictureAsset* a : first)
        if (placed.insert(a).second) order_.push_back({a, firstScale, P::Shown});
    firstCount_ = order_.size();
    for (const PictureAsset* a : soon)
        if (placed.insert(a).second) order_.push_back({a, 0, P::Announced});
    std::vector<const PictureAsset*> rest;
    if (all.empty()) {
        for (auto& [id, a] : lib_->pictures())
            if (!placed.count(a.get())) rest.push_back(a.get());
    } else {
        for (const PictureAsset* a : all)
            if (placed.insert(a).second) rest.push_back(a);
    }
    std::stable_sort(rest.begin(), rest.end(), [](const PictureAsset* x, const PictureAsset* y) {
        return x->width * x->height > y->width * y->height;
    });
    for (const PictureAsset* a : rest) order_.push_back({a, 0, P::Background});
    for (size_t i = 0; i < firstCount_; ++i) order_.push_back({order_[i].asset, 0, P::Background, true});
    jobDone_.assign(order_.size(), std::nullopt);
    // The first group is made while the window opens, whose driver loading needs the cores
    // too: a quarter of the threads make it (each picture made queues the next), all of the
    // queue's workers the rest.
    threads = std::max(1, threads);
    int n = std::min({threads, std::max(2, threads / 4), int(firstCount_)});
    std::lock_guard lock(m_);
    for (int i = 0; i < n; ++i) postLocked(next_++);
}

PictureLoader::~PictureLoader() {
    cancel();
    // Its jobs hold this loader: the ones running are finished first.
    jobs_.cancel(this, true);
}

void PictureLoader::cancel() {
    cancelled_ = true;
    jobs_.cancel(this);
    std::lock_guard lock(m_);
    cv_.notify_all();
}

void PictureLoader::startRest(double scale) {
    {
        std::lock_guard lock(m_);
        // Later jobs read scale_ as they start, so it stays fixed once they may run. The block
        // ends before startRest(), which takes the same non-recursive mutex.
        if (!restStarted_) scale_ = scale;
    }
    startRest();
}

void PictureLoader::startRest() {
    std::lock_guard lock(m_);
    if (restStarted_ || cancelled_) return;
    restStarted_ = true;
    while (next_ < order_.size()) postLocked(next_++);
}

void PictureLoader::postLocked(size_t i) {
    const Item& item = order_[i];
    const double scale = item.scale > 0 ? item.scale : scale_.load();
    // Redoing a first picture at the scale it was made at makes nothing.
    const size_t bytes = item.again && scale == firstScale_ ? 0 : rasterCost(*item.asset, scale);
    Job job{this, item.priority, bytes, [this, i] { make(i); }, [this] {
                // Dropped (the queue shut down): nothing waits for it any longer.
                cancelled_ = true;
                std::lock_guard lock(m_);
                cv_.notify_all();
            }};
    jobs_.post(std::move(job));
}

void PictureLoader::make(size_t i) {
    if (cancelled_) return;
    const Item& item = order_[i];
    double scale = item.scale > 0 ? item.scale : scale_.load();
    if (!item.again || scale != firstScale_) item.asset->raster(scale);
    std::lock_guard lock(m_);
    if (i < firstCount_) ++firstDone_;
    ++allDone_;
    jobDone_[i] = std::chrono::steady_clock::now();
    cv_.notify_all();
    // The first group's next picture, until the rest is started (which queues them all).
    if (i < firstCount_ && !restStarted_ && !cancelled_ && next_ < firstCount_) postLocked(next_++);
}
void PictureLoader::waitFirst() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return firstDone_ >= firstCount_ || cancelled_; });
}

void PictureLoader::waitAll() {
    startRest();
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return allDone_ >= order_.size() || cancelled_; });
}

std::optional<std::chrono::steady_clock::time_point> PictureLoader::doneWith(
    const std::vector<const PictureAsset*>& pictures) const {
    std::unordered_set<const PictureAsset*> wanted(pictures.begin(), pictures.end());
    std::chrono::steady_clock::time_point last{};
    std::lock_guard lock(m_);
    for (size_t i = 0; i < order_.size(); ++i) {
        if (!wanted.count(order_[i].asset)) continue;
        // Redoing a first picture at the scale it was made at makes nothing.
        if (order_[i].again && scale_.load() == firstScale_) continue;
        if (!jobDone_[i]) return std::nullopt;
        last = std::max(last, *jobDone_[i]);
    }
    // Stays at the clock's epoch when no job matches, as for an empty list.
    return last;
}

bool PictureLoader::allDone() const {
    std::lock_guard lock(m_);
    return allDone_ >= order_.size();
}

}  // namespace plat
