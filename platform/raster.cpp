// Pictures are SVG (or PNG) files rasterised with librsvg and cairo, on demand and
// thread-safely, so that start-up can rasterise all of them on worker threads. In the browser,
// where librsvg cannot run, the build rasterises them to PNG beforehand and SDL_image reads those.
#ifdef __EMSCRIPTEN__
#include <SDL_image.h>
#else
#include <cairo.h>
#include <librsvg/rsvg.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <set>

#include "dynlib.h"
#include "files.h"
#include "jobs.h"
#include "library.h"
#include "pixels.h"
#include "png_header.h"
#include "svg_limits.h"
#include "raster_bands.h"
#include "raster_tiles.h"

namespace plat {

namespace {

// A raster past these sizes is a mistake, not a picture: it stays empty. So does a PNG whose
// header announces more pixels than that, before it is decoded.
constexpr double kMaxSide = 16384, kMaxPixels = 32.0 * 1024 * 1024;

bool withinRasterLimits(double w, double h) { return w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels; }

bool pngWithinRasterLimits(const std::string& file) {
    int w = 0, h = 0;
    return pngFileSize(file, w, h) && withinRasterLimits(w, h);
}

// The drawn pixels' box keeps this margin of transparent ones, into which the renderer bleeds
// the edge colours for linear filtering.
constexpr int kCropMargin = 2;

// Finds the box of a whole raster's drawn pixels (alpha in the top byte of each 32-bit pixel),
// with a margin for the linear filter: sets the box, or empties the raster when nothing is
// drawn. `row(y)` gives the whole raster's row y.
template <class Row>
bool drawnBox(PictureAsset::Raster& r, Row row) {
    int left = r.fullW, right = -1, top = r.fullH, bottom = -1;
    for (int y = 0; y < r.fullH; ++y) {
        const uint32_t* p = row(y);
        int x = 0;
        while (x < r.fullW && !(p[x] >> 24)) ++x;
        if (x == r.fullW) continue;
        int last = r.fullW - 1;
        while (!(p[last] >> 24)) --last;
        left = std::min(left, x), right = std::max(right, last);
        top = std::min(top, y), bottom = y;
    }
    if (right < 0) {
        r.w = r.h = 0;  // nothing drawn: nothing to keep
        return false;
    }
    r.x0 = std::max(0, left - kCropMargin);
    r.y0 = std::max(0, top - kCropMargin);
    r.w = std::min(r.fullW, right + 1 + kCropMargin) - r.x0;
    r.h = std::min(r.fullH, bottom + 1 + kCropMargin) - r.y0;
    return true;
}

// The same, sizing `rgba` for the box (for pixels made elsewhere: a PNG, a fetched picture).
template <class Row>
bool keepDrawnBox(PictureAsset::Raster& r, Row row) {
    if (!drawnBox(r, row)) return false;
    r.rgba.resize(size_t(r.w) * size_t(r.h));
    return true;
}

#ifndef __EMSCRIPTEN__
// librsvg (with cairo and GLib, its dependencies) is loaded by the first picture, not linked:
// linked, its fifty libraries would be loaded before main, and every library loaded later
// (the GL driver, while the window opens) would search their symbols too.
#define ROMP_RASTER_FUNCTIONS(X)                                                              \
    X(cairo_image_surface_create_for_data) X(cairo_image_surface_create_from_png)             \
    X(cairo_image_surface_get_width) X(cairo_image_surface_get_height) X(cairo_surface_flush) \
    X(cairo_surface_status) X(cairo_surface_destroy) X(cairo_create) X(cairo_destroy)         \
    X(cairo_scale) X(cairo_set_source_surface) X(cairo_paint) X(rsvg_handle_new_from_file)    \
    X(rsvg_handle_render_document) X(g_object_unref) X(g_error_free)

struct RasterApi {
#define ROMP_POINTER(name) decltype(&::name) name = nullptr;
    ROMP_RASTER_FUNCTIONS(ROMP_POINTER)
#undef ROMP_POINTER
    bool ok = false;
};

// Loaded once by whichever thread asks first; without the library every picture stays empty.
const RasterApi& api() {
    static const RasterApi loaded = [] {
        RasterApi a;
        const RuntimeLibrary lib("librsvg-2.so.2");
        a.ok = lib.loaded();
#define ROMP_LOOKUP(name) a.ok = lib.bind(a.name, #name) && a.ok;
        ROMP_RASTER_FUNCTIONS(ROMP_LOOKUP)
#undef ROMP_LOOKUP
        return a;
    }();
    return loaded;
}

// Cairo gives premultiplied native-endian ARGB; pictures keep straight RGBA bytes. Converted in
// place, rows [top, bottom) of a whole raster.
void unpremultiplyRows(PictureAsset::Raster& r, int top, int bottom) {
    uint32_t* p = r.rgba.data() + size_t(top) * size_t(r.fullW);
    uint32_t* const end = r.rgba.data() + size_t(bottom) * size_t(r.fullW);
    for (; p != end; ++p) {
        uint32_t a = *p >> 24, cr = (*p >> 16) & 0xFF, cg = (*p >> 8) & 0xFF, cb = *p & 0xFF;
        if (a && a != 255) {
            cr = std::min(255u, (cr * 255 + a / 2) / a);
            cg = std::min(255u, (cg * 255 + a / 2) / a);
            cb = std::min(255u, (cb * 255 + a / 2) / a);
        }
        *p = cr | cg << 8 | cb << 16 | a << 24;  // bytes R, G, B, A in memory
    }
}

#endif

// Keeps the box of a whole raster's drawn pixels, moved to the front where they lie: a large
// picture is never held twice while it is made.
void cropToDrawnBox(PictureAsset::Raster& r) {
    uint32_t* px = r.rgba.data();
    auto row = [&](int y) { return px + size_t(y) * size_t(r.fullW); };
    if (!drawnBox(r, row) || (r.x0 == 0 && r.y0 == 0 && r.w == r.fullW)) return;
    // A kept row never lies after its source: each is read before anything is written over it.
    for (int y = 0; y < r.h; ++y) std::memmove(px + size_t(y) * size_t(r.w), row(r.y0 + y) + r.x0, size_t(r.w) * 4);
}

// Linear filtering mixes the colour of fully transparent pixels into the edges; cairo leaves
// them black, which would draw a dark fringe round every picture. Give each transparent pixel
// next to drawn ones the average colour of those (two rings, enough for a 2x raster at 1x).
// Done here, on the rasterising thread, so that the texture is made from the raster as it is.
void bleedEdges(std::vector<uint32_t>& px, int w, int h) {
    const size_t n = size_t(w) * size_t(h);
    const int bands = rasterBands(w, h);
    auto rowsOf = [&](int band, int& top, int& bottom) {
        top = bandStart(h, band, bands), bottom = bandStart(h, band + 1, bands);
    };
    // An opaque raster (a background) has nothing to bleed into.
    if (std::all_of(px.begin(), px.end(), [](uint32_t p) { return p >> 24; })) return;
    // 0: transparent and uncoloured, 1: has a colour (drawn, or filled by an earlier ring).
    std::vector<uint8_t> coloured(n);
    inBands(bands, [&](int band) {
        int top, bottom;
        rowsOf(band, top, bottom);
        for (size_t i = size_t(top) * size_t(w); i < size_t(bottom) * size_t(w); ++i) coloured[i] = (px[i] >> 24) != 0;
    });
    // A band reads the coloured pixels round its own rows and writes only uncoloured ones of
    // its own: bands never write what another reads within a ring.
    std::vector<std::vector<size_t>> rings(static_cast<size_t>(bands));
    for (int pass = 0; pass < 2; ++pass) {
        inBands(bands, [&](int band) {
            int top, bottom;
            rowsOf(band, top, bottom);
            std::vector<size_t>& ring = rings[size_t(band)];
            ring.clear();
            for (int y = top; y < bottom; ++y) {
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
        });
        bool filled = false;
        // Filled pixels feed the next ring only.
        for (const std::vector<size_t>& ring : rings) {
            for (size_t i : ring) coloured[i] = 1;
            filled |= !ring.empty();
        }
        if (!filled) break;
    }
}

#ifdef __EMSCRIPTEN__
// The picture made at build time: the SVG's name with ".png". Its own size is the raster's whole
// size, whatever scale was asked for (geometry goes through fullW and fullH).
void rasterise(const PictureAsset& a, PictureAsset::Raster& r) {
    r.w = r.h = r.fullW = r.fullH = 0;
    std::string file = a.file;
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".svg") == 0) file.replace(file.size() - 4, 4, ".png");
    if (!isDataFile(file, kPictureFileLimit) || !pngWithinRasterLimits(file)) return;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) return;
    r.fullW = s->w, r.fullH = s->h;
    auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch)); };
    if (keepDrawnBox(r, row)) {
        for (int y = 0; y < r.h; ++y) {
            const uint32_t* in = row(r.y0 + y) + r.x0;
            for (int x = 0; x < r.w; ++x) r.rgba[size_t(y) * size_t(r.w) + size_t(x)] = (in[x] >> 24) ? in[x] : 0;
        }
    }
    SDL_FreeSurface(s);
    if (r.ok()) bleedEdges(r.rgba, r.w, r.h);
}
#else
// Whether the SVG file is within the limits the rasteriser is safe with; the first time a
// picture is not, one line says which limit it is over.
bool svgWithinLimits(const std::string& file, std::string& text) {
    std::string problem;
    if (!readDataFile(file, kPictureFileLimit, text)) return false;
    problem = svgOverLimits(text);
    if (problem.empty()) return true;
    // Never destroyed: a rasteriser may still be busy while the process ends.
    static std::mutex m;
    static auto* told = new std::set<std::string>;
    std::lock_guard lock(m);
    if (told->insert(file).second) std::fprintf(stderr, "romp: picture %s is not drawn: %s\n", file.c_str(), problem.c_str());
    return false;
}

