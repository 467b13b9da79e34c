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

void setRenderHints() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
}

namespace {

const PictureAsset::Raster* readyRaster(const PictureAsset& a, double scale) {
    std::lock_guard lock(a.mutex_);
    auto it = a.rasters_.find(scale);
    // raster() leaves an empty slot while it works on the picture.
    return it != a.rasters_.end() ? it->second.get() : nullptr;
}

// Linear filtering mixes the colour of fully transparent pixels into the edges; cairo leaves
// them black, which would draw a dark fringe round every picture. Give each transparent pixel
// the colour of its opaque neighbours (two rings, enough for a 2x raster shown at 1x).
void bleedEdges(std::vector<uint32_t>& px, int w, int h) {
    auto alpha = [](uint32_t p) { return p >> 24; };
    std::vector<uint32_t> src;
    for (int pass = 0; pass < 2; ++pass) {
        src = px;
        bool changed = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = size_t(y) * size_t(w) + size_t(x);
                if (alpha(src[i]) != 0 || (src[i] & 0xFFFFFF) != 0) continue;
                unsigned r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if ((dx | dy) == 0 || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        uint32_t q = src[size_t(ny) * size_t(w) + size_t(nx)];
                        if (alpha(q) == 0 && (q & 0xFFFFFF) == 0) continue;
                        r += q & 0xFF, g += (q >> 8) & 0xFF, b += (q >> 16) & 0xFF, ++n;
                    }
                if (!n) continue;
                // Keep alpha 0; a colour of exact black with alpha 0 would read as "unfilled".
                uint32_t c = (r / n) | ((g / n) << 8) | ((b / n) << 16);
                px[i] = c ? c : 0x010101;
                changed = true;
            }
        if (!changed) break;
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

bool SdlRenderer::upload(const PictureAsset& a, Entry& e) {
    const PictureAsset::Raster* r = readyRaster(a, rasterScale_);
    if (!r) return false;
    e.raster = r;
    if (!r->ok()) {
        e.failed = true;
        return true;
    }
    std::vector<uint32_t> px = r->rgba;
    bleedEdges(px, r->w, r->h);
    e.tex = makeTexture(renderer_, r->w, r->h, px.data());
    e.failed = e.tex == nullptr;
    return true;
}

SDL_Texture* SdlRenderer::whiteFor(const PictureAsset& a, Entry& e) {
    if (e.white || e.failed || !e.raster) return e.white;
    auto* r = static_cast<const PictureAsset::Raster*>(e.raster);
    std::vector<uint32_t> px(r->rgba.size());
    for (size_t i = 0; i < px.size(); ++i) px[i] = (r->rgba[i] & 0xFF000000u) | 0x00FFFFFFu;
    e.white = makeTexture(renderer_, r->w, r->h, px.data());
    (void)a;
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
    if (wait) a.raster(rasterScale_);
    if (!upload(a, e)) {
        queueRaster(a, e);
        return false;
    }
    return e.tex != nullptr;
}

SdlRenderer::Entry* SdlRenderer::entryFor(const PictureAsset& a) {
    auto it = entries_.find(&a);
    if (it != entries_.end() && (it->second.tex || it->second.failed)) return &it->second;
    prepare(a, pending_ == Pending::Wait);
    Entry& e = entries_[&a];
    return e.tex ? &e : nullptr;
}

size_t SdlRenderer::uploadReady(const Library& lib, std::chrono::steady_clock::time_point deadline) {
    size_t left = 0;
    for (auto& [id, a] : lib.pictures()) {
        Entry& e = entries_[a.get()];
        if (e.tex || e.failed) continue;
        if (std::chrono::steady_clock::now() >= deadline || !upload(*a, e)) ++left;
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
            ++stats_.skipped;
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
            if (SDL_Texture* w = whiteFor(*d.asset, *e)) addQuad(w, SDL_BLENDMODE_BLEND, d, offColor);
            continue;
        }
        addQuad(e->tex, SDL_BLENDMODE_BLEND, d, SDL_Color{unit(mult[0]), unit(mult[1]), unit(mult[2]), a});
        if (hasOff)
            if (SDL_Texture* w = whiteFor(*d.asset, *e)) addQuad(w, SDL_BLENDMODE_ADD, d, offColor);
    }
    flush();
}

void SdlRenderer::render(const Stage& stage) {
    stats_ = {};
    view_ = viewport(stage);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // The stage's own rectangle; whatever lies outside it is not drawn.
    SDL_Rect box{int(std::lround(view_.offsetX)), int(std::lround(view_.offsetY)),
                 int(std::lround(stage.stageWidth() * view_.scale)), int(std::lround(stage.stageHeight() * view_.scale))};
    uint32_t bg = stage.backgroundColor;
    SDL_SetRenderDrawColor(renderer_, Uint8(bg >> 16), Uint8(bg >> 8), Uint8(bg), 255);
    SDL_RenderFillRect(renderer_, &box);
    SDL_RenderSetClipRect(renderer_, &box);
    items_.clear();
    collectDrawItems(stage, items_);
    draw(items_);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace plat
