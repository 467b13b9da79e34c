#include "platform/render/atlas_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/jobs.h"
#include "platform/library.h"
#include "platform/picture_loader.h"
#include "platform/raster_tiles.h"
#include "platform/stage.h"

namespace plat {

namespace {

// How long a screen's first frame waits for pages not decoded yet (as the desktop waits for
// its pictures): one longer frame while the transition covers it, not a stall.
constexpr std::chrono::milliseconds kScreenWait{250};

}  // namespace

AtlasRenderer::AtlasRenderer(SDL_Renderer* renderer, std::shared_ptr<AtlasPages> pages)
    : StageRenderer(renderer), pages_(std::move(pages)), tex_(pages_->pages().size()) {
    setScreenWait(kScreenWait);
    // A page past the renderer's largest texture cannot be drawn: said once, its pictures left out.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0)
        for (const AtlasPages::Page& p : pages_->pages())
            if (p.w > info.max_texture_width || p.h > info.max_texture_height)
                std::fprintf(stderr, "romp: atlas page %s (%d x %d) is larger than the renderer's textures (%d x %d)\n",
                             p.file.c_str(), p.w, p.h, info.max_texture_width, info.max_texture_height);
}

AtlasRenderer::~AtlasRenderer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        pending_.clear();
    }
    // The queued decodes go unrun; a running one ends before the pages it reads go.
    Jobs::shared().cancel(this, true);
    dropLoose();
    for (PageTex& p : tex_) {
        if (p.tex) SDL_DestroyTexture(p.tex);
        if (p.white) SDL_DestroyTexture(p.white);
    }
}

void AtlasRenderer::decode(Decode job) {
    std::vector<const PictureAsset*> own;
    {
        std::lock_guard lock(mutex_);
        // Done by an earlier copy of this job (posted again at a higher priority), or dropped.
        if (stopping_ || !pending_.erase(key(job))) return;
        if (!job.white && job.page < int(ownByPage_.size())) own = ownByPage_[job.page];
    }
    std::shared_ptr<const AtlasPages::Pixels> px = pages_->pixels(job.page);
    if (px && job.white) {
        auto w = std::make_shared<AtlasPages::Pixels>(*px);
        for (uint32_t& v : w->rgba) v = (v & 0xFF000000u) | 0x00FFFFFFu;
        px = std::move(w);
    } else if (px) {
        // The hit masks of the page's pictures, cut from the pixels while they are here.
        pages_->hold(job.page, px);
        for (const PictureAsset* a : own) a->opaqueAt(0, 0);
        pages_->release(job.page);
    }
    std::lock_guard lock(mutex_);
    finished_.push_back({job, std::move(px)});
    done_.notify_all();
}

void AtlasRenderer::request(int page, bool white, plat::Job::Priority priority) {
    PageTex& p = tex_[page];
    State& s = white ? p.whiteState : p.state;
    if (s == State::Queued && priority == plat::Job::Priority::Shown) {
        // Wanted sooner than asked for: a copy at the higher priority, the first to run decodes.
        post({page, white}, priority);
        return;
    }
    if (s != State::None) return;
    s = State::Queued;
    {
        std::lock_guard lock(mutex_);
        pending_.insert(key({page, white}));
    }
    post({page, white}, priority);
}

void AtlasRenderer::post(Decode job, plat::Job::Priority priority) {
    // What a decode holds at its peak: the page's pixels, and their white copy for a tint.
    const size_t bytes = pages_->pixelBytes(job.page) * (job.white ? 2 : 1);
    Jobs::shared().post(this, priority, bytes, [this, job] { decode(job); });
}