// Renders the SVG file over the whole raster's cleared pixels and makes them straight RGBA, in
// bands of rows, each with a handle of its own (a handle is not shared between threads) drawing
// into its rows only. A filter's effect reaches across a band's edge: a picture with one is
// drawn whole.
bool renderSvg(const RasterApi& f, const std::string& file, const std::string& svg, PictureAsset::Raster& r) {
    const int bands = svg.find("<filter") != std::string::npos ? 1 : rasterBands(r.fullW, r.fullH);
    std::atomic<bool> ok{true};
    inBands(bands, [&](int i) {
        const int top = bandStart(r.fullH, i, bands), bottom = bandStart(r.fullH, i + 1, bands);
        auto* rows = reinterpret_cast<unsigned char*>(r.rgba.data() + size_t(top) * size_t(r.fullW));
        cairo_surface_t* surf = f.cairo_image_surface_create_for_data(rows, CAIRO_FORMAT_ARGB32, r.fullW,
                                                                      bottom - top, r.fullW * 4);
        cairo_t* cr = f.cairo_create(surf);
        GError* err = nullptr;
        bool drawn = false;
        if (RsvgHandle* h = f.rsvg_handle_new_from_file(file.c_str(), &err)) {
            RsvgRectangle vp{0, -double(top), double(r.fullW), double(r.fullH)};
            drawn = f.rsvg_handle_render_document(h, cr, &vp, &err);
            f.g_object_unref(h);
        }
        if (err) f.g_error_free(err);
        f.cairo_destroy(cr);
        f.cairo_surface_flush(surf);
        f.cairo_surface_destroy(surf);
        if (drawn)
            unpremultiplyRows(r, top, bottom);
        else
            ok = false;
    });
    return ok;
}

