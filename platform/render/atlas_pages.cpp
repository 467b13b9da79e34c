/*
 * Turns an atlas index into tables of pages and places, decodes page PNGs on demand and copies
 * single pictures' rasters out of them. The constructor fills the tables and no method changes
 * them later, so find, read and decode use them without a lock. The decoded pages in held_ and
 * recent_, and the count keep_, are guarded by mutex_. A cut looks up its place, gets the page
 * through pixels, which reads and decodes it unless a copy is kept, then copies rows. Where both
 * locks are needed, the page's decoding_ lock is taken before mutex_.
 */
#include "platform/render/atlas_pages.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/raster_bands.h"
#include "platform/raster_tiles.h"
#include "platform/sdl/sdl_libs.h"

namespace plat {

namespace {
// 4 MiB, used both when looking for an index and when reading it, so the two agree on what is too
// large.
constexpr std::size_t kIndexLimit = std::size_t{4} << 20;
constexpr std::size_t kPageFileLimit = std::size_t{32} << 20;
// A page past this side is a mistake, not a page: it is not decoded.
constexpr int kMaxSide = 8192;

// A picture's pieces ([texW, texH, then x, y, w, h, tx, ty, column each]): false when one lies
// outside the kept box or the packed pixels.
bool readPieces(const nlohmann::json& v, AtlasPages::Place& pl) {
    // Two numbers for the packed size, then seven per piece: 16 values are two pieces. An empty
    // piece list (2 values) is refused.
    if (!v.is_array() || v.size() < 9 || (v.size() - 2) % 7 != 0) return false;
    for (const auto& n : v)
        if (!n.is_number_integer()) return false;
    pl.texW = v[0].get<int>(), pl.texH = v[1].get<int>();
    if (pl.texW <= 0 || pl.texH <= 0 || pl.texW > kMaxSide || pl.texH > kMaxSide) return false;
    for (size_t i = 2; i < v.size(); i += 7) {
        PictureAsset::Raster::Piece p;
        p.x = v[i].get<int>(), p.y = v[i + 1].get<int>(), p.w = v[i + 2].get<int>(), p.h = v[i + 3].get<int>();
        p.tx = v[i + 4].get<int>(), p.ty = v[i + 5].get<int>(), p.column = v[i + 6].get<int>() != 0;
        // A column is packed one pixel wide whatever width it covers: a 64 pixel wide column at tx
        // 10 fits a texW of 11.
        const int packedW = p.column ? 1 : p.w;
        if (p.w <= 0 || p.h <= 0 || p.x < 0 || p.y < 0 || p.x + p.w > pl.w || p.y + p.h > pl.h || p.tx < 0 || p.ty < 0 ||
            p.tx + packedW > pl.texW || p.ty + p.h > pl.texH)
            return false;
        // Pieces are added as they pass, so a false return can leave some behind; the caller then
        // discards the whole place.
        pl.pieces.push_back(p);
    }
    return true;
}

#ifndef __EMSCRIPTEN__
// libpng's own reader (loaded with SDL_image, which decodes through it) writes a page straight
// into its pixels: SDL_image's surface, converted and then copied, held a page twice at once.
struct PngApi {
    decltype(&::png_image_begin_read_from_memory) begin = nullptr;
    decltype(&::png_image_finish_read) finish = nullptr;
    decltype(&::png_image_free) free = nullptr;
    bool ok = false;
};

const PngApi& pngApi() {
    static const PngApi loaded = [] {
        PngApi a;
        const RuntimeLibrary lib("libpng16.so.16");
        // All three must be found: decodeInPlace tests ok alone before it calls through the
        // pointers.
        a.ok = lib.bind(a.begin, "png_image_begin_read_from_memory") && lib.bind(a.finish, "png_image_finish_read") &&
               lib.bind(a.free, "png_image_free");
        return a;
    }();
    return loaded;
}

// The page's pixels decoded in place, or null (then SDL_image tries).
std::shared_ptr<AtlasPages::Pixels> decodeInPlace(const std::string& png, int w, int h) {
    const PngApi& api = pngApi();
    if (!api.ok) return nullptr;
    png_image image{};
    // libpng checks the version, and wants the rest of the struct zeroed, before it begins.
    image.version = PNG_IMAGE_VERSION;
    if (!api.begin(&image, png.data(), png.size())) return nullptr;
    std::shared_ptr<AtlasPages::Pixels> px;
    // Places were checked against the index's page size, so pixels of another size could make a
    // cut read outside them.
    if (int(image.width) == w && int(image.height) == h) {
        // 8-bit R, G, B, A in memory, alpha straight: the pages' own layout.
        image.format = PNG_FORMAT_RGBA;
        try {
            px = std::make_shared<AtlasPages::Pixels>();
            px->w = w, px->h = h;
            px->rgba.resize(size_t(w) * size_t(h));
            // The row stride of 0 means rows packed without padding, which is how cut addresses
            // them.
            if (!api.finish(&image, nullptr, px->rgba.data(), 0, nullptr)) px = nullptr;
        } catch (const std::bad_alloc&) {
            // Caught here so that the free below still runs; the caller then tries SDL_image.
            px = nullptr;
        }
    }
    // After a finished read this does nothing; it matters when the size differed or the allocation
    // failed.
    api.free(&image);
    return px;
}
#endif

}  // namespace

// Each early return comes before places_ and pages_ are filled, so a refused index leaves loaded()
// false.
AtlasPages::AtlasPages(std::string dir, const std::string& index) : dir_(std::move(dir)) {
    std::string text;
    if (!readDataFile(index, kIndexLimit, text)) return;
    // Without a slash, npos + 1 wraps to 0 and the folder is the empty string.
    const std::string pagesDir = index.substr(0, index.find_last_of('/') + 1);
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    // A parse error gives a discarded value, which is no object. A missing key becomes null here,
    // which is neither array nor object.
    if (!j.is_object() || j.value("format", "") != "romp-atlas/1" || !j["pages"].is_array() || !j["pictures"].is_object())
        return;
    double scale = j.contains("scale") && j["scale"].is_number() ? j["scale"].get<double>() : 0.0;
    // Written this way round, the test also catches NaN. From "atlas/1.5x/" the last folder is
    // "1.5x", where strtod stops at the x and gives 1.5; a name without a number gives 0, which
    // becomes 1 below.
    if (!(scale > 0)) {
        const std::string folder = pagesDir.substr(0, pagesDir.size() - (pagesDir.empty() ? 0 : 1));
        scale = std::strtod(folder.c_str() + folder.find_last_of('/') + 1, nullptr);
    }
    std::vector<Page> pages;
    for (const auto& p : j["pages"]) {
        if (!p.is_object() || !p["file"].is_string() || !p["w"].is_number_integer() || !p["h"].is_number_integer()) return;
        auto file = insideFolder(pagesDir, p["file"].get<std::string>());
        int w = p["w"].get<int>(), h = p["h"].get<int>();
        // One refused page gives up the whole index: pictures name pages by position, so leaving
        // one out would shift those after it.
        if (!file || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return;
        pages.push_back({*file, w, h, p.value("group", ""), p.value("later", false)});
    }
    for (const auto& [key, v] : j["pictures"].items()) {
        if (!v.is_array() || (v.size() != 9 && v.size() != 10)) continue;
        int n[9];
        bool ok = true;
        // The comma expression stores the number and yields true. After the first non-integer
        // nothing more is stored, so n may be read only when ok holds.
        for (int i = 0; i < 9; ++i) ok = ok && v[i].is_number_integer() && (n[i] = v[i].get<int>(), true);
        auto file = insideFolder(dir_, key);
        if (!ok || !file) continue;
        Place pl;
        pl.page = n[0], pl.x = n[1], pl.y = n[2], pl.w = n[3], pl.h = n[4], pl.x0 = n[5], pl.y0 = n[6], pl.fullW = n[7], pl.fullH = n[8];
        pl.texW = pl.w, pl.texH = pl.h;
        if (v.size() == 10 && !(ok = readPieces(v[9], pl))) continue;
        // A place off its page, or a cut outside the whole raster, is dropped: its picture
        // falls back to its file.
        bool drawn = pl.page >= 0;
        // The packed size must fit the page and the kept size the whole raster. On a page 1024
        // wide, x 1000 with texW 32 ends at 1032 and is dropped. The row copies in cut rely on
        // these bounds and do not check again.
        if (drawn && (pl.page >= int(pages.size()) || pl.w <= 0 || pl.h <= 0 || pl.x < 0 || pl.y < 0 ||
                      pl.x + pl.texW > pages[pl.page].w || pl.y + pl.texH > pages[pl.page].h || pl.x0 < 0 ||
                      pl.y0 < 0 || pl.x0 + pl.w > pl.fullW || pl.y0 + pl.h > pl.fullH))
            continue;
        // The whole raster's size is left in place, since cut reports it even for an empty
        // picture.
        if (!drawn) pl.page = -1, pl.w = pl.h = pl.texW = pl.texH = 0, pl.pieces.clear();
        places_[*file] = pl;
    }
    pages_ = std::move(pages);
    scale_ = scale > 0 ? scale : 1;
    // One mutex per page, sized once; pages_ must keep its length from here on.
    decoding_ = std::make_unique<std::mutex[]>(pages_.size());
}

// Relies on kAtlasScales rising. Asked for 1.7 with all four folders there, best goes from 1x to
// 1.5x to 2x and the loop stops; with only 1x and 1.5x it ends at 1.5x.
std::string atlasIndexFor(const std::string& root, double scale) {
    std::string best;
    for (double s : kAtlasScales) {
        char name[32];
        std::snprintf(name, sizeof name, "%gx/index.json", s);
        const std::string index = root + name;
        if (!isDataFile(index, kIndexLimit)) continue;
        best = index;
        // Never magnified: the first scale at or above the one asked for.
        if (s >= scale - 1e-9) break;
    }
    return best;
}

// Pictures with pixels of their own need no place. One with nothing drawn counts as held, and page
// files are not looked for.
bool AtlasPages::holds(const Library& lib) const {
    if (!loaded()) return false;
    for (const auto& [id, a] : lib.pictures())
        if (!a->pixels && !find(*a)) return false;
    return true;
}

// The pointer stays good as long as this object, because places_ does not change after
// construction.
const AtlasPages::Place* AtlasPages::find(const PictureAsset& a) const {
    // The page's pictures are PNGs made from the SVGs: the index names them by the SVG.
    auto it = places_.find(a.file);
    return it == places_.end() ? nullptr : &it->second;
}

std::vector<int> AtlasPages::pagesOf(const std::vector<const PictureAsset*>& pictures) const {
    std::vector<int> out;
    for (const PictureAsset* a : pictures)
        if (const Place* pl = find(*a); pl && pl->page >= 0 && std::find(out.begin(), out.end(), pl->page) == out.end())
            out.push_back(pl->page);
    return out;
}

bool AtlasPages::present(int page) const {
    return page >= 0 && page < int(pages_.size()) && isDataFile(pages_[page].file, kPageFileLimit);
}

bool AtlasPages::read(int page, std::string& png) const {
    return page >= 0 && page < int(pages_.size()) && readDataFile(pages_[page].file, kPageFileLimit, png);
}

// Keeps nothing and takes no lock, so threads may decode at once; storing the result is left to
// the caller.
std::shared_ptr<const AtlasPages::Pixels> AtlasPages::decode(int page, const std::string& png) const {
    if (page < 0 || page >= int(pages_.size())) return nullptr;
    const Page& p = pages_[page];
#ifndef __EMSCRIPTEN__
    if (auto px = decodeInPlace(png, p.w, p.h)) return px;
#endif
    const ImageApi& img = imageApi();
    // The stream reads png's bytes where they are, so png must outlive it.
    SDL_RWops* rw = img.ok ? SDL_RWFromConstMem(png.data(), int(png.size())) : nullptr;
    // SDL_image's loader by format, which the desktop loads at run time.
    SDL_Surface* loaded = rw ? img.IMG_LoadPNG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!loaded) return nullptr;
    // A page with alpha comes as RGBA bytes already: it is copied once, not converted first.
    SDL_Surface* s = loaded->format->format == SDL_PIXELFORMAT_ABGR8888 ? loaded
                                                                        : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    // Without a conversion both names are the same surface, which must be freed just once.
    if (s != loaded) SDL_FreeSurface(loaded);
    if (!s) return nullptr;
    std::shared_ptr<Pixels> px;
    if (s->w == p.w && s->h == p.h) {
        try {
            px = std::make_shared<Pixels>();
            px->w = s->w, px->h = s->h;
            assignCleared(px->rgba, size_t(s->w) * size_t(s->h));
            // Row by row, because a surface's pitch may be wider than its pixels.
            for (int y = 0; y < s->h; ++y)
                std::memcpy(&px->rgba[size_t(y) * size_t(s->w)], static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch),
                            size_t(s->w) * 4);
        } catch (const std::bad_alloc&) {
            px = nullptr;
        }
    }
    SDL_FreeSurface(s);
    return px;
}

