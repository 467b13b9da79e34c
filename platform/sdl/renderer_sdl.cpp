#include "renderer_sdl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/library.h"
#include "platform/raster_tiles.h"
#include "platform/stage.h"

namespace plat {

void setRenderHints(bool embedded) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, embedded ? "opengles2" : "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
}

namespace {

// The raster at `scale` if it is made and kept. With `coarser`, a drawable raster at a
// smaller scale stands in when the one at `scale` is not made yet.
std::shared_ptr<const PictureAsset::Raster> readyRaster(const PictureAsset& a, double scale, bool coarser) {
    if (auto r = a.rasterIfMade(scale)) return r;
    return coarser ? a.finestBelow(scale) : nullptr;
}

}  // namespace

double SdlRenderer::rasterScaleFor(double viewScale) {
    if (!(viewScale > 0)) return 1;
    return std::clamp(std::ceil(viewScale * 4 - 1e-6) / 4, 0.25, 4.0);
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, double rasterScale, Pending pending, Jobs& jobs)
    : StageRenderer(renderer), follow_(!(rasterScale > 0)), rasterScale_(follow_ ? 1.0 : rasterScale),
      pending_(pending), jobs_(jobs) {
    workScale_ = rasterScale_;
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

void SdlRenderer::stopBackground() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queued_.clear();
    }
    jobs_.cancel(this);
}

SdlRenderer::~SdlRenderer() {
    stopBackground();
    // Its jobs hold this renderer: the ones running are finished first.
    jobs_.cancel(this, true);
    for (auto& [a, e] : entries_) destroyTextures(e);
}

void SdlRenderer::destroyTextures(Entry& e) {
    const size_t bytes = size_t(e.w) * size_t(e.h) * 4;
    for (SDL_Texture** t : {&e.tex, &e.white})
        if (*t) SDL_DestroyTexture(*t), *t = nullptr, textureBytes_ -= bytes, --textureCount_;
}

void SdlRenderer::countTextures(int& textures, size_t& bytes) const {
    textures = textureCount_;
    bytes = textureBytes_;
}

std::string SdlRenderer::textureBreakdown() const {
    double shown = 0, later = 0, white = 0;
    int nShown = 0, nLater = 0, nWhite = 0;
    std::vector<std::pair<size_t, const PictureAsset*>> each;
    for (auto& [a, e] : entries_) {
        const size_t bytes = size_t(e.w) * size_t(e.h) * 4;
        if (e.tex) (later_.count(a) ? (later += bytes, ++nLater) : (shown += bytes, ++nShown)), each.push_back({bytes, a});
        if (e.white) white += bytes, ++nWhite;
    }
    char line[200];
    std::snprintf(line, sizeof line, "shown %.1f MB (%d), later %.1f MB (%d), white %.1f MB (%d)", shown / 1048576.0, nShown,
                  later / 1048576.0, nLater, white / 1048576.0, nWhite);
    std::string out = line;
    if (!std::getenv("ROMP_ATLAS_PAGES")) return out;
    std::sort(each.begin(), each.end(), [](auto& x, auto& y) { return x.first > y.first; });
    out += ";";
    for (size_t i = 0; i < each.size() && i < 12; ++i) {
        std::snprintf(line, sizeof line, " %s %.2f", each[i].second->id.c_str(), each[i].first / 1048576.0);
        out += line;
    }
    return out;
}

std::optional<SdlRenderer::Resident> SdlRenderer::resident(const PictureAsset& a) const {
    auto it = entries_.find(&a);
    if (it == entries_.end() || !it->second.tex) return std::nullopt;
    return Resident{it->second.w, it->second.h, it->second.scale};
}