void AtlasRenderer::takeDone() {
    std::vector<std::pair<Decode, std::shared_ptr<const AtlasPages::Pixels>>> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(finished_);
    }
    for (auto& [job, px] : done) {
        PageTex& p = tex_[job.page];
        State& s = job.white ? p.whiteState : p.state;
        // Dropped meanwhile, or made on this thread already: not wanted.
        if (s != State::Queued) continue;
        if (!px) {
            // A page the page has not fetched yet is asked for again once its file is there (it
            // may have come while it was being looked for): only a file that will not decode
            // fails.
            s = pages_->present(job.page) && ++p.misses >= 3 ? State::Failed : State::None;
            continue;
        }
        s = State::Decoded;
        (job.white ? p.decodedWhite : p.decoded) = std::move(px);
    }
}

void AtlasRenderer::upload(int page, PageTex& p, bool white) {
    State& s = white ? p.whiteState : p.state;
    std::shared_ptr<const AtlasPages::Pixels>& px = white ? p.decodedWhite : p.decoded;
    SDL_Texture*& t = white ? p.white : p.tex;
    if (s != State::Decoded || !px) return;
    t = makeTexture(renderer_, px->w, px->h, px->rgba.data());
    s = t ? State::Ready : State::Failed;
    if (!white) p.madeAt = p.drawnAt = std::chrono::steady_clock::now();
    px.reset();
    (void)page;
}

std::optional<std::chrono::steady_clock::time_point> AtlasRenderer::wantedReadyAt() const {
    std::chrono::steady_clock::time_point last{};
    for (size_t i = 0; i < wanted_.size() && i < tex_.size(); ++i) {
        // A page released as not drawn was made: it counts as done.
        if (!wanted_[i] || tex_[i].rested) continue;
        if (tex_[i].state != State::Ready && tex_[i].state != State::Failed) return std::nullopt;
        last = std::max(last, tex_[i].madeAt);
    }
    return last;
}

std::optional<std::chrono::steady_clock::time_point> AtlasRenderer::readyAt(const std::vector<const PictureAsset*>& pictures) {
    std::chrono::steady_clock::time_point last{};
    for (const PictureAsset* a : pictures) {
        const Slot& s = slotFor(*a);
        if (!s.place || s.place->page < 0) continue;
        const PageTex& p = tex_[s.place->page];
        if (p.rested) continue;
        if (p.state != State::Ready && p.state != State::Failed) return std::nullopt;
        last = std::max(last, p.madeAt);
    }
    return last;
}

void AtlasRenderer::drop(int page) {
    PageTex& p = tex_[page];
    if (p.tex) SDL_DestroyTexture(p.tex);
    if (p.white) SDL_DestroyTexture(p.white);
    p = PageTex{};
    // Its queued decodes find nothing to do.
    std::lock_guard lock(mutex_);
    pending_.erase(key({page, false}));
    pending_.erase(key({page, true}));
}

const AtlasRenderer::Slot& AtlasRenderer::slotFor(const PictureAsset& a) {
    auto [it, fresh] = slots_.try_emplace(&a);
    Slot& s = it->second;
    if (!fresh) return s;
    s.place = pages_->find(a);
    if (s.place && s.place->page >= 0 && s.place->fullW > 0 && s.place->fullH > 0) {
        const auto& pl = *s.place;
        s.whole = pl.x0 == 0 && pl.y0 == 0 && pl.w == pl.fullW && pl.h == pl.fullH;
        double sx = a.width / pl.fullW, sy = a.height / pl.fullH;
        s.box = s.whole ? a.localRect() : Rect{pl.x0 * sx - a.originX, pl.y0 * sy - a.originY, pl.w * sx, pl.h * sy};
        if (!pl.pieces.empty()) {
            PictureAsset::Raster r;
            r.w = pl.w, r.h = pl.h, r.x0 = pl.x0, r.y0 = pl.y0, r.fullW = pl.fullW, r.fullH = pl.fullH;
            r.texW = pl.texW, r.texH = pl.texH, r.pieces = pl.pieces;
            s.pieces = meshOf(r);
            // From the packed pixels' coordinates to the page's.
            const AtlasPages::Page& page = pages_->pages()[pl.page];
            for (PieceMesh::Vertex& v : s.pieces.vertices) {
                v.s = float((pl.x + double(v.s) * pl.texW) / page.w);
                v.t = float((pl.y + double(v.t) * pl.texH) / page.h);
            }
            s.pieceCount = int(pl.pieces.size());
        }
    }
    return s;
}