// Looks for a kept copy, waits for the page's own lock, looks again, and only then decodes. A
// failure is not remembered, so the next call tries again.
std::shared_ptr<const AtlasPages::Pixels> AtlasPages::pixels(int page, bool hold) {
    if (page < 0 || page >= int(pages_.size())) return nullptr;
    auto kept = [&]() -> std::shared_ptr<const Pixels> {
        std::lock_guard lock(mutex_);
        if (auto it = held_.find(page); it != held_.end()) return it->second;
        for (auto it = recent_.begin(); it != recent_.end(); ++it)
            if (it->first == page) {
                // Splicing moves the node without copying, so the iterator stays valid for the
                // lines below.
                recent_.splice(recent_.begin(), recent_, it);
                if (hold) held_[page] = it->second;
                return it->second;
            }
        return nullptr;
    };
    if (auto px = kept()) return px;
    std::lock_guard one(decoding_[page]);
    // Another thread may have decoded it meanwhile.
    if (auto px = kept()) return px;
    std::string png;
    // Runs without mutex_, so other threads can still fetch kept pages meanwhile.
    std::shared_ptr<const Pixels> px = read(page, png) ? decode(page, png) : nullptr;
    std::lock_guard lock(mutex_);
    if (px && hold) held_[page] = px;
    if (px && keep_ > 0) {
        recent_.emplace_front(page, px);
        while (recent_.size() > keep_) recent_.pop_back();
    }
    return px;
}

