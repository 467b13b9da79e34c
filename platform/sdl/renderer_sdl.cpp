#include "renderer_sdl.h"

#include <algorithm>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/library.h"
#include "platform/raster_tiles.h"
#include "platform/stage.h"

namespace plat {

StageViewport StageViewport::fit(int outW, int outH, int stageW, int stageH) {
    StageViewport v;
    v.stageW = stageW, v.stageH = stageH;
    if (outW <= 0 || outH <= 0 || stageW <= 0 || stageH <= 0) return v;
    v.scale = std::min(double(outW) / stageW, double(outH) / stageH);
    v.offsetX = (outW - stageW * v.scale) / 2;
    v.offsetY = (outH - stageH * v.scale) / 2;
    return v;
}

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

Uint8 unit(double v) { return Uint8(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

Point along(const Point c[4], double u, double v) {
    Point top{c[0].x + (c[1].x - c[0].x) * u, c[0].y + (c[1].y - c[0].y) * u};
    Point bottom{c[3].x + (c[2].x - c[3].x) * u, c[3].y + (c[2].y - c[3].y) * u};
    return {top.x + (bottom.x - top.x) * v, top.y + (bottom.y - top.y) * v};
}

SDL_Texture* makeTexture(SDL_Renderer* r, int w, int h, const uint32_t* pixels) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    if (SDL_UpdateTexture(t, nullptr, pixels, w * 4) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

bool clearForStage(SDL_Renderer* renderer, const StageViewport& view, const Stage& stage) {
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0) outW = stage.stageWidth(), outH = stage.stageHeight();
    SDL_Rect box{int(std::lround(view.offsetX)), int(std::lround(view.offsetY)),
                 int(std::lround(stage.stageWidth() * view.scale)), int(std::lround(stage.stageHeight() * view.scale))};
    bool bars = box.x > 0 || box.y > 0 || box.w < outW || box.h < outH;
    uint32_t bg = stage.backgroundColor;
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    if (bars) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, Uint8(bg >> 16), Uint8(bg >> 8), Uint8(bg), 255);
        SDL_RenderFillRect(renderer, &box);
        SDL_RenderSetClipRect(renderer, &box);
    } else {
        // The stage fills the output: one clear, no clipping.
        SDL_SetRenderDrawColor(renderer, Uint8(bg >> 16), Uint8(bg >> 8), Uint8(bg), 255);
        SDL_RenderClear(renderer);
    }
    return bars;
}

QuadColours quadColours(const ColorTransform& ct) {
    QuadColours q;
    double alpha = ct.alphaMultiplier + ct.alphaOffset / 255.0;
    if (alpha <= 0) return q;
    double mult[3] = {ct.redMultiplier, ct.greenMultiplier, ct.blueMultiplier};
    double off[3] = {ct.redOffset / 255.0, ct.greenOffset / 255.0, ct.blueOffset / 255.0};
    for (int i = 0; i < 3; ++i)
        if (off[i] < 0) mult[i] = std::max(0.0, mult[i] + off[i]), off[i] = 0;
    bool hasMult = mult[0] > 0 || mult[1] > 0 || mult[2] > 0;
    bool hasOff = off[0] > 0 || off[1] > 0 || off[2] > 0;
    Uint8 a = unit(alpha);
    q.shown = true;
    q.tintOnly = hasOff && !hasMult;
    q.addWhite = hasOff && hasMult;
    q.mult = SDL_Color{unit(mult[0]), unit(mult[1]), unit(mult[2]), a};
    q.off = SDL_Color{unit(off[0]), unit(off[1]), unit(off[2]), a};
    return q;
}

double SdlRenderer::rasterScaleFor(double viewScale) {
    if (!(viewScale > 0)) return 1;
    return std::clamp(std::ceil(viewScale * 4 - 1e-6) / 4, 0.25, 4.0);
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, double rasterScale, Pending pending)
    : renderer_(renderer), follow_(!(rasterScale > 0)), rasterScale_(follow_ ? 1.0 : rasterScale),
      pending_(pending) {
    workScale_ = rasterScale_;
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SdlRenderer::~SdlRenderer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
    for (auto& [a, e] : entries_) destroyTextures(e);
}

void SdlRenderer::destroyTextures(Entry& e) {
    const size_t bytes = size_t(e.w) * size_t(e.h) * 4;
    for (SDL_Texture** t : {&e.tex, &e.white})
        if (*t) SDL_DestroyTexture(*t), *t = nullptr, textureBytes_ -= bytes;
}

StageViewport SdlRenderer::viewport(const Stage& stage) const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) w = stage.stageWidth(), h = stage.stageHeight();
    return StageViewport::fit(w, h, stage.stageWidth(), stage.stageHeight());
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
        if (e.tex) textureBytes_ += size_t(e.w) * size_t(e.h) * 4;
    }
    // In play the texture is the one copy of the pixels kept: a background thread still on
    // this picture must not make and keep another.
    if (pending_ == Pending::Skip) {
        a.forget(r->scale);
        if (r->scale == rasterScale_) dropWork(a);
    }
    return true;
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
            if (e.white) textureBytes_ += px.size() * 4;
        }
    }
    if (again && pending_ == Pending::Skip) a.forget(e.scale);
    return e.white;
}