void AtlasRenderer::screensChanged() {
    std::vector<std::vector<const PictureAsset*>> own(tex_.size());
    if (screensLibrary())
        for (auto& [id, a] : screensLibrary()->pictures())
            if (const AtlasPages::Place* pl = pages_->find(*a); pl && pl->page >= 0) own[pl->page].push_back(a.get());
    {
        std::lock_guard lock(mutex_);
        ownByPage_ = std::move(own);
    }
    wanted_.clear();
    coming_.clear();
}

// A page is made with its screen when a picture shown as the screen comes in lies on it; a page
// of only later pictures or a dialog's (series, rare poses, the gate) when one is first drawn.
void AtlasRenderer::want(const std::vector<const PictureAsset*>& pictures, const std::vector<const PictureAsset*>& later,
                         const std::vector<const PictureAsset*>& dialogs) {
    std::vector<bool> kept(tex_.size(), false), now(tex_.size(), false), shown(tex_.size(), false);
    std::unordered_set<const PictureAsset*> waits(later.begin(), later.end());
    waits.insert(dialogs.begin(), dialogs.end());
    for (const PictureAsset* a : pictures)
        if (const Slot& s = slotFor(*a); s.place && s.place->page >= 0) {
            kept[s.place->page] = true;
            if (!waits.count(a)) now[s.place->page] = true;
            if (!comingOnly(a)) shown[s.place->page] = true;
        }
    coming_.assign(tex_.size(), false);
    for (size_t i = 0; i < tex_.size(); ++i) coming_[i] = kept[i] && !shown[i];
    for (size_t i = 0; i < tex_.size(); ++i) {
        if (!kept[i] && tex_[i].state != State::None) drop(int(i));
        if (now[i]) tex_[i].rested = false, request(int(i), false);
    }
    wanted_ = std::move(now);
    // Pictures of libraries that are gone may have left their slots: they are looked up again.
    slots_.clear();
    dropLoose();
}

std::chrono::milliseconds AtlasRenderer::mustAwait() {
    // A page first needed now (a dialog opening, a later picture first drawn) is awaited as a
    // screen's are, once its file is there: one longer frame rather than a picture popping in.
    for (const DrawItem& d : items_) {
        if (!d.asset) continue;
        const Slot& s = slotFor(*d.asset);
        if (!s.place || s.place->page < 0) continue;
        const State st = tex_[s.place->page].state;
        if (st != State::Ready && st != State::Failed && pages_->present(s.place->page)) return screenWait();
    }
    return {};
}

SDL_Texture* AtlasRenderer::looseTexture(const PictureAsset& a, Rect& box) {
    // The picture's raster as it is (a fetched picture has one size): a picture freed and
    // another made at its address has another raster, so a stale texture is never drawn.
    std::shared_ptr<const PictureAsset::Raster> r = a.rasterIfMade(1);
    if (!r) r = a.raster(1);
    Loose& l = loose_[&a];
    if (l.raster != r) {
        if (l.tex) SDL_DestroyTexture(l.tex);
        l.tex = nullptr;
        l.raster = r;
        // A large picture may have been cut into pieces: its box is put back together here.
        std::vector<uint32_t> joined;
        const std::vector<uint32_t>* px = r ? &r->rgba : nullptr;
        if (r && !r->pieces.empty()) px = &(joined = joinPieces(*r));
        if (r && r->ok() && px->size() >= size_t(r->w) * size_t(r->h)) l.tex = makeTexture(renderer_, r->w, r->h, px->data());
    }
    if (l.tex) box = r->localBox(a);
    return l.tex;
}

void AtlasRenderer::dropLoose() {
    for (auto& [a, l] : loose_)
        if (l.tex) SDL_DestroyTexture(l.tex);
    loose_.clear();
}