bool endsWith(const std::string& s, const char* suf) {
    size_t n = std::char_traits<char>::length(suf);
    return s.size() >= n && s.compare(s.size() - n, n, suf) == 0;
}

void rasterise(const PictureAsset& a, PictureAsset::Raster& r) {
    const RasterApi& f = api();
    r.w = r.h = 0;
    if (!f.ok) return;
    // A FIFO or a device in place of the file would block the rasteriser: only regular files
    // are read.
    double w = std::ceil(a.width * r.scale), h = std::ceil(a.height * r.scale);
    if (!withinRasterLimits(w, h) || !isDataFile(a.file, kPictureFileLimit)) return;
    r.fullW = std::max(1, int(w));
    r.fullH = std::max(1, int(h));
    // Cleared, as cairo expects of a surface it is given (an ARGB32 row is 4 bytes a pixel).
    assignCleared(r.rgba, size_t(r.fullW) * size_t(r.fullH));
    bool ok = false;
    if (endsWith(a.file, ".png")) {
        cairo_surface_t* png =
            pngWithinRasterLimits(a.file) ? f.cairo_image_surface_create_from_png(a.file.c_str()) : nullptr;
        if (png && f.cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_t* surf = f.cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(r.rgba.data()), CAIRO_FORMAT_ARGB32, r.fullW, r.fullH, r.fullW * 4);
            cairo_t* cr = f.cairo_create(surf);
            double iw = f.cairo_image_surface_get_width(png), ih = f.cairo_image_surface_get_height(png);
            f.cairo_scale(cr, r.fullW / iw, r.fullH / ih);
            f.cairo_set_source_surface(cr, png, 0, 0);
            f.cairo_paint(cr);
            f.cairo_destroy(cr);
            f.cairo_surface_flush(surf);
            f.cairo_surface_destroy(surf);
            unpremultiplyRows(r, 0, r.fullH);
            ok = true;
        }
        if (png) f.cairo_surface_destroy(png);
    } else if (std::string text; svgWithinLimits(a.file, text)) {
        ok = renderSvg(f, a.file, text, r);
    }
    // A missing or unreadable picture stays empty.
    if (ok) cropToDrawnBox(r);
    if (!ok) r.w = r.h = 0;
    // The whole raster's pixels shrink to the kept box's; a mostly empty picture gives back the rest.
    r.rgba.resize(r.ok() ? size_t(r.w) * size_t(r.h) : 0);
    if (r.rgba.capacity() > 2 * r.rgba.size()) r.rgba.shrink_to_fit();
    if (r.ok()) bleedEdges(r.rgba, r.w, r.h);
}
#endif
// A picture held as pixels: scaled to the raster's size, on whichever thread makes the raster.
void rasteriseMemory(const PictureAsset& a, PictureAsset::Raster& r) {
    r.w = r.h = r.fullW = r.fullH = 0;
    constexpr double kMaxSide = 16384;
    double w = std::ceil(a.width * r.scale), h = std::ceil(a.height * r.scale);
    if (!(w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide)) return;
    if (a.pixelsW <= 0 || a.pixelsH <= 0 || a.pixels->size() != size_t(a.pixelsW) * size_t(a.pixelsH)) return;
    r.fullW = int(w), r.fullH = int(h);
    std::vector<uint32_t> whole = resamplePixels(a.pixels->data(), a.pixelsW, a.pixelsH, r.fullW, r.fullH);
    auto row = [&](int y) { return whole.data() + size_t(y) * size_t(r.fullW); };
    if (keepDrawnBox(r, row))
        for (int y = 0; y < r.h; ++y) std::copy_n(row(r.y0 + y) + r.x0, r.w, r.rgba.begin() + std::ptrdiff_t(y) * r.w);
    if (r.ok()) bleedEdges(r.rgba, r.w, r.h);
}

