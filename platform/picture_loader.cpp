/*
 * Lists the pictures a symbol needs early by walking its placements, and makes pictures ahead of
 * use on worker threads. The constructor lays out the jobs in one list that stays unchanged once
 * threads run, so workers read it without a lock. They claim jobs through one shared index, then
 * record completion under the mutex and wake waiters. The later jobs wait for startRest or
 * waitAll. Cancelling stops new claims and releases waiters; destruction then joins the workers.
 */
#include "platform/picture_loader.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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

void lowerThreadPriority(int nice) {
#if defined(__linux__)
    // Linux schedules threads one by one; threads this one starts inherit the value.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), nice);
#else
    (void)nice;
#endif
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
                             const std::vector<const PictureAsset*>& all)
    : lib_(std::move(lib)), scale_(scale), firstScale_(firstScale), threads_(std::max(1, threads)) {
    std::set<const PictureAsset*> placed;
    for (const PictureAsset* a : first)
        if (placed.insert(a).second) order_.push_back({a, firstScale});
    firstCount_ = order_.size();
    for (const PictureAsset* a : soon)
        if (placed.insert(a).second) order_.push_back({a, 0});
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
    for (const PictureAsset* a : rest) order_.push_back({a, 0});
    // With 3 first, 2 soon and 5 other pictures the list holds 13 jobs, and indices 10 to 12 redo
    // the first three.
    for (size_t i = 0; i < firstCount_; ++i) order_.push_back({order_[i].asset, 0, true});
    // The first group is made while the window opens, whose driver loading needs the cores
    // too: a quarter of the threads make it, all of them the rest.
    jobDone_.assign(order_.size(), std::nullopt);
    // With 16 threads and 10 first pictures this gives min(16, 4, 10) = 4 workers; with 4 threads,
    // 2; with an empty first group, none.
    int n = std::min({threads_, std::max(2, threads_ / 4), int(firstCount_)});
    for (int i = 0; i < n; ++i) workers_.emplace_back([this] { work(firstCount_, false); });
}

PictureLoader::~PictureLoader() {
    cancel();
    for (auto& t : workers_) t.join();
}

void PictureLoader::cancel() {
    cancelled_ = true;
    // Taking the mutex after setting the flag means a waiter has either seen it or is already
    // asleep; otherwise the notification could fall between its test and its sleep.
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
    // These workers go on from the shared index, so they also make first pictures not yet claimed.
    int n = std::min(threads_, int(order_.size() - firstCount_));
    for (int i = 0; i < n; ++i) workers_.emplace_back([this] { work(order_.size(), true); });
}

void PictureLoader::work(size_t end, bool background) {
    if (background) lowerThreadPriority(10);
    for (;;) {
        // A failed exchange reloads i, so the limit is tested again. An unconditional increment
        // would carry next_ past the first group's end and lose later jobs.
        size_t i = next_.load();
        // Claim the next picture below `end`; first-group workers stop at the group's end.
        do {
            if (i >= end || cancelled_) return;
        } while (!next_.compare_exchange_weak(i, i + 1));
        const Job& job = order_[i];
        double scale = job.scale > 0 ? job.scale : scale_.load();
        // Runs without the mutex so that workers rasterise in parallel. A skipped repeat is still
        // counted below, or allDone_ would never reach the list's size.
        if (!job.again || scale != firstScale_) job.asset->raster(scale);
        std::lock_guard lock(m_);
        if (i < firstCount_) ++firstDone_;
        ++allDone_;
        jobDone_[i] = std::chrono::steady_clock::now();
        cv_.notify_all();
    }
}

void PictureLoader::waitFirst() {
    std::unique_lock lock(m_);
    // Cancelling also ends the wait, so returning does not prove the pictures were made.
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