void AtlasRenderer::prepareShown(const Stage& stage) {
    items_.clear();
    collectDrawItems(stage, items_);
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
        p.state = p.decoded ? State::Decoded : pages_->present(page) ? State::Failed : State::None;
        upload(page, p, false);
    }
}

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
    // The shown pages first.
    for (int page : missing) request(page, false, plat::Job::Priority::Shown);
    const auto start = std::chrono::steady_clock::now(), until = start + limit;
    // Covered (no wait), the pages decoded are uploaded for a few milliseconds, the rest between
    // the next frames: the screen that waited for them stays covered meanwhile.
    constexpr std::chrono::milliseconds kCoveredUploads{8};
    for (;;) {
        takeDone();
        bool all = true;
        for (int page : missing) {
            PageTex& p = tex_[page];
            if (limit.count() > 0 || std::chrono::steady_clock::now() - start < kCoveredUploads) upload(page, p, false);
            all = all && (p.state == State::Ready || p.state == State::Failed);
        }
        if (all) return;
        std::unique_lock lock(mutex_);
        if (!done_.wait_until(lock, until, [&] { return !finished_.empty(); })) return;
    }
}

void AtlasRenderer::beginFrame(const StageViewport&) { frameAt_ = std::chrono::steady_clock::now(); }

void AtlasRenderer::idle(std::chrono::steady_clock::time_point until) {
    takeDone();
    // A later page not drawn for a while (a series that has played, a pose struck) goes, and
    // is made again when next drawn; a screen's first pages stay while it shows.
    for (size_t i = 0; i < tex_.size(); ++i)
        if (tex_[i].tex && pages_->pages()[i].later && frameAt_ - tex_[i].drawnAt > restAfter_) {
            drop(int(i));
            tex_[i].rested = true;
        }
    for (size_t i = 0; i < wanted_.size() && i < tex_.size(); ++i)
        if (wanted_[i] && !tex_[i].rested && tex_[i].state == State::None && pages_->present(int(i))) request(int(i), false);
    bool one = false;
    for (size_t i = 0; i < tex_.size(); ++i) {
        PageTex& p = tex_[i];
        for (bool white : {false, true}) {
            if ((white ? p.whiteState : p.state) != State::Decoded) continue;
            if (!white && i < coming_.size() && coming_[i] && !p.tex && !comingFits(pageBytes(int(i)))) continue;
            // At least one upload per frame, so that a slow machine still gets its pages.
            if (one && std::chrono::steady_clock::now() >= until) return;
            upload(int(i), p, white);
            one = true;
        }
    }
}

StageRenderer::Look AtlasRenderer::partOf(const PictureAsset& a, TexturePart& part) {
    const Slot& s = slotFor(a);
    if (!s.place) {
        // Not in the atlases: drawn from a texture of its own (such pictures come from the
        // network and are not tinted).
        part.tex = looseTexture(a, part.box);
        part.whole = false;
        return part.tex ? Look::Ready : Look::Nothing;
    }
    if (s.place->page < 0) return Look::Nothing;  // nothing drawn
    int pageNo = s.place->page;
    PageTex& p = tex_[pageNo];
    if (p.state != State::Ready) {
        p.rested = false;
        request(pageNo, false, plat::Job::Priority::Shown);
        return p.state == State::Failed ? Look::Nothing : Look::Pending;
    }
    const AtlasPages::Page& page = pages_->pages()[pageNo];
    const AtlasPages::Place& pl = *s.place;
    p.drawnAt = frameAt_;
    part.tex = p.tex;
    part.uv[0] = float(pl.x) / float(page.w), part.uv[1] = float(pl.y) / float(page.h);
    part.uv[2] = float(pl.x + pl.w) / float(page.w), part.uv[3] = float(pl.y + pl.h) / float(page.h);
    part.box = s.box;
    part.whole = s.whole;
    if (s.pieceCount > 0) part.pieces = &s.pieces, part.pieceCount = s.pieceCount;
    return Look::Ready;
}