// Never destroyed: a rasteriser may still be busy while the process ends.
PictureAsset::Source& source() {
    static auto* s = new PictureAsset::Source;
    return *s;
}

std::atomic<int> g_beingMade{0};

// Counts a raster being made while it lives.
struct Making {
    Making() { ++g_beingMade; }
    ~Making() { --g_beingMade; }
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;
};

// Whether the raster came from the source (whose own renderer draws from its pages).
bool rasteriseFrom(const PictureAsset& a, PictureAsset::Raster& r) {
    Making making;
    if (source() && source()(a, r)) return true;
    if (a.pixels)
        rasteriseMemory(a, r);
    else
        rasterise(a, r);
    return false;
}
}  // namespace

void PictureAsset::setSource(Source s) { source() = std::move(s); }

int PictureAsset::rastersBeingMade() { return g_beingMade.load(); }

void PictureAsset::loadRasteriser() {
#ifndef __EMSCRIPTEN__
    api();
#endif
}

Rect PictureAsset::Raster::localBox(const PictureAsset& a) const {
    if (!fullW || !fullH) return a.localRect();
    double sx = a.width / fullW, sy = a.height / fullH;
    return {x0 * sx - a.originX, y0 * sy - a.originY, w * sx, h * sy};
}

std::shared_ptr<PictureAsset::Raster> PictureAsset::make(double scale) const {
    auto r = std::make_shared<Raster>();
    r->scale = scale;
    // Rasters are made on worker threads, which nothing may leave: a picture there is no
    // memory for stays empty.
    bool sourced = false, notYet = false;
    try {
        sourced = rasteriseFrom(*this, *r);
    } catch (const std::bad_alloc&) {
        r->w = r->h = r->fullW = r->fullH = 0;
        r->rgba = {};
    } catch (const NotYet&) {
        r->w = r->h = r->fullW = r->fullH = 0;
        r->rgba = {};
        sourced = notYet = true;
    }
    // The hit mask comes from the first raster made, whatever its scale, from its pixels as
    // they are before any cutting.
    if (!notYet) std::call_once(maskOnce_, [&] { buildMask(*r); });
    r->texW = r->w, r->texH = r->h;
    // A source's pictures are drawn from its own pages: their pixels only serve hit tests.
    if (sourced) return r;
    try {
        // Tiles cover as much of the stage below 2x as at 2x: the smaller pictures lose as
        // much of their empty and flat parts.
        const int side = tileSide > 0 ? std::max(tileSide / 2, int(tileSide * std::min(1.0, scale / 2))) : 0;
        cutIntoPieces(*r, side);
    } catch (const std::bad_alloc&) {
        // No memory for the packed copy: the raster stays whole.
    }
    return r;
}