void SdlRenderer::queueRaster(const PictureAsset& a, Entry& e) {
    if (e.queued) return;
    e.queued = true;
    std::lock_guard lock(mutex_);
    unwanted_.erase(&a);
    queue_.push_back(&a);
    if (workers_.empty()) {
        // A scene's pictures come in a burst when its sign is touched: half the cores make them.
        int n = int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 6u));
        for (int i = 0; i < n; ++i) workers_.emplace_back([this] { workerLoop(); });
    }
    wake_.notify_one();
}

void SdlRenderer::workerLoop() {
    // Below the frame thread: the frames drawn meanwhile go first.
    lowerThreadPriority(10);
    // What a raster holds while it is made: the whole surface and the kept pixels.
    auto cost = [](const PictureAsset& a, double scale) {
        return size_t(std::ceil(a.width * scale)) * size_t(std::ceil(a.height * scale)) * 8;
    };
    // The first queued picture that fits in the budget (a large one waits, the small ones behind
    // it go on).
    auto pick = [&] {
        auto it = queue_.begin();
        while (it != queue_.end() && making_ > 0 && making_ + cost(**it, workScale_) > kMakingBudget) ++it;
        return it;
    };
    std::unique_lock lock(mutex_);
    for (;;) {
        // Large pictures are made a few at a time, so that a scene's backgrounds coming
        // together do not raise the peak of memory.
        wake_.wait(lock, [&] { return stopping_ || pick() != queue_.end(); });
        if (stopping_) return;
        auto it = pick();
        const PictureAsset* a = *it;
        queue_.erase(it);
        double scale = workScale_;
        size_t bytes = cost(*a, scale);
        making_ += bytes;
        ++makingNow_[a];
        lock.unlock();
        a->raster(scale);
        lock.lock();
        making_ -= bytes;
        wake_.notify_all();
        auto now = makingNow_.find(a);
        bool last = --now->second == 0;
        if (last) makingNow_.erase(now);
        // Dropped while it was being made: its pixels are not kept.
        if (unwanted_.count(a)) {
            a->forget(scale);
            if (last) unwanted_.erase(a);
        }
    }
}

