/*
 * Draws the stage from pages that each hold many pictures, keeping textures for the pages the
 * followed screens need. A page goes from request to the worker's decode, then through takeDone to
 * upload, which makes its texture on the frame thread; draw leaves out pictures whose page is not
 * there yet. Page states, slots and textures belong to the frame thread and take no lock, while
 * mutex_ guards the two job lists, the stop flag and ownByPage_. Apart from a new screen's first
 * frame, only idle collects finished decodes, so it has to be called between frames.
 */
#include "AtlasRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <emscripten.h>

#include "platform/library.h"
#include "platform/picture_loader.h"
#include "platform/raster_tiles.h"
#include "platform/stage.h"

namespace romp::web {

using plat::DrawItem;
using plat::PictureAsset;
using plat::Point;
using plat::Rect;
using plat::along;

namespace {

// A texture of one picture, as a page of its own: its texture coordinates span it.
const AtlasPages::Place kWholeTexture{0, 0, 0, 1, 1};
// Sized 1 by 1 so that addQuad's division by the page's size leaves the coordinates of
// kWholeTexture at 0 to 1.
const AtlasPages::Page kWholePage{"", 1, 1, ""};


// How long a screen's first frame waits for pages not decoded yet (as the desktop waits for
// its pictures): one longer frame while the transition covers it, not a stall.
constexpr std::chrono::milliseconds kScreenWait{250};

// The latest render's counts, for the page's checks (romp_atlas_stats).
AtlasRenderer::Stats g_last;
char g_lastText[96];

}  // namespace

AtlasRenderer::AtlasRenderer(SDL_Renderer* renderer, std::shared_ptr<AtlasPages> pages)
    : renderer_(renderer), pages_(std::move(pages)), tex_(pages_->pages().size()) {
    // A page past the renderer's largest texture cannot be drawn: said once, its pictures left out.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0)
        for (const AtlasPages::Page& p : pages_->pages())
            if (p.w > info.max_texture_width || p.h > info.max_texture_height)
                std::fprintf(stderr, "romp: atlas page %s (%d x %d) is larger than the renderer's textures (%d x %d)\n",
                             p.file.c_str(), p.w, p.h, info.max_texture_width, info.max_texture_height);
    // Started in the body, once all members are built, since the loop uses the mutex, the lists
    // and pages_ straight away.
    worker_ = std::thread([this] { workerLoop(); });
}

// Has to run while the SDL renderer still exists, because destroying a renderer frees its textures
// too. Jobs not begun are thrown away, but a decode under way is finished before the join returns.
AtlasRenderer::~AtlasRenderer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
    dropLoose();
    for (PageTex& p : tex_) {
        if (p.tex) SDL_DestroyTexture(p.tex);
        if (p.white) SDL_DestroyTexture(p.white);
    }
}

// Decodes one page at a time and hands over the result even when it is null, so that takeDone can
// mark the page failed. The lock is released for the decode itself, which lets the frame thread
// queue and collect meanwhile.
void AtlasRenderer::workerLoop() {
    // Below the frame thread: the frames drawn meanwhile go first.
    plat::lowerThreadPriority(10);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = jobs_.front();
        jobs_.pop_front();
        std::vector<const PictureAsset*> own;
        // Copied under the lock, because keepScreensOf may replace the lists during the decode.
        // The size is checked as the lists may not be filled yet.
        if (!job.white && job.page < int(ownByPage_.size())) own = ownByPage_[job.page];
        lock.unlock();
        std::shared_ptr<const AtlasPages::Pixels> px = pages_->pixels(job.page);
        if (px && job.white) {
            auto w = std::make_shared<AtlasPages::Pixels>(*px);
            // Keeps the alpha and makes the colour white: 0x80102030 becomes 0x80FFFFFF.
            // Multiplied by a vertex colour, it then gives that colour in the picture's shape.
            for (uint32_t& v : w->rgba) v = (v & 0xFF000000u) | 0x00FFFFFFu;
            px = std::move(w);
        } else if (px) {
            // The hit masks of the page's pictures, cut from the pixels while they are here.
            pages_->hold(job.page, px);
            for (const PictureAsset* a : own) a->opaqueAt(0, 0);
            pages_->release(job.page);
        }
        lock.lock();
        finished_.push_back({job, std::move(px)});
        done_.notify_all();
    }
}