bool SdlRenderer::upload(const PictureAsset& a, Entry& e, bool coarser) {
    std::shared_ptr<const PictureAsset::Raster> r = readyRaster(a, rasterScale_, coarser);
    if (!r) return false;
    if ((e.tex || e.failed) && e.scale == r->scale) return true;
    destroyTextures(e);
    e.scale = r->scale;
    e.queued = false;
    e.failed = !r->ok();
    if (!e.failed) {
        e.box = r->localBox(a);
        Rect whole = a.localRect();
        e.whole = r->x0 == 0 && r->y0 == 0 && r->w == r->fullW && r->h == r->fullH;
        if (e.whole) e.box = whole;
        e.pieceCount = 0;
        e.pieces = {};
        if (!r->pieces.empty() && !software_) {
            e.whole = false;
            e.w = r->texW, e.h = r->texH;
            e.pieces = meshOf(*r);
            e.pieceCount = int(r->pieces.size());
            e.tex = makeTexture(renderer_, e.w, e.h, r->rgba.data());
        } else {
            // Pieces are put back together for the software renderer: see software_.
            e.w = r->w, e.h = r->h;
            e.tex = r->pieces.empty() ? makeTexture(renderer_, e.w, e.h, r->rgba.data())
                                      : makeTexture(renderer_, e.w, e.h, joinPieces(*r).data());
        }
        e.failed = e.tex == nullptr;
        if (e.tex) textureBytes_ += size_t(e.w) * size_t(e.h) * 4, ++textureCount_;
    }
    // In play the texture is the one copy of the pixels kept: a background job still on
    // this picture must not make and keep another.
    if (pending_ == Pending::Skip) {
        a.forget(r->scale);
        if (r->scale == rasterScale_) dropWork(a);
    }
    return true;
}

bool SdlRenderer::waitsForScreen(const PictureAsset& a, const Entry& e, bool coarser) const {
    if (e.tex || !comingOnly(&a)) return false;
    std::shared_ptr<const PictureAsset::Raster> r = readyRaster(a, rasterScale_, coarser);
    return r && r->ok() && !comingFits(size_t(r->texW) * size_t(r->texH) * 4);
}

SDL_Texture* SdlRenderer::whiteFor(const PictureAsset& a, Entry& e) {
    if (e.white || e.failed || !e.tex) return e.white;
    // The pixels were dropped with the upload: the tinted picture (an effect, small) is
    // rasterised again for its white version.
    std::shared_ptr<const PictureAsset::Raster> r = a.rasterIfMade(e.scale);
    bool again = !r;
    if (again) r = a.raster(e.scale);
    // Made again, it is cut the same way: its pixels line up with the texture's.
    if (r->ok() && (!e.pieceCount || int(r->pieces.size()) == e.pieceCount)) {
        std::vector<uint32_t> px = e.pieceCount ? r->rgba : joinPieces(*r);
        if (px.size() == size_t(e.w) * size_t(e.h)) {
            for (uint32_t& p : px) p = (p & 0xFF000000u) | 0x00FFFFFFu;
            e.white = makeTexture(renderer_, e.w, e.h, px.data());
            if (e.white) textureBytes_ += px.size() * 4, ++textureCount_;
        }
    }
    if (again && pending_ == Pending::Skip) a.forget(e.scale);
    return e.white;
}

void SdlRenderer::queueRaster(const PictureAsset& a, Entry& e, double standIn, Job::Priority priority) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    if (e.queued) {
        // Queued for a stand-in and drawn now: made at the renderer's scale instead.
        if (!(standIn > 0)) standIns_.erase(&a);
        auto q = queued_.find(&a);
        if (q != queued_.end() && priority < q->second) {
            q->second = priority;
            postLocked(a, priority);
        }
        return;
    }
    e.queued = true;
    if (standIn > 0) standIns_[&a] = standIn;
    else standIns_.erase(&a);
    unwanted_.erase(&a);
    queued_[&a] = priority;
    postLocked(a, priority);
}

double SdlRenderer::scaleOfLocked(const PictureAsset* a) const {
    auto s = standIns_.find(a);
    return s == standIns_.end() ? double(workScale_) : s->second;
}

