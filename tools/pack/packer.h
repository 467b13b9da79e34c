// Packs every library's pictures at the top of an assets folder into atlas pages, per scale:
// OUT/<S>x/index.json and its PNG pages. Each picture is rasterised by the toy's own rasteriser
// (cropped to its drawn pixels with their margin, edges bled), placed with a 1-pixel gutter that
// repeats its edge pixels, on the pages of the screens that show it (a picture too large for a
// page with its gutter on a page of its own size, without one).
//
// index.json: {"format": "romp-atlas/1", "source": (a hash of what it was made from),
//   "scale": S, "pages": [{"file": "ACT1-0.png", "w": W, "h": H, "group": "ACT1"}],
//   "pictures": {"pictures/x.svg": [page, x, y, w, h, x0, y0, fullW, fullH]}}
// A page's file is relative to the index's folder; a picture's key is its file as its library
// names it. x, y, w, h: its kept pixels on the page (page -1 and no pixels when nothing of it is
// drawn); x0, y0: where they lie in the whole raster of fullW x fullH pixels. A large picture
// cut into pieces as the toy's rasteriser cuts it (empty tiles left out, flat rows one column)
// has a tenth element, [texW, texH, then x, y, w, h, tx, ty, column for each piece]: its packed
// pixels, texW x texH at x, y on the page, and where each piece lies in them and in the kept box.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace romp::pack {

struct PackOptions {
    std::string assets;  // the folder whose top-level libraries are packed
    std::string out;     // gets one folder per scale
    std::vector<double> scales;
    int page = 2048;   // a page's largest side, pixels (a larger picture gets a page of its own size)
    int threads = 0;   // 0: as many as the processors this process may run on
    int level = 6;     // PNG deflate level, 1..12: 6 packs in about half the time of 9, 2 % larger
    // Mixed into each index's source: the packer that made it (a different one packs again).
    std::string toolIdentity;
};

struct ScaleReport {
    double scale = 1;
    std::string folder;  // OUT/<S>x
    bool upToDate = false;  // made from the same sources before: left as it was
    int pictures = 0, undrawn = 0, pages = 0, groups = 0;
    double megapixels = 0;
    std::uintmax_t bytes = 0;
    double seconds = 0;
};

// Bad input: one line saying which file and what is wrong with it.
class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder name of a scale: "1x", "1.5x", "2x".
std::string scaleFolder(double scale);

// Packs each scale in turn; throws PackError.
std::vector<ScaleReport> packAssets(const PackOptions& options);

}  // namespace romp::pack