// Queues a page or its white copy once: any state but None means it is queued, decoded, ready or
// failed already. A failed page is therefore not tried again until drop resets it.
void AtlasRenderer::request(int page, bool white) {
    PageTex& p = tex_[page];
    State& s = white ? p.whiteState : p.state;
    if (s != State::None) return;
    s = State::Queued;
    std::lock_guard lock(mutex_);
    jobs_.push_back({page, white});
    wake_.notify_one();
}

void AtlasRenderer::takeDone() {
    std::vector<std::pair<Job, std::shared_ptr<const AtlasPages::Pixels>>> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(finished_);
    }
    for (auto& [job, px] : done) {
        PageTex& p = tex_[job.page];
        // A page dropped and requested again during its decode gets two results: the first finds
        // it Queued and is taken, the second finds it further on and is ignored.
        State& s = job.white ? p.whiteState : p.state;
        // Dropped meanwhile, or made on this thread already: not wanted.
        if (s != State::Queued) continue;
        if (!px) {
            s = State::Failed;
            continue;
        }
        s = State::Decoded;
        (job.white ? p.decodedWhite : p.decoded) = std::move(px);
    }
}

// Does nothing unless the pixels are decoded, so callers may try it on pages still on their way.
// This reference to the pixels is given up whether or not the texture could be made.
void AtlasRenderer::upload(int page, PageTex& p, bool white) {
    State& s = white ? p.whiteState : p.state;
    std::shared_ptr<const AtlasPages::Pixels>& px = white ? p.decodedWhite : p.decoded;
    SDL_Texture*& t = white ? p.white : p.tex;
    if (s != State::Decoded || !px) return;
    t = plat::makeTexture(renderer_, px->w, px->h, px->rgba.data());
    s = t ? State::Ready : State::Failed;
    px.reset();
    (void)page;
}

// Back to None for the page and its white copy, with their waiting jobs removed. A decode already
// running cannot be recalled; takeDone discards its result unless the page has been requested
// again.
void AtlasRenderer::drop(int page) {
    PageTex& p = tex_[page];
    if (p.tex) SDL_DestroyTexture(p.tex);
    if (p.white) SDL_DestroyTexture(p.white);
    p = PageTex{};
    std::lock_guard lock(mutex_);
    jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.page == page; }), jobs_.end());
}

// Looks a picture up once and remembers the answer by its address, a picture without a place
// included. The reference returned must not be kept across want, which clears the slots.
const AtlasRenderer::Slot& AtlasRenderer::slotFor(const PictureAsset& a) {
    auto [it, fresh] = slots_.try_emplace(&a);
    Slot& s = it->second;
    if (!fresh) return s;
    s.place = pages_->find(a);
    if (s.place && s.place->page >= 0 && s.place->fullW > 0 && s.place->fullH > 0) {
        const auto& pl = *s.place;
        s.whole = pl.x0 == 0 && pl.y0 == 0 && pl.w == pl.fullW && pl.h == pl.fullH;
        double sx = a.width / pl.fullW, sy = a.height / pl.fullH;
        // From page pixels to the picture's own units, relative to its origin. A picture 200 wide
        // with fullW 400 has sx 0.5; with x0 40, w 100 and originX 100, its box starts at -80 and
        // is 50 wide.
        s.box = s.whole ? a.localRect() : Rect{pl.x0 * sx - a.originX, pl.y0 * sy - a.originY, pl.w * sx, pl.h * sy};
    }
    return s;
}

void AtlasRenderer::keepScreensOf(std::shared_ptr<const plat::Library> lib) {
    screensLib_ = std::move(lib);
    screens_ = screensLib_ ? std::make_unique<plat::ScreenPictures>(*screensLib_) : nullptr;
    std::vector<std::vector<const PictureAsset*>> own(tex_.size());
    if (screensLib_)
        for (auto& [id, a] : screensLib_->pictures())
            if (const AtlasPages::Place* pl = pages_->find(*a); pl && pl->page >= 0) own[pl->page].push_back(a.get());
    {
        std::lock_guard lock(mutex_);
        ownByPage_ = std::move(own);
    }
    follower_.reset();
    wanted_.clear();
}