void SdlRenderer::postLocked(const PictureAsset& a, Job::Priority priority) {
    const PictureAsset* p = &a;
    jobs_.post(this, priority, rasterCost(a, scaleOfLocked(p)), [this, p] { makeQueued(p); });
}

void SdlRenderer::makeQueued(const PictureAsset* a) {
    std::unique_lock lock(mutex_);
    // Dropped since, or made by the job queued for it at a higher priority.
    if (stopping_ || !queued_.erase(a)) return;
    const double scale = scaleOfLocked(a);
    standIns_.erase(a);
    ++makingNow_[a];
    lock.unlock();
    a->raster(scale);
    lock.lock();
    made_.notify_all();
    auto now = makingNow_.find(a);
    bool last = --now->second == 0;
    if (last) makingNow_.erase(now);
    // Dropped while it was being made: its pixels are not kept.
    if (unwanted_.count(a)) {
        a->forget(scale);
        if (last) unwanted_.erase(a);
    }
}

void SdlRenderer::awaitShown(std::chrono::milliseconds limit) {
    // Screenshots wait for every picture as they draw it.
    if (pending_ != Pending::Skip) return;
    std::vector<const PictureAsset*> missing;
    std::unordered_set<const PictureAsset*> seen;
    for (const DrawItem& d : items_) {
        if (!d.asset || !seen.insert(d.asset).second) continue;
        auto it = entries_.find(d.asset);
        if (it == entries_.end() || (!it->second.tex && !it->second.failed)) missing.push_back(d.asset);
    }
    if (missing.empty()) return;
    // Ahead of everything else queued, at the priority of what is shown.
    for (const PictureAsset* a : missing) queueRaster(*a, entries_[a], 0, Job::Priority::Shown);
    {
        std::unique_lock lock(mutex_);
        double scale = rasterScale_;
        made_.wait_for(lock, limit, [&] {
            for (const PictureAsset* a : missing)
                if (!a->rasterIfMade(scale)) return false;
            return true;
        });
    }
    for (const PictureAsset* a : missing) prepare(*a, false);
}

bool SdlRenderer::residentNow(const PictureAsset& a) {
    // Screenshots wait for every picture as they draw it.
    if (pending_ != Pending::Skip) return true;
    Entry& e = entries_[&a];
    if (e.scale == rasterScale_ && (e.tex || e.failed)) return true;
    // Made or being made: uploaded between frames (uploadReady).
    bool started = false;
    if (a.rasterIfMade(rasterScale_, &started) || started) return false;
    // At the priority of what is shown: ahead of what was queued for later.
    queueRaster(a, e, 0, Job::Priority::Shown);
    return false;
}

bool SdlRenderer::prepare(const PictureAsset& a, bool wait) {
    Entry& e = entries_[&a];
    if (e.tex && e.scale == rasterScale_) return true;
    if (e.failed && e.scale == rasterScale_) return false;
    // In play a coarser raster (the first frame's, made quickly) stands in until the fine one
    // is there, and so does a texture made for another output size; screenshots take the
    // exact one.
    bool skip = pending_ == Pending::Skip;
    if (upload(a, e, skip && !e.tex)) return e.tex != nullptr;
    if (wait) {
        a.raster(rasterScale_);
        upload(a, e, false);
        return e.tex != nullptr;
    }
    bool started = false;
    a.rasterIfMade(rasterScale_, &started);
    // A picture that another thread is rasterising (the start-up loader) is only awaited.
    if (!started) queueRaster(a, e);
    return e.tex != nullptr;
}

void SdlRenderer::prepareShown(const Stage& stage) {
    if (follow_) setRasterScale(rasterScaleFor(viewport(stage).scale));
    items_.clear();
    collectDrawItems(stage, items_);
    for (const DrawItem& d : items_)
        if (d.asset) prepare(*d.asset, true);
}