// Trimming drops only the list's reference: pixels that are held or still in use elsewhere live
// on.
void AtlasPages::setKeep(size_t pages) {
    std::lock_guard lock(mutex_);
    keep_ = pages;
    while (recent_.size() > keep_) recent_.pop_back();
}

// Holds are not counted: a second one replaces the first, and a single release ends both.
void AtlasPages::hold(int page, std::shared_ptr<const Pixels> px) {
    std::lock_guard lock(mutex_);
    held_[page] = std::move(px);
}

void AtlasPages::release(int page) {
    std::lock_guard lock(mutex_);
    held_.erase(page);
}

bool AtlasPages::cut(const PictureAsset& a, PictureAsset::Raster& r) {
    const Place* pl = find(a);
    if (!pl) return false;
    r.fullW = pl->fullW, r.fullH = pl->fullH;
    r.x0 = pl->x0, r.y0 = pl->y0;
    r.w = r.h = 0;
    r.rgba.clear();
    if (pl->page < 0) return true;  // nothing drawn: an empty raster
    std::shared_ptr<const Pixels> px = pixels(pl->page);
    // Asked only after pixels failed, so a held page can be cut without its file. A missing file
    // throws NotYet; one that is there but will not decode gives false.
    if (!px && !present(pl->page)) throw PictureAsset::NotYet{};
    if (!px) return false;
    r.rgba.resize(size_t(pl->texW) * size_t(pl->texH));
    // Copies the packed block: with x 10 and y 5 on a page 1024 wide, the first row starts at
    // pixel 5 * 1024 + 10 = 5130.
    for (int y = 0; y < pl->texH; ++y)
        std::memcpy(&r.rgba[size_t(y) * size_t(pl->texW)], &px->rgba[size_t(pl->y + y) * size_t(px->w) + size_t(pl->x)],
                    size_t(pl->texW) * 4);
    r.w = pl->w, r.h = pl->h;
    r.texW = pl->texW, r.texH = pl->texH;
    if (!pl->pieces.empty()) {
        // Put back together: what is cut from a page serves hit masks and whole textures.
        r.pieces = pl->pieces;
        // joinPieces works from r itself, so its sizes, packed pixels and pieces must be set
        // before, and the pieces cleared only after.
        r.rgba = joinPieces(r);
        r.pieces.clear();
        r.texW = r.w, r.texH = r.h;
    }
    return true;
}

}  // namespace plat