// Makes the wanted pages the only ones held. With pages 1 and 2 loaded and pictures wanted on 1
// and 3, page 1 stays, 2 is dropped and 3 is queued.
void AtlasRenderer::want(const std::vector<const PictureAsset*>& pictures) {
    std::vector<bool> keep(tex_.size(), false);
    for (const PictureAsset* a : pictures)
        if (const Slot& s = slotFor(*a); s.place && s.place->page >= 0) keep[s.place->page] = true;
    for (size_t i = 0; i < tex_.size(); ++i) {
        // Checking the main state is enough: draw asks for a white copy only when the page itself
        // is Ready, so None means there is no white copy either.
        if (!keep[i] && tex_[i].state != State::None) drop(int(i));
        if (keep[i]) request(int(i), false);
    }
    wanted_ = std::move(keep);
    // Pictures of libraries that are gone may have left their slots: they are looked up again.
    slots_.clear();
    dropLoose();
}

SDL_Texture* AtlasRenderer::looseTexture(const PictureAsset& a, Rect& box) {
    // The picture's raster as it is (a fetched picture has one size): a picture freed and
    // another made at its address has another raster, so a stale texture is never drawn.
    std::shared_ptr<const PictureAsset::Raster> r = a.rasterIfMade(1);
    if (!r) r = a.raster(1);
    Loose& l = loose_[&a];
    // The entry keeps its raster alive, so a new raster cannot have the same address and pass for
    // the old one. A texture that could not be made is not retried until the raster changes.
    if (l.raster != r) {
        if (l.tex) SDL_DestroyTexture(l.tex);
        l.tex = nullptr;
        l.raster = r;
        // A large picture may have been cut into pieces: its box is put back together here.
        std::vector<uint32_t> joined;
        const std::vector<uint32_t>* px = r ? &r->rgba : nullptr;
        if (r && !r->pieces.empty()) px = &(joined = plat::joinPieces(*r));
        if (r && r->ok() && px->size() >= size_t(r->w) * size_t(r->h)) l.tex = plat::makeTexture(renderer_, r->w, r->h, px->data());
    }
    if (l.tex) box = r->localBox(a);
    return l.tex;
}

void AtlasRenderer::dropLoose() {
    for (auto& [a, l] : loose_)
        if (l.tex) SDL_DestroyTexture(l.tex);
    loose_.clear();
}

// Without screens_ nothing is loaded ahead or dropped here; draw then requests pages as it meets
// them.
void AtlasRenderer::announce(int rootFrame) {
    if (!screens_) return;
    if (std::vector<int> frames = follower_.announce(rootFrame); !frames.empty()) want(screens_->at(frames));
}

bool AtlasRenderer::followRoot(const plat::Stage& stage) {
    if (!screens_) return false;
    std::vector<int> frames = follower_.follow(stage);
    if (frames.empty()) return false;
    want(screens_->at(frames));
    return true;
}

// Decodes and uploads on the calling thread, so it returns only when each shown page is ready or
// has failed. If the worker was also given such a page, its later result is ignored by takeDone.
void AtlasRenderer::prepareShown(const plat::Stage& stage) {
    items_.clear();
    plat::collectDrawItems(stage, items_);
    for (const DrawItem& d : items_) {
        if (!d.asset) continue;
        const Slot& s = slotFor(*d.asset);
        if (!s.place || s.place->page < 0) continue;
        int page = s.place->page;
        PageTex& p = tex_[page];
        if (p.state == State::Ready || p.state == State::Failed) continue;
        p.decoded = pages_->pixels(page);
        if (p.decoded) {
            std::vector<const PictureAsset*> own;
            {
                std::lock_guard lock(mutex_);
                if (page < int(ownByPage_.size())) own = ownByPage_[page];
            }
            pages_->hold(page, p.decoded);
            for (const PictureAsset* a : own) a->opaqueAt(0, 0);
            pages_->release(page);
        }
        p.state = p.decoded ? State::Decoded : State::Failed;
        upload(page, p, false);
    }
}