bool AtlasRenderer::residentNow(const PictureAsset& a) {
    const Slot& s = slotFor(a);
    if (!s.place || s.place->page < 0) return true;  // its own texture, made when drawn, or nothing to draw
    PageTex& p = tex_[s.place->page];
    if (p.state == State::Ready || p.state == State::Failed) return true;
    // Decoded pages are uploaded between frames (idle); a page not fetched yet is asked for there.
    if (p.state == State::None && pages_->present(s.place->page))
        request(s.place->page, false, plat::Job::Priority::Shown);
    return false;
}

SDL_Texture* AtlasRenderer::whiteOf(const PictureAsset& a, const TexturePart&, bool& pending) {
    pending = false;
    const Slot& s = slotFor(a);
    if (!s.place || s.place->page < 0) return nullptr;
    PageTex& p = tex_[s.place->page];
    if (p.whiteState == State::Ready) return p.white;
    // Decoded on the worker, drawn from a next frame.
    request(s.place->page, true, plat::Job::Priority::Shown);
    pending = p.whiteState != State::Failed;
    return nullptr;
}

size_t AtlasRenderer::pageBytes(int page) const {
    const AtlasPages::Page& p = pages_->pages()[size_t(page)];
    return size_t(p.w) * size_t(p.h) * 4;
}

void AtlasRenderer::countTextures(int& textures, size_t& bytes) const {
    textures = 0, bytes = 0;
    for (size_t i = 0; i < tex_.size(); ++i) {
        const int held = (tex_[i].tex != nullptr) + (tex_[i].white != nullptr);
        const AtlasPages::Page& page = pages_->pages()[i];
        textures += held;
        bytes += size_t(held) * size_t(page.w) * size_t(page.h) * 4;
    }
    for (auto& [a, l] : loose_)
        if (l.tex) ++textures, bytes += size_t(l.raster->w) * size_t(l.raster->h) * 4;
}

std::string AtlasRenderer::textureBreakdown() const {
    enum Kind { Own, Shared, Later, Any, White, LooseKind, Kinds };
    static const char* const names[Kinds] = {"own", "shared", "later", "any", "white", "loose"};
    double mb[Kinds] = {};
    int count[Kinds] = {};
    const bool each = std::getenv("ROMP_ATLAS_PAGES") != nullptr;
    std::string pages;
    auto add = [&](Kind k, size_t texels) { mb[k] += double(texels) * 4 / 1048576.0, ++count[k]; };
    for (size_t i = 0; i < tex_.size(); ++i) {
        const AtlasPages::Page& page = pages_->pages()[i];
        const size_t texels = size_t(page.w) * size_t(page.h);
        if (tex_[i].tex) {
            const bool any = page.group == "any" ||
                             (page.group.size() > 4 && page.group.compare(page.group.size() - 4, 4, "-any") == 0);
            add(any ? Any : page.later ? Later : page.group.find('+') != std::string::npos ? Shared : Own, texels);
        }
        if (tex_[i].white) add(White, texels);
        if (each && (tex_[i].tex || tex_[i].white)) {
            char line[160];
            std::snprintf(line, sizeof line, " %s %dx%d%s", page.file.substr(page.file.find_last_of('/') + 1).c_str(), page.w,
                          page.h, tex_[i].white ? (tex_[i].tex ? "+white" : "(white)") : "");
            pages += line;
        }
    }
    for (auto& [a, l] : loose_)
        if (l.tex) add(LooseKind, size_t(l.raster->w) * size_t(l.raster->h));
    std::string out;
    for (int k = 0; k < Kinds; ++k) {
        char part[64];
        std::snprintf(part, sizeof part, "%s%s %.1f MB (%d)", out.empty() ? "" : ", ", names[k], mb[k], count[k]);
        out += part;
    }
    return each ? out + ";" + pages : out;
}

}  // namespace plat