void SdlRenderer::awaitShown(std::chrono::milliseconds limit) {
    std::vector<const PictureAsset*> missing;
    std::unordered_set<const PictureAsset*> seen;
    for (const DrawItem& d : items_) {
        if (!d.asset || !seen.insert(d.asset).second) continue;
        auto it = entries_.find(d.asset);
        if (it == entries_.end() || (!it->second.tex && !it->second.failed)) missing.push_back(d.asset);
    }
    if (missing.empty()) return;
    for (const PictureAsset* a : missing) queueRaster(*a, entries_[a]);
    {
        std::unique_lock lock(mutex_);
        // To the front of the queue, all of the background's threads on them.
        for (const PictureAsset* a : missing) {
            auto q = std::find(queue_.begin(), queue_.end(), a);
            if (q != queue_.end()) queue_.erase(q), queue_.push_front(a);
        }
        wake_.notify_all();
        double scale = rasterScale_;
        wake_.wait_for(lock, limit, [&] {
            for (const PictureAsset* a : missing)
                if (!a->rasterIfMade(scale)) return false;
            return true;
        });
    }
    for (const PictureAsset* a : missing) prepare(*a, false);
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
    queue_.erase(std::remove(queue_.begin(), queue_.end(), &a), queue_.end());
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
    std::lock_guard lock(mutex_);
    queue_.clear();
}

void SdlRenderer::want(std::vector<const PictureAsset*> pictures) {
    std::unordered_set<const PictureAsset*> keep(pictures.begin(), pictures.end());
    std::vector<const PictureAsset*> gone;
    for (auto& [a, e] : entries_)
        if (!keep.count(a)) gone.push_back(a);
    for (const PictureAsset* a : wanted_)
        if (!keep.count(a) && !entries_.count(a)) gone.push_back(a);
    for (const PictureAsset* a : gone) release(*a);
    wanted_ = std::move(pictures);
#if defined(__GLIBC__)
    // A screen left: what its pictures held goes back to the system.
    if (!gone.empty()) malloc_trim(0);
#endif
}

void SdlRenderer::keepScreensOf(std::shared_ptr<const Library> lib) {
    screensLib_ = std::move(lib);
    screens_ = screensLib_ ? std::make_unique<ScreenPictures>(*screensLib_) : nullptr;
    ownPictures_.clear();
    if (screensLib_)
        for (auto& [id, a] : screensLib_->pictures()) ownPictures_.insert(a.get());
    follower_.reset();
}

void SdlRenderer::announce(int rootFrame) {
    if (!screens_) return;
    if (std::vector<int> frames = follower_.announce(rootFrame); !frames.empty()) want(screens_->at(frames));
}

bool SdlRenderer::followRoot(const Stage& stage) {
    if (!screens_) return false;
    std::vector<int> frames = follower_.follow(stage);
    if (frames.empty()) return false;
    want(screens_->at(frames));
    return true;
}

size_t SdlRenderer::uploadReady(const Library& lib, std::chrono::steady_clock::time_point deadline) {
    size_t left = 0;
    auto one = [&](const PictureAsset& a) {
        Entry& e = entries_[&a];
        if (e.scale == rasterScale_ && (e.failed || e.tex)) return;
        // Stand-ins are replaced here too, once the fine raster is made.
        if (std::chrono::steady_clock::now() < deadline && upload(a, e, false) && e.scale == rasterScale_) return;
        ++left;
        // What the screens need is made in the background, not when first drawn.
        if (screens_ && pending_ == Pending::Skip) {
            bool started = false;
            a.rasterIfMade(rasterScale_, &started);
            if (!started) queueRaster(a, e);
        }
    };
    if (screens_) {
        for (const PictureAsset* a : wanted_) one(*a);
    } else {
        for (auto& [id, a] : lib.pictures()) one(*a);
    }
    return left;
}

void SdlRenderer::flush() {
    if (!indices_.empty() && batchTex_) {
        SDL_SetTextureBlendMode(batchTex_, batchBlend_);
        if (geometryHook_) geometryHook_(batchTex_, batchBlend_, vertices_, indices_);
        SDL_RenderGeometry(renderer_, batchTex_, vertices_.data(), int(vertices_.size()), indices_.data(),
                           int(indices_.size()));
        ++stats_.drawCalls;
    }
    vertices_.clear();
    indices_.clear();
}