// Reads items_, so the frame's items must be collected first. Failed pages are not waited for, and
// at the limit draw simply leaves out what is still missing. White copies are not waited for
// either.
void AtlasRenderer::awaitShown(std::chrono::milliseconds limit) {
    std::vector<int> missing;
    for (const DrawItem& d : items_) {
        if (!d.asset) continue;
        const Slot& s = slotFor(*d.asset);
        if (!s.place || s.place->page < 0) continue;
        State st = tex_[s.place->page].state;
        if (st == State::Ready || st == State::Failed) continue;
        if (std::find(missing.begin(), missing.end(), s.place->page) == missing.end()) missing.push_back(s.place->page);
    }
    if (missing.empty()) return;
    for (int page : missing) request(page, false);
    {
        // The shown pages first.
        std::lock_guard lock(mutex_);
        // A queue of pages 4, 7, 2 with 2 missing becomes 2, 4, 7. The job the worker has already
        // taken is not interrupted.
        std::stable_partition(jobs_.begin(), jobs_.end(), [&](const Job& j) {
            return !j.white && std::find(missing.begin(), missing.end(), j.page) != missing.end();
        });
    }
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        takeDone();
        bool all = true;
        for (int page : missing) {
            PageTex& p = tex_[page];
            upload(page, p, false);
            all = all && (p.state == State::Ready || p.state == State::Failed);
        }
        if (all) return;
        std::unique_lock lock(mutex_);
        // The condition is tested before sleeping, so a page finished between takeDone and this
        // wait is not missed.
        if (!done_.wait_until(lock, until, [&] { return !finished_.empty(); })) return;
    }
}

void AtlasRenderer::idle(std::chrono::steady_clock::time_point until) {
    takeDone();
    bool one = false;
    for (size_t i = 0; i < tex_.size(); ++i) {
        PageTex& p = tex_[i];
        for (bool white : {false, true}) {
            if ((white ? p.whiteState : p.state) != State::Decoded) continue;
            // At least one upload per frame, so that a slow machine still gets its pages.
            if (one && std::chrono::steady_clock::now() >= until) return;
            upload(int(i), p, white);
            one = true;
        }
    }
}

// The blend mode is set for each batch because a white copy is drawn both blended and added.
// Vertices and indices are cleared together, as the indices count from the first vertex.
void AtlasRenderer::flush() {
    if (!indices_.empty() && batchTex_) {
        SDL_SetTextureBlendMode(batchTex_, batchBlend_);
        SDL_RenderGeometry(renderer_, batchTex_, vertices_.data(), int(vertices_.size()), indices_.data(),
                           int(indices_.size()));
        ++stats_.drawCalls;
    }
    vertices_.clear();
    indices_.clear();
}