SdlRenderer::Entry* SdlRenderer::entryFor(const PictureAsset& a) {
    auto it = entries_.find(&a);
    if (it != entries_.end()) {
        Entry& e = it->second;
        // Drawn at the renderer's scale: the common case, no further look.
        if (e.scale == rasterScale_ && (e.tex || e.failed)) return e.tex ? &e : nullptr;
    }
    prepare(a, pending_ == Pending::Wait);
    Entry& e = entries_[&a];
    return e.tex ? &e : nullptr;
}

// `a` may be a picture of a library that is gone: only its address is used unless it is one of
// the screens library's own.
void SdlRenderer::release(const PictureAsset& a) {
    auto it = entries_.find(&a);
    if (it != entries_.end()) {
        destroyTextures(it->second);
        entries_.erase(it);
    }
    // Whether or not its entry still counts it queued: an upload from another thread's raster
    // clears that while the picture may still be in the queue or being made.
    dropWork(a);
    if (ownPictures_.count(&a)) a.forgetAll();
}

void SdlRenderer::dropWork(const PictureAsset& a) {
    std::lock_guard lock(mutex_);
    queued_.erase(&a);
    standIns_.erase(&a);
    // Marked under the lock the worker took it with: its raster, stored after any forget
    // made meanwhile, is forgotten when done.
    if (makingNow_.count(&a)) unwanted_.insert(&a);
}

void SdlRenderer::setRasterScale(double scale) {
    if (scale == rasterScale_) return;
    rasterScale_ = scale;
    workScale_ = scale;
    // Textures at the old scale stand in until their new rasters are made.
    for (auto& [a, e] : entries_) {
        e.queued = false;
        if (e.failed && !e.tex) e.scale = 0;
    }
    {
        std::lock_guard lock(mutex_);
        queued_.clear();
        standIns_.clear();
    }
    jobs_.cancel(this);
}

void SdlRenderer::want(const std::vector<const PictureAsset*>& pictures, const std::vector<const PictureAsset*>& later,
                       const std::vector<const PictureAsset*>& dialogs) {
    std::unordered_set<const PictureAsset*> keep(pictures.begin(), pictures.end());
    std::vector<const PictureAsset*> gone;
    for (auto& [a, e] : entries_)
        if (!keep.count(a)) gone.push_back(a);
    for (const PictureAsset* a : wanted_)
        if (!keep.count(a) && !entries_.count(a)) gone.push_back(a);
    for (const PictureAsset* a : gone) release(*a);
    wanted_ = pictures;
    later_ = std::unordered_set<const PictureAsset*>(later.begin(), later.end());
    dialogs_ = std::unordered_set<const PictureAsset*>(dialogs.begin(), dialogs.end());
#if defined(__GLIBC__)
    // A screen left: what its pictures held goes back to the system.
    if (!gone.empty()) malloc_trim(0);
#endif
}

void SdlRenderer::screensChanged() {
    ownPictures_.clear();
    if (screensLibrary())
        for (auto& [id, a] : screensLibrary()->pictures()) ownPictures_.insert(a.get());
}

void SdlRenderer::beginFrame(const StageViewport& view) {
    if (follow_) setRasterScale(rasterScaleFor(view.scale));
}

double SdlRenderer::standInScale(const PictureAsset& a) const {
    // A large picture (a night's background) as a stand-in would cost as much as a screen's
    // pictures: it is made when it is first drawn, at its own scale.
    const StageInfo& stage = screensLibrary()->stageInfo();
    if (a.width * a.height * 4 >= double(stage.width) * stage.height) return 0;
    double s = rasterScaleFor(rasterScale_ / 2);
    return s < rasterScale_ ? s : 0;
}