std::shared_ptr<const PictureAsset::Raster> PictureAsset::raster(double scale) const {
    std::unique_lock lock(mutex_);
    auto [slot, fresh] = rasters_.try_emplace(scale);
    if (slot->second) return slot->second;
    unsigned forgets = forgets_;
    lock.unlock();
    std::shared_ptr<const Raster> r = make(scale);
    lock.lock();
    if (forgets != forgets_) return r;  // forgotten meanwhile: the caller's copy only
    auto& again = rasters_[scale];
    if (!again) again = r;
    return again;
}

std::shared_ptr<const PictureAsset::Raster> PictureAsset::rasterIfMade(double scale, bool* started) const {
    std::lock_guard lock(mutex_);
    auto it = rasters_.find(scale);
    if (started) *started = it != rasters_.end();
    return it == rasters_.end() ? nullptr : it->second;
}

std::shared_ptr<const PictureAsset::Raster> PictureAsset::finestBelow(double scale) const {
    std::lock_guard lock(mutex_);
    std::shared_ptr<const Raster> best;
    for (auto& [s, r] : rasters_)
        if (s < scale && r && r->ok()) best = r;  // the map is ordered: the finest wins
    return best;
}

void PictureAsset::forget(double scale) const {
    std::lock_guard lock(mutex_);
    rasters_.erase(scale);
    ++forgets_;
}