// Neighbouring items with the same texture and blend mode share one draw call. Items are never
// reordered to gain more, since later ones must cover earlier ones.
void AtlasRenderer::draw(const std::vector<DrawItem>& items) {
    auto addQuad = [&](SDL_Texture* tex, const AtlasPages::Page& page, SDL_BlendMode blend, const DrawItem& d,
                       const Slot& s, SDL_Color c) {
        if (tex != batchTex_ || blend != batchBlend_) {
            flush();
            batchTex_ = tex, batchBlend_ = blend;
        }
        const AtlasPages::Place& pl = *s.place;
        float u0 = float(pl.x) / float(page.w), v0 = float(pl.y) / float(page.h);
        float u1 = float(pl.x + pl.w) / float(page.w), v1 = float(pl.y + pl.h) / float(page.h);
        const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        int base = int(vertices_.size());
        if (!s.whole) {
            // The page holds only the drawn part of the picture: its corners, placed as the
            // whole picture's corners place them.
            Rect whole = d.asset->localRect();
            // The box's edges as fractions of the whole picture: with the whole from -100 and 200
            // wide, a box from -80 to -30 gives 0.1 and 0.35.
            double a0 = (s.box.x - whole.x) / whole.w, b0 = (s.box.y - whole.y) / whole.h;
            double a1 = (s.box.right() - whole.x) / whole.w, b1 = (s.box.bottom() - whole.y) / whole.h;
            const double at[4][2] = {{a0, b0}, {a1, b0}, {a1, b1}, {a0, b1}};
            for (int i = 0; i < 4; ++i) {
                Point p = view_.toOutput(along(d.corners, at[i][0], at[i][1]));
                vertices_.push_back({{float(p.x), float(p.y)}, c, {uv[i][0], uv[i][1]}});
            }
        } else {
            for (int i = 0; i < 4; ++i) {
                Point p = view_.toOutput(d.corners[i]);
                vertices_.push_back({{float(p.x), float(p.y)}, c, {uv[i][0], uv[i][1]}});
            }
        }
        // Two triangles over four corners; the second quad of a batch has base 4 and adds 4, 5, 6,
        // 4, 6, 7.
        for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
        ++stats_.quads;
    };

    for (const DrawItem& d : items) {
        if (!d.asset) continue;
        const plat::QuadColours qc = plat::quadColours(d.color);
        if (!qc.shown) continue;
        const Slot& s = slotFor(*d.asset);
        if (!s.place) {
            // Not in the atlases: drawn from a texture of its own, with its colour multipliers
            // (such pictures come from the network and are not tinted).
            Rect box;
            if (SDL_Texture* t = looseTexture(*d.asset, box)) {
                Slot own{&kWholeTexture, box, false};
                addQuad(t, kWholePage, SDL_BLENDMODE_BLEND, d, own, qc.mult);
            }
            continue;
        }
        if (s.place->page < 0) continue;  // nothing drawn
        int pageNo = s.place->page;
        PageTex& p = tex_[pageNo];
        // A page still on its way counts as skipped, a failed one does not, since waiting would
        // not bring it.
        if (p.state != State::Ready) {
            if (p.state != State::Failed) ++stats_.skipped;
            request(pageNo, false);
            continue;
        }
        const AtlasPages::Page& page = pages_->pages()[pageNo];
        SDL_Texture* white = nullptr;
        // Until the white copy is ready, a tint-only item is left out and counted, while an item
        // with added colour is drawn without that addition.
        if (qc.tintOnly || qc.addWhite) {
            if (p.whiteState == State::Ready) white = p.white;
            else request(pageNo, true);
        }
        if (qc.tintOnly) {
            // A tint: the white picture in the tint colour, transparency kept.
            if (white) addQuad(white, page, SDL_BLENDMODE_BLEND, d, s, qc.off);
            else ++stats_.skipped;
            continue;
        }
        addQuad(p.tex, page, SDL_BLENDMODE_BLEND, d, s, qc.mult);
        // Added after the multiplied picture, which would otherwise cover it. An opaque texel of
        // 100 at half strength gives 50, and an offset of 40 at full alpha brings it to 90.
        if (white) addQuad(white, page, SDL_BLENDMODE_ADD, d, s, qc.off);
    }
    flush();
}

void AtlasRenderer::render(const plat::Stage& stage) {
    stats_ = {};
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) outW = stage.stageWidth(), outH = stage.stageHeight();
    view_ = plat::StageViewport::fit(outW, outH, stage.stageWidth(), stage.stageHeight());
    // Before drawing, as it may drop pages and clear the slots.
    bool newScreen = followRoot(stage);
    bool bars = plat::clearForStage(renderer_, view_, stage);
    items_.clear();
    plat::collectDrawItems(stage, items_);
    if (newScreen) awaitShown(kScreenWait);
    // Last frame's texture may have been destroyed since, so the first quad must start a new
    // batch.
    batchTex_ = nullptr;
    draw(items_);
    if (bars) SDL_RenderSetClipRect(renderer_, nullptr);
    for (size_t i = 0; i < tex_.size(); ++i) {
        const int held = (tex_[i].tex != nullptr) + (tex_[i].white != nullptr);
        const AtlasPages::Page& page = pages_->pages()[i];
        stats_.pages += held;
        // A 2048 by 1024 page held with its white copy counts 2 x 2048 x 1024 x 4 = 16,777,216
        // bytes.
        stats_.textureBytes += size_t(held) * size_t(page.w) * size_t(page.h) * 4;
    }
    for (auto& [a, l] : loose_)
        if (l.tex) stats_.textureBytes += size_t(l.raster->w) * size_t(l.raster->h) * 4;
    g_last = stats_;
}

}  // namespace romp::web

extern "C" {
// The latest atlas render's counts: "quads draw-calls skipped page-textures texture-bytes".
EMSCRIPTEN_KEEPALIVE const char* romp_atlas_stats() {
    // The text stays valid until the next call overwrites it. Four ints of up to 11 characters,
    // four spaces, 20 digits and the end mark take 69 of the 96 bytes.
    const auto& s = romp::web::g_last;
    std::snprintf(romp::web::g_lastText, sizeof romp::web::g_lastText, "%d %d %d %d %zu", s.quads, s.drawCalls,
                  s.skipped, s.pages, s.textureBytes);
    return romp::web::g_lastText;
}
}