size_t SdlRenderer::uploadReady(const Library& lib, std::chrono::steady_clock::time_point deadline) {
    // However late the frame, a few uploads go in: a machine whose frames are always behind
    // (two cores at 2x) would otherwise only ever get the pictures it draws.
    constexpr std::chrono::milliseconds kLeastUploadTime{4};
    deadline = std::max(deadline, std::chrono::steady_clock::now() + kLeastUploadTime);
    size_t left = 0;
    // Stand-ins are made once every picture the screens show as they come in is: on two cores
    // a scene's own pictures must not wait behind its poses.
    bool standIns = false;
    auto one = [&](const PictureAsset& a) {
        Entry& e = entries_[&a];
        if (e.scale == rasterScale_ && (e.failed || e.tex)) return;
        // A dialog's pictures are made when it opens (mustAwait), unless they are made already.
        if (screens() && pending_ == Pending::Skip && dialogs_.count(&a) && !e.tex && !a.rasterIfMade(rasterScale_))
            return;
        if (screens() && pending_ == Pending::Skip && later_.count(&a) && !a.rasterIfMade(rasterScale_)) {
            // Not shown as its screen comes in (a pose, a frame of a series, an effect): a
            // stand-in at half the scale until it is first drawn, which asks for its own.
            if (e.tex || e.failed) return;
            const double standIn = standInScale(a);
            if (!(standIn > 0)) return;
            if (waitsForScreen(a, e, true)) return;
            if (std::chrono::steady_clock::now() < deadline && upload(a, e, true)) return;
            if (!standIns) return;
            bool started = false;
            a.rasterIfMade(standIn, &started);
            if (!started) queueRaster(a, e, standIn, Job::Priority::Background);
            return;
        }
        // Made, it waits for its screen (not counted as left: no work is).
        if (waitsForScreen(a, e, false)) return;
        // Stand-ins are replaced here too, once the fine raster is made.
        if (std::chrono::steady_clock::now() < deadline && upload(a, e, false) && e.scale == rasterScale_) return;
        ++left;
        // What the screens need is made in the background, not when first drawn.
        if (screens() && pending_ == Pending::Skip) {
            bool started = false;
            a.rasterIfMade(rasterScale_, &started);
            if (!started) queueRaster(a, e, 0, Job::Priority::Announced);
        }
    };
    if (screens()) {
        for (const PictureAsset* a : wanted_) one(*a);
        if (left == 0) {
            standIns = true;
            for (const PictureAsset* a : wanted_)
                if (later_.count(a)) one(*a);
        }
    } else {
        for (auto& [id, a] : lib.pictures()) one(*a);
    }
    return left;
}

std::chrono::milliseconds SdlRenderer::mustAwait() {
    if (!screens() || pending_ != Pending::Skip) return {};
    // A dialog opens whole, as a screen comes in. A picture drawn before its stand-in is made
    // (right after a screen came in) is worth a frame's wait, not a stall: it is left out if
    // it takes longer. A large one (a night fading in) is not waited for.
    constexpr std::chrono::milliseconds kStandInWait{30};
    std::chrono::milliseconds wait{};
    for (const DrawItem& d : items_) {
        if (!d.asset) continue;
        auto it = entries_.find(d.asset);
        if (it != entries_.end() && (it->second.tex || it->second.failed)) continue;
        if (dialogs_.count(d.asset)) return screenWait();
        if (later_.count(d.asset) && standInScale(*d.asset) > 0) wait = std::min(kStandInWait, screenWait());
    }
    return wait;
}

StageRenderer::Look SdlRenderer::partOf(const PictureAsset& a, TexturePart& part) {
    Entry* e = entryFor(a);
    if (!e) return entries_[&a].failed ? Look::Nothing : Look::Pending;
    part.tex = e->tex;
    part.box = e->box;
    part.whole = e->whole;
    part.pieces = &e->pieces;
    part.pieceCount = e->pieceCount;
    return Look::Ready;
}

SDL_Texture* SdlRenderer::whiteOf(const PictureAsset& a, const TexturePart&, bool& pending) {
    // Made now, from the raster again if need be: a tinted picture is small.
    pending = false;
    return whiteFor(a, entries_[&a]);
}

}  // namespace plat
