#include "renderer_sdl.h"

#include <algorithm>
#include <cmath>


#include "platform/library.h"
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

// The raster at `scale` if it is made; `started` tells whether some thread is making it
// (raster() leaves an empty slot while it works). With `coarser`, a drawable raster at a
// smaller scale stands in when the one at `scale` is not made yet.
const PictureAsset::Raster* readyRaster(const PictureAsset& a, double scale, bool* started = nullptr,
                                        bool coarser = false) {
    std::lock_guard lock(a.mutex_);
    auto it = a.rasters_.find(scale);
    if (started) *started = it != a.rasters_.end();
    if (it != a.rasters_.end() && it->second) return it->second.get();
    const PictureAsset::Raster* best = nullptr;
    if (coarser)
        for (auto& [s, r] : a.rasters_)
            if (s < scale && r && r->ok()) best = r.get();  // the map is ordered: the finest wins
    return best;
}

// Linear filtering mixes the colour of fully transparent pixels into the edges; cairo leaves
// them black, which would draw a dark fringe round every picture. Give each transparent pixel
// next to drawn ones the average colour of those (two rings, enough for a 2x raster at 1x).
void bleedEdges(std::vector<uint32_t>& px, int w, int h) {
    const size_t n = size_t(w) * size_t(h);
    // 0: transparent and uncoloured, 1: has a colour (drawn, or filled by an earlier ring).
    std::vector<uint8_t> coloured(n);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        coloured[i] = (px[i] >> 24) != 0;
        any |= !coloured[i];
    }
    if (!any) return;
    std::vector<size_t> ring;
    for (int pass = 0; pass < 2; ++pass) {
        ring.clear();
        for (int y = 0; y < h; ++y) {
            const size_t row = size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) {
                if (coloured[row + size_t(x)]) continue;
                unsigned r = 0, g = 0, b = 0, k = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    int ny = y + dy;
                    if (ny < 0 || ny >= h) continue;
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx;
                        if (nx < 0 || nx >= w) continue;
                        size_t j = size_t(ny) * size_t(w) + size_t(nx);
                        if (coloured[j] != 1) continue;
                        uint32_t q = px[j];
                        r += q & 0xFF, g += (q >> 8) & 0xFF, b += (q >> 16) & 0xFF, ++k;
                    }
                }
                if (!k) continue;
                px[row + size_t(x)] = (r / k) | ((g / k) << 8) | ((b / k) << 16);  // alpha stays 0
                ring.push_back(row + size_t(x));
            }
        }
        if (ring.empty()) break;
        // Filled pixels feed the next ring only.
        for (size_t i : ring) coloured[i] = 1;
    }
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

Uint8 unit(double v) { return Uint8(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, double rasterScale, Pending pending)
    : renderer_(renderer), rasterScale_(rasterScale), pending_(pending) {}

SdlRenderer::~SdlRenderer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    for (auto& [a, e] : entries_) {
        if (e.tex) SDL_DestroyTexture(e.tex);
        if (e.white) SDL_DestroyTexture(e.white);
    }
}

StageViewport SdlRenderer::viewport(const Stage& stage) const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) w = stage.stageWidth(), h = stage.stageHeight();
    return StageViewport::fit(w, h, stage.stageWidth(), stage.stageHeight());
}

bool SdlRenderer::upload(const PictureAsset& a, Entry& e, bool coarser) {
    const PictureAsset::Raster* r = readyRaster(a, rasterScale_, nullptr, coarser);
    if (!r) return false;
    if (r == e.raster) return true;
    if (e.tex) SDL_DestroyTexture(e.tex);
    if (e.white) SDL_DestroyTexture(e.white);
    e.tex = e.white = nullptr;
    e.raster = r;
    e.final = r->scale == rasterScale_;
    if (!r->ok()) {
        e.failed = true;
        return true;
    }
    bool transparent = false;
    for (uint32_t p : r->rgba)
        if ((p >> 24) == 0) {
            transparent = true;
            break;
        }
    if (transparent) {
        std::vector<uint32_t> px = r->rgba;
        bleedEdges(px, r->w, r->h);
        e.tex = makeTexture(renderer_, r->w, r->h, px.data());
    } else {
        // Opaque pictures (backgrounds) have no edge to bleed: no copy.
        e.tex = makeTexture(renderer_, r->w, r->h, r->rgba.data());
    }
    e.failed = e.tex == nullptr;
    return true;
}

SDL_Texture* SdlRenderer::whiteFor(Entry& e) {
    if (e.white || e.failed || !e.raster) return e.white;
    const PictureAsset::Raster* r = e.raster;
    std::vector<uint32_t> px(r->rgba.size());
    for (size_t i = 0; i < px.size(); ++i) px[i] = (r->rgba[i] & 0xFF000000u) | 0x00FFFFFFu;
    e.white = makeTexture(renderer_, r->w, r->h, px.data());
    return e.white;
}

void SdlRenderer::queueRaster(const PictureAsset& a, Entry& e) {
    if (e.queued) return;
    e.queued = true;
    std::lock_guard lock(mutex_);
    queue_.push_back(&a);
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
    wake_.notify_one();
}

void SdlRenderer::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const PictureAsset* a = queue_.front();
        queue_.pop_front();
        lock.unlock();
        a->raster(rasterScale_);
        lock.lock();
    }
}

