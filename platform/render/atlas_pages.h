// The pictures packed at build time into a few atlas pages per scale: where each picture lies on
// which page, and the pages' pixels, decoded from their PNGs on demand.
// Also the pictures' rasters cut out of the pages, for hit masks and for a renderer that wants
// one texture per picture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/library.h"

namespace plat {

// The scales pages are made at, and their folders under an atlas root ("1x", "1.5x", ...).
inline constexpr double kAtlasScales[] = {1, 1.5, 2, 3};
// The index of the pages under `root` (ending in '/') at the scale nearest at or above
// `scale` (the largest there when none is above), or "" when `root` holds none.
std::string atlasIndexFor(const std::string& root, double scale);

class AtlasPages {
public:
    struct Page {
        std::string file;  // absolute
        int w = 0, h = 0;
        std::string group;
        bool later = false;  // its pictures are shown only after their screen came in
    };
    // A picture on its page: its kept pixels at x, y (w x h; page -1 when nothing of it is
    // drawn), which lie at x0, y0 in the picture's whole raster of fullW x fullH pixels.
    struct Place {
        int page = -1;
        int x = 0, y = 0, w = 0, h = 0;
        int x0 = 0, y0 = 0, fullW = 0, fullH = 0;
        // A picture cut into pieces: its packed pixels (texW x texH at x, y) and the pieces;
        // none: the kept pixels as they are (texW x texH is w x h).
        int texW = 0, texH = 0;
        std::vector<PictureAsset::Raster::Piece> pieces;
    };
    // Decoded pixels of a page: 0xAABBGGRR in memory order R,G,B,A, row after row.
    struct Pixels {
        int w = 0, h = 0;
        std::vector<uint32_t> rgba;
    };

    // Reads the index file `index` (the pages at one scale, for the libraries of `dir`): its
    // pictures are named relative to `dir`, its pages relative to the index's own folder. An
    // unreadable index leaves no pages (every picture falls back to its own file).
    AtlasPages(std::string dir, const std::string& index);

    bool loaded() const { return !pages_.empty(); }
    // The scale the pages were made at: the index's, else its folder's name ("2x").
    double scale() const { return scale_; }
    const std::vector<Page>& pages() const { return pages_; }
    // Whether the pages hold every picture of `lib` that is drawn from a file: then nothing of
    // it needs rasterising at run time.
    bool holds(const Library& lib) const;
    // Where the picture lies, or null when the atlases do not hold it.
    const Place* find(const PictureAsset& a) const;
    // The bytes a page's decoded pixels hold.
    std::size_t pixelBytes(int page) const { return std::size_t(pages_[size_t(page)].w) * std::size_t(pages_[size_t(page)].h) * 4; }
    // The pages holding any of `pictures`, each once, in the pictures' order.
    std::vector<int> pagesOf(const std::vector<const PictureAsset*>& pictures) const;
    // Whether the page's file is there (the page fetches most of them after the start).
    bool present(int page) const;
    // Decodes a page (any thread; null when it cannot be read), or gives the copy kept. With
    // `hold`, the pixels are held (as hold does) before another thread can look for them.
    std::shared_ptr<const Pixels> pixels(int page, bool hold = false);
    // The two halves of a decode, for a thread that may not read files (the page's workers
    // wait for its main thread to read them): the page's file, then its pixels from those bytes.
    bool read(int page, std::string& png) const;
    std::shared_ptr<const Pixels> decode(int page, const std::string& png) const;
    // How many decoded pages are kept for the next cut (the most recently used); 0 keeps none
    // but those held.
    void setKeep(size_t pages);
    // Keeps the page's pixels for cuts until release (while its pictures' masks are made).
    void hold(int page, std::shared_ptr<const Pixels> px);
    void release(int page);

    // The picture's raster cut out of its page, as PictureAsset's source: false when the
    // atlases do not hold it or its page cannot be read.
    bool cut(const PictureAsset& a, PictureAsset::Raster& r);

private:
    std::string dir_;
    double scale_ = 1;
    std::vector<Page> pages_;
    std::unordered_map<std::string, Place> places_;  // by absolute file
    std::mutex mutex_;
    // One decode of a page at a time: threads cutting pictures of the same page wait for it.
    std::unique_ptr<std::mutex[]> decoding_;
    std::unordered_map<int, std::shared_ptr<const Pixels>> held_;
    std::list<std::pair<int, std::shared_ptr<const Pixels>>> recent_;  // most recent first
    size_t keep_ = 0;
};

}  // namespace plat