void SdlRenderer::addQuad(SDL_Texture* tex, SDL_BlendMode blend, const DrawItem& d, const Entry& e, SDL_Color c) {
    if (tex != batchTex_ || blend != batchBlend_) {
        flush();
        batchTex_ = tex, batchBlend_ = blend;
    }
    auto quad = [&](const double at[4][2], const float uv[4][2]) {
        int base = int(vertices_.size());
        for (int i = 0; i < 4; ++i) {
            Point p = view_.toOutput(along(d.corners, at[i][0], at[i][1]));
            vertices_.push_back({{float(p.x), float(p.y)}, c, {uv[i][0], uv[i][1]}});
        }
        for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
        ++stats_.quads;
    };
    if (!e.pieces.vertices.empty()) {
        // Pieces sharing a corner compute it from the same fractions: no cracks between them.
        int base = int(vertices_.size());
        for (const PieceMesh::Vertex& v : e.pieces.vertices) {
            Point p = view_.toOutput(along(d.corners, v.u, v.v));
            vertices_.push_back({{float(p.x), float(p.y)}, c, {v.s, v.t}});
        }
        for (int i : e.pieces.indices) indices_.push_back(base + i);
        stats_.quads += e.pieceCount;
        return;
    }
    static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (!e.whole) {
        // The texture holds only the drawn part of the picture: its corners, placed as
        // the whole picture's corners place them.
        Rect whole = d.asset->localRect();
        double u0 = (e.box.x - whole.x) / whole.w, v0 = (e.box.y - whole.y) / whole.h;
        double u1 = (e.box.right() - whole.x) / whole.w, v1 = (e.box.bottom() - whole.y) / whole.h;
        const double at[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        quad(at, uv);
        return;
    }
    int base = int(vertices_.size());
    for (int i = 0; i < 4; ++i) {
        Point p = view_.toOutput(d.corners[i]);
        vertices_.push_back({{float(p.x), float(p.y)}, c, {uv[i][0], uv[i][1]}});
    }
    for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
    ++stats_.quads;
}

void SdlRenderer::draw(const std::vector<DrawItem>& items) {
    for (const DrawItem& d : items) {
        if (!d.asset) continue;
        const QuadColours qc = quadColours(d.color);
        if (!qc.shown) continue;
        Entry* e = entryFor(*d.asset);
        if (!e) {
            if (!entries_[d.asset].failed) ++stats_.skipped;
            continue;
        }
        if (qc.tintOnly) {
            // A tint: the white picture in the tint colour, transparency kept.
            if (SDL_Texture* w = whiteFor(*d.asset, *e)) addQuad(w, SDL_BLENDMODE_BLEND, d, *e, qc.off);
            continue;
        }
        addQuad(e->tex, SDL_BLENDMODE_BLEND, d, *e, qc.mult);
        if (qc.addWhite)
            if (SDL_Texture* w = whiteFor(*d.asset, *e)) addQuad(w, SDL_BLENDMODE_ADD, d, *e, qc.off);
    }
    flush();
    stats_.textureBytes = textureBytes_;
}

void SdlRenderer::render(const Stage& stage) {
    stats_ = {};
    view_ = viewport(stage);
    if (follow_) setRasterScale(rasterScaleFor(view_.scale));
    bool newScreen = followRoot(stage);
    bool bars = clearForStage(renderer_, view_, stage);
    items_.clear();
    collectDrawItems(stage, items_);
    // A screen comes in (the transition covers it now) with pictures the background has not
    // made yet, on a slow or busy machine: better one longer frame while it is covered than
    // pictures popping in while it is uncovered; but not a stall.
    if (newScreen && pending_ == Pending::Skip) awaitShown(screenWait_);
    draw(items_);
    if (bars) SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace plat
