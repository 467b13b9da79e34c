// Pictures are SVG (or PNG) files rasterised with librsvg and cairo, on demand and
// thread-safely, so that start-up can rasterise all of them on worker threads.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>

#include "dynlib.h"
#include "files.h"
#include "library.h"

namespace plat {

namespace {

// librsvg (with cairo and GLib, its dependencies) is loaded by the first picture, not linked:
// linked, its fifty libraries would be loaded before main, and every library loaded later
// (the GL driver, while the window opens) would search their symbols too.
#define ROMP_RASTER_FUNCTIONS(X)                                                              \
    X(cairo_image_surface_create) X(cairo_image_surface_create_from_png)                      \
    X(cairo_image_surface_get_data) X(cairo_image_surface_get_stride)                         \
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

// Cairo gives premultiplied native-endian ARGB; pictures keep straight RGBA bytes.
void unpremultiply(const RasterApi& f, cairo_surface_t* s, PictureAsset::Raster& r) {
    f.cairo_surface_flush(s);
    const unsigned char* data = f.cairo_image_surface_get_data(s);
    int stride = f.cairo_image_surface_get_stride(s);
    r.rgba.resize(size_t(r.w) * size_t(r.h));
    for (int y = 0; y < r.h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < r.w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24, cr = (p >> 16) & 0xFF, cg = (p >> 8) & 0xFF, cb = p & 0xFF;
            if (a && a != 255) {
                cr = std::min(255u, (cr * 255 + a / 2) / a);
                cg = std::min(255u, (cg * 255 + a / 2) / a);
                cb = std::min(255u, (cb * 255 + a / 2) / a);
            }
            uint8_t* out = reinterpret_cast<uint8_t*>(&r.rgba[size_t(y) * size_t(r.w) + size_t(x)]);
            out[0] = uint8_t(cr), out[1] = uint8_t(cg), out[2] = uint8_t(cb), out[3] = uint8_t(a);
        }
    }
}

bool endsWith(const std::string& s, const char* suf) {
    size_t n = std::char_traits<char>::length(suf);
    return s.size() >= n && s.compare(s.size() - n, n, suf) == 0;
}

void rasterise(const PictureAsset& a, PictureAsset::Raster& r) {
    const RasterApi& f = api();
    if (!f.ok) {
        r.w = r.h = 0;
        return;
    }
    // A raster past these sizes is a mistake, not a picture: it stays empty. A FIFO or a
    // device in place of the file would block the rasteriser: only regular files are read.
    constexpr double kMaxSide = 16384, kMaxPixels = 32.0 * 1024 * 1024;
    double w = std::ceil(a.width * r.scale), h = std::ceil(a.height * r.scale);
    if (!(w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels) || !isDataFile(a.file, kPictureFileLimit)) {
        r.w = r.h = 0;
        return;
    }
    r.w = std::max(1, int(std::ceil(a.width * r.scale)));
    r.h = std::max(1, int(std::ceil(a.height * r.scale)));
    cairo_surface_t* surf = f.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.w, r.h);
    cairo_t* cr = f.cairo_create(surf);
    bool ok = false;
    if (endsWith(a.file, ".png")) {
        cairo_surface_t* png = f.cairo_image_surface_create_from_png(a.file.c_str());
        if (f.cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
            double iw = f.cairo_image_surface_get_width(png), ih = f.cairo_image_surface_get_height(png);
            f.cairo_scale(cr, r.w / iw, r.h / ih);
            f.cairo_set_source_surface(cr, png, 0, 0);
            f.cairo_paint(cr);
            ok = true;
        }
        f.cairo_surface_destroy(png);
    } else {
        GError* err = nullptr;
        RsvgHandle* h = f.rsvg_handle_new_from_file(a.file.c_str(), &err);
        if (h) {
            RsvgRectangle vp{0, 0, double(r.w), double(r.h)};
            ok = f.rsvg_handle_render_document(h, cr, &vp, &err);
            f.g_object_unref(h);
        }
        if (err) f.g_error_free(err);
    }
    f.cairo_destroy(cr);
    if (ok) {
        unpremultiply(f, surf, r);
    } else {
        r.w = r.h = 0;  // a missing or unreadable picture stays empty
    }
    f.cairo_surface_destroy(surf);
}
}  // namespace

void PictureAsset::loadRasteriser() { api(); }

const PictureAsset::Raster& PictureAsset::raster(double scale) const {
    std::unique_lock lock(mutex_);
    auto& slot = rasters_[scale];
    if (slot) return *slot;
    lock.unlock();
    auto r = std::make_unique<Raster>();
    r->scale = scale;
    rasterise(*this, *r);
    lock.lock();
    auto& again = rasters_[scale];
    if (!again) again = std::move(r);
    return *again;
}

bool PictureAsset::opaqueAt(double lx, double ly) const {
    std::call_once(maskOnce_, [this] {
        // The mask comes from the finest raster already made, or a 1x one.
        const Raster* src = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (!rasters_.empty()) src = rasters_.rbegin()->second.get();
        }
        if (!src) src = &raster(1);
        // A picture made without a size has no mask (nothing to divide by).
        bool sized = src->ok() && width > 0 && height > 0;
        maskW_ = sized ? std::max(1, int(std::ceil(width))) : 0;
        maskH_ = sized ? std::max(1, int(std::ceil(height))) : 0;
        mask_.assign(size_t(maskW_) * size_t(maskH_), 0);
        for (int y = 0; y < maskH_; ++y)
            for (int x = 0; x < maskW_; ++x) {
                int sx = std::min(src->w - 1, int((x + 0.5) * src->w / width));
                int sy = std::min(src->h - 1, int((y + 0.5) * src->h / height));
                uint32_t p = src->rgba[size_t(sy) * size_t(src->w) + size_t(sx)];
                mask_[size_t(y) * size_t(maskW_) + size_t(x)] = (p >> 24) >= 16;
            }
    });
    double fx = std::floor(lx + originX), fy = std::floor(ly + originY);
    // Compared as doubles first: far-off or undefined points never reach the int conversion.
    if (!(fx >= 0 && fy >= 0 && fx < maskW_ && fy < maskH_)) return false;
    int x = int(fx), y = int(fy);
    return mask_[size_t(y) * size_t(maskW_) + size_t(x)] != 0;
}

}  // namespace plat