void PictureAsset::forgetAll() const {
    std::lock_guard lock(mutex_);
    rasters_.clear();
    ++forgets_;
}

void PictureAsset::buildMask(const Raster& r) const {
    maskW_ = maskH_ = 0;
    mask_.clear();
    // A picture made without a size has no mask (nothing to divide by).
    if (!r.ok() || !(width > 0 && height > 0)) return;
    // The 1x pixels whose centres fall inside the kept box.
    double sx = r.fullW / width, sy = r.fullH / height;
    maskX_ = std::max(0, int(std::floor(r.x0 / sx)));
    maskY_ = std::max(0, int(std::floor(r.y0 / sy)));
    maskW_ = std::min(int(std::ceil(width)), int(std::ceil((r.x0 + r.w) / sx))) - maskX_;
    maskH_ = std::min(int(std::ceil(height)), int(std::ceil((r.y0 + r.h) / sy))) - maskY_;
    if (maskW_ <= 0 || maskH_ <= 0) {
        maskW_ = maskH_ = 0;
        return;
    }
    const size_t bits = size_t(maskW_) * size_t(maskH_);
    mask_.assign((bits + 7) / 8, 0);
    // The raster's column and row read for each mask column and row (-1: outside the box).
    auto sample = [](int i, int origin, double scale, int full, int start, int kept) {
        int p = std::min(full - 1, int((origin + i + 0.5) * scale)) - start;
        return p >= 0 && p < kept ? p : -1;
    };
    std::vector<int> columns(static_cast<size_t>(maskW_)), rows(static_cast<size_t>(maskH_));
    for (int x = 0; x < maskW_; ++x) columns[size_t(x)] = sample(x, maskX_, sx, r.fullW, r.x0, r.w);
    for (int y = 0; y < maskH_; ++y) rows[size_t(y)] = sample(y, maskY_, sy, r.fullH, r.y0, r.h);
    // Bands of whole bytes of the mask, so that no two write the same byte.
    const size_t bytes = mask_.size();
    const int bands = int(std::min<size_t>(bytes, size_t(rasterBands(maskW_, maskH_))));
    inBands(bands, [&](int band) {
        const size_t end = std::min(bits, bytes * size_t(band + 1) / size_t(bands) * 8);
        size_t bit = bytes * size_t(band) / size_t(bands) * 8;
        int x = int(bit % size_t(maskW_)), y = int(bit / size_t(maskW_));
        for (; bit < end; ++bit) {
            const int px = columns[size_t(x)], py = rows[size_t(y)];
            if (px >= 0 && py >= 0 && (r.rgba[size_t(py) * size_t(r.w) + size_t(px)] >> 24) >= 16)
                mask_[bit / 8] |= uint8_t(1u << (bit % 8));
            if (++x == maskW_) x = 0, ++y;
        }
    });
}

bool PictureAsset::opaqueAt(double lx, double ly) const {
    // Touched before any raster was made: a 1x one, for the mask only.
    try {
        std::call_once(maskOnce_, [this] {
            Raster r;
            r.scale = 1;
            rasteriseFrom(*this, r);
            buildMask(r);
        });
    } catch (const NotYet&) {
        return false;  // the once is not spent: a later touch makes the mask
    }
    double fx = std::floor(lx + originX) - maskX_, fy = std::floor(ly + originY) - maskY_;
    // Compared as doubles first: far-off or undefined points never reach the int conversion.
    if (!(fx >= 0 && fy >= 0 && fx < maskW_ && fy < maskH_)) return false;
    size_t bit = size_t(fy) * size_t(maskW_) + size_t(fx);
    return (mask_[bit / 8] >> (bit % 8)) & 1;
}

}  // namespace plat