bool SdlRenderer::prepare(const PictureAsset& a, bool wait) {
    Entry& e = entries_[&a];
    if (e.tex) return true;
    if (e.failed) return false;
    // In play a coarser raster (the first frame's, made quickly) stands in until the fine one
    // is there; screenshots take the exact one.
    if (upload(a, e, pending_ == Pending::Skip)) return e.tex != nullptr;
    if (wait) {
        a.raster(rasterScale_);
        upload(a, e, false);
        return e.tex != nullptr;
    }
    bool started = false;
    readyRaster(a, rasterScale_, &started);
    // A picture that another thread is rasterising (the start-up loader) is only awaited.
    if (!started) queueRaster(a, e);
    return false;
}

void SdlRenderer::prepareShown(const Stage& stage) {
    items_.clear();
    collectDrawItems(stage, items_);
    for (const DrawItem& d : items_)
        if (d.asset) prepare(*d.asset, true);
}

SdlRenderer::Entry* SdlRenderer::entryFor(const PictureAsset& a) {
    auto it = entries_.find(&a);
    if (it != entries_.end()) {
        if (it->second.tex) return &it->second;
        if (it->second.failed) return nullptr;
    }
    prepare(a, pending_ == Pending::Wait);
    Entry& e = entries_[&a];
    return e.tex ? &e : nullptr;
}

size_t SdlRenderer::uploadReady(const Library& lib, std::chrono::steady_clock::time_point deadline) {
    size_t left = 0;
    for (auto& [id, a] : lib.pictures()) {
        Entry& e = entries_[a.get()];
        if (e.failed || (e.tex && e.final)) continue;
        // Stand-ins are replaced here too, once the fine raster is made.
        if (std::chrono::steady_clock::now() >= deadline || !upload(*a, e, false)) ++left;
    }
    return left;
}

void SdlRenderer::flush() {
    if (!indices_.empty() && batchTex_) {
        SDL_SetTextureBlendMode(batchTex_, batchBlend_);
        SDL_RenderGeometry(renderer_, batchTex_, vertices_.data(), int(vertices_.size()), indices_.data(),
                           int(indices_.size()));
        ++stats_.drawCalls;
    }
    vertices_.clear();
    indices_.clear();
}

void SdlRenderer::draw(const std::vector<DrawItem>& items) {
    auto addQuad = [&](SDL_Texture* tex, SDL_BlendMode blend, const DrawItem& d, SDL_Color c) {
        if (tex != batchTex_ || blend != batchBlend_) {
            flush();
            batchTex_ = tex, batchBlend_ = blend;
        }
        static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        int base = int(vertices_.size());
        for (int i = 0; i < 4; ++i) {
            Point p = view_.toOutput(d.corners[i]);
            vertices_.push_back({{float(p.x), float(p.y)}, c, {uv[i][0], uv[i][1]}});
        }
        for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
        ++stats_.quads;
    };

    for (const DrawItem& d : items) {
        if (!d.asset) continue;
        const ColorTransform& ct = d.color;
        // An alpha offset cannot be applied per pixel here: fold it into the multiplier.
        double alpha = ct.alphaMultiplier + ct.alphaOffset / 255.0;
        if (alpha <= 0) continue;
        Entry* e = entryFor(*d.asset);
        if (!e) {
            if (!entries_[d.asset].failed) ++stats_.skipped;
            continue;
        }
        // channel * mult + offset, drawn as the picture modulated by the multipliers and then
        // its white version added with the offsets. Negative offsets darken: fold them into
        // the multipliers, which is exact for full channels.
        double mult[3] = {ct.redMultiplier, ct.greenMultiplier, ct.blueMultiplier};
        double off[3] = {ct.redOffset / 255.0, ct.greenOffset / 255.0, ct.blueOffset / 255.0};
        for (int i = 0; i < 3; ++i)
            if (off[i] < 0) mult[i] = std::max(0.0, mult[i] + off[i]), off[i] = 0;
        bool hasMult = mult[0] > 0 || mult[1] > 0 || mult[2] > 0;
        bool hasOff = off[0] > 0 || off[1] > 0 || off[2] > 0;
        Uint8 a = unit(alpha);
        SDL_Color offColor{unit(off[0]), unit(off[1]), unit(off[2]), a};
        if (hasOff && !hasMult) {
            // A tint: the white picture in the tint colour, transparency kept.
            if (SDL_Texture* w = whiteFor(*e)) addQuad(w, SDL_BLENDMODE_BLEND, d, offColor);
            continue;
        }
        addQuad(e->tex, SDL_BLENDMODE_BLEND, d, SDL_Color{unit(mult[0]), unit(mult[1]), unit(mult[2]), a});
        if (hasOff)
            if (SDL_Texture* w = whiteFor(*e)) addQuad(w, SDL_BLENDMODE_ADD, d, offColor);
    }
    flush();
}

void SdlRenderer::render(const Stage& stage) {
    stats_ = {};
    view_ = viewport(stage);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    // The stage's own rectangle; whatever lies outside it is not drawn.
    SDL_Rect box{int(std::lround(view_.offsetX)), int(std::lround(view_.offsetY)),
                 int(std::lround(stage.stageWidth() * view_.scale)), int(std::lround(stage.stageHeight() * view_.scale))};
    bool bars = box.x > 0 || box.y > 0 || box.w < outW || box.h < outH;
    uint32_t bg = stage.backgroundColor;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    if (bars) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawColor(renderer_, Uint8(bg >> 16), Uint8(bg >> 8), Uint8(bg), 255);
        SDL_RenderFillRect(renderer_, &box);
        SDL_RenderSetClipRect(renderer_, &box);
    } else {
        // The stage fills the output: one clear, no clipping.
        SDL_SetRenderDrawColor(renderer_, Uint8(bg >> 16), Uint8(bg >> 8), Uint8(bg), 255);
        SDL_RenderClear(renderer_);
    }
    items_.clear();
    collectDrawItems(stage, items_);
    draw(items_);
    if (bars) SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace plat
