// The artwork library: symbols (timelines with labels and placed children), pictures
// (SVG files rasterised on demand or ahead of time), motion paths. The registry that maps
// symbol names to C++ classes is in contract.h.
//
// File format (JSON), documented in assets/README.md:
// { "format": "romp-library/1",
//   "stage": {"width":1024, "height":768, "fps":30, "color":"#8FD3F4"},
//   "root": "SymbolName",
//   "pictures": {"id": {"file":"pictures/x.svg", "width":W, "height":H, "originX":0, "originY":0}},
//   "paths": {"id": {"points":[[x,y],...], "closed":false}},
//   "symbols": {"Name": {"frames":N, "labels":{"Label":frame}, "class":"RegisteredClass" (optional),
//       "layers":[ {"instance":"name", "symbol":"Other" | "picture":"id", "from":1, "to":N,
//                   "touchable":true, "keys":[{"frame":1, "x":0, "y":0, "rotation":0, "scaleX":1,
//                   "scaleY":1, "alpha":1, "visible":true, "z":0, "rotationX":0, "rotationY":0,
//                   "path":"id", "along":0.0, "orient":false, "tween":"linear"}] } ] } } }
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "contract.h"
#include "display.h"
#include "geom.h"

namespace plat {

// Tween from one key to the next: hold, linear, or eased.
enum class Tween : uint8_t { None, Linear, EaseIn, EaseOut, EaseInOut };

// The small members together: a library holds tens of thousands of keys.
struct Keyframe {
    int frame = 1;
    int path = -1;  // index into the library's paths, -1 for none
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, alpha = 1;
    double along = 0;
    std::optional<Placement3D> p3d;
    bool visible = true;
    bool orient = false;
    Tween tween = Tween::None;
};

struct MotionPath {
    std::vector<Point> points;
    bool closed = false;
    std::vector<double> cumulative;  // arc length at each point
    double length = 0;
    void measure();
    // Point and direction (degrees) at fraction t of the length.
    Point at(double t, double* angleDeg = nullptr) const;
};

struct PlacementDef {
    std::string instance;
    std::string symbol;   // a symbol placement ...
    std::string picture;  // ... or a picture placement
    int from = 1, to = 1;
    bool touchable = true;
    std::vector<Keyframe> keys;  // sorted by frame, at least one
    // Interpolated state at frame f (from <= f <= to).
    Keyframe stateAt(int f, const std::vector<MotionPath>& paths) const;
};

struct SymbolDef {
    std::string name;
    std::string className;  // the registered class it is made as (its own name unless "class" says otherwise)
    int frames = 1;
    std::map<std::string, int, std::less<>> labels;
    std::vector<std::pair<int, std::string>> labelsByFrame;  // sorted by frame
    std::vector<PlacementDef> layers;                        // bottom to top
    const Library* library = nullptr;
};

// A picture: its size and registration point at 1x, its SVG source, and rasters made on demand.
struct PictureAsset {
    // Loads the rasteriser's libraries now, on the calling thread, instead of with the first
    // raster; harmless to call again or from several threads.
    static void loadRasteriser();
    // How many rasters are being made now, on any thread: a process that ends need not wait
    // for them.
    static int rastersBeingMade();

    std::string id;
    std::string file;       // absolute path of the SVG (or PNG)
    // Decoded pixels held in memory instead of a file (a picture from the web): straight-alpha
    // RGBA, 0xAABBGGRR, pixelsW x pixelsH, scaled to each raster's size when it is made.
    std::shared_ptr<const std::vector<uint32_t>> pixels;
    int pixelsW = 0, pixelsH = 0;
    double width = 0, height = 0;
    double originX = 0, originY = 0;  // registration point inside the picture, 1x pixels
    // Side of the tiles a large raster is cut into, raster pixels; 0 keeps every raster whole.
    int tileSide = 32;

    // Straight-alpha RGBA pixels at `scale` x the stage resolution, cropped to the box of the
    // drawn pixels (with a margin for edge filtering): mostly empty pictures keep only their
    // drawn part. A large one is kept as pieces: its empty tiles left out, tiles whose rows are
    // each one colour (skies, flat ground) kept as one column, the rest packed together.
    struct Raster {
        // A rectangle of the kept box and the packed pixels that fill it. Each piece's packed
        // pixels have a one-pixel gutter of the picture's own neighbouring pixels round them,
        // so that linear filtering at its edges reads what the whole raster would.
        struct Piece {
            int x = 0, y = 0, w = 0, h = 0;  // in the kept box, raster pixels from (x0, y0)
            int tx = 0, ty = 0;              // its top-left pixel in the packed pixels
            // Every row is one colour: the packed pixels are one column (tx), h high, stretched
            // over w; its gutter columns repeat it.
            bool column = false;
        };
        int w = 0, h = 0;          // the kept pixels
        int x0 = 0, y0 = 0;        // where they lie in the whole picture's raster
        int fullW = 0, fullH = 0;  // the whole picture's raster at this scale
        double scale = 1;
        std::vector<uint32_t> rgba;  // 0xAABBGGRR in memory order R,G,B,A; texW x texH
        int texW = 0, texH = 0;      // the kept box (w x h) when `pieces` is empty, else the packed pixels
        std::vector<Piece> pieces;   // empty: rgba is the kept box as it is
        bool ok() const { return w > 0 && h > 0; }
        // The kept box in the picture's local space (1x, relative to the registration point).
        Rect localBox(const PictureAsset& a) const;
    };
    // The raster at `scale`, made now if nobody has made it (thread-safe), and kept until
    // forget(): whoever keeps a copy of the pixels (a texture) forgets them.
    std::shared_ptr<const Raster> raster(double scale) const;
    // The raster at `scale` if it is made and kept, else null; `started` tells whether some
    // thread is making it.
    std::shared_ptr<const Raster> rasterIfMade(double scale, bool* started = nullptr) const;
    // The finest drawable raster made and kept at a scale below `scale`, else null: a stand-in
    // while the one at `scale` is made.
    std::shared_ptr<const Raster> finestBelow(double scale) const;
    // Drops the kept raster at `scale`, or every kept raster.
    void forget(double scale) const;
    void forgetAll() const;
    // Whether the picture's local point (relative to the registration point) is opaque.
    bool opaqueAt(double lx, double ly) const;
    // Where rasters come from instead of the pictures' files, when set (the page's atlases):
    // fills the raster (its scale set) and returns true, or false to read the file. Set before
    // any raster is made; called from any thread.
    using Source = std::function<bool(const PictureAsset&, Raster&)>;
    static void setSource(Source source);
    // Thrown by a source whose pixels for the picture have not come yet (the page fetches most
    // of its pages after the start): its hit mask is made on a later touch instead of empty.
    struct NotYet {};
    Rect localRect() const { return {-originX, -originY, width, height}; }

private:
    mutable std::mutex mutex_;
    // A null raster marks one being made.
    mutable std::map<double, std::shared_ptr<const Raster>> rasters_;
    std::shared_ptr<Raster> make(double scale) const;
    void buildMask(const Raster& r) const;
    mutable unsigned forgets_ = 0;  // bumped by forget: a raster finished after it is not kept
    // Opaque pixels at 1x for touch hit tests (alpha above a threshold), one bit each, over
    // the box of the drawn pixels.
    mutable std::vector<uint8_t> mask_;
    mutable int maskX_ = 0, maskY_ = 0, maskW_ = 0, maskH_ = 0;
    mutable std::once_flag maskOnce_;
};

struct StageInfo {
    int width = 1024, height = 768;
    double fps = 30;
    uint32_t color = 0xFFFFFF;
};

class Library : public std::enable_shared_from_this<Library> {
public:
    // Loads a library file; throws std::runtime_error, one line naming the file, on a missing,
    // oversized, not regular or invalid file (a cycle of symbols placing each other included).
    static std::shared_ptr<Library> load(const std::string& file);
    // Parses library text; `baseDir` resolves picture files.
    static std::shared_ptr<Library> parse(const std::string& text, const std::string& baseDir,
                                          const std::string& fileForErrors);

    const SymbolDef* symbol(std::string_view name) const;
    std::shared_ptr<const SymbolDef> symbolPtr(std::string_view name) const;
    std::shared_ptr<const PictureAsset> picture(std::string_view id) const;
    const std::vector<MotionPath>& paths() const { return paths_; }
    const std::string& rootSymbol() const { return root_; }
    // The file it was read from (or the name given to parse), for messages.
    const std::string& file() const { return file_; }
    const StageInfo& stageInfo() const { return stage_; }
    const std::map<std::string, std::shared_ptr<SymbolDef>, std::less<>>& symbols() const { return symbols_; }
    const std::map<std::string, std::shared_ptr<PictureAsset>, std::less<>>& pictures() const {
        return pictures_;
    }

    // Creates an instance of a symbol (as its registered class if any) with its first
    // frame's children, and runs the first-frame actions (children first). Null if unknown.
    std::shared_ptr<Clip> create(std::string_view symbol) const;
    // Like create, but leaves the first-frame actions to the caller (runConstructionActions).
    std::shared_ptr<Clip> construct(std::string_view symbol, const std::string& instanceName = {}) const;
    // An object for a timeline placement; `parent` is the clip it is made for, which the new
    // clip's constructor sees as its parent.
    std::shared_ptr<DisplayObject> constructPlacement(const PlacementDef& p, Clip* parent = nullptr) const;

    // Checks every registered class against its symbol; returns one message per problem.
    std::vector<std::string> checkContracts(const ClassRegistry& reg) const;

private:
    friend class LibraryReader;
    std::shared_ptr<Clip> constructIn(std::string_view symbol, const std::string& instanceName, Clip* parent) const;

    std::string root_;
    std::string file_;
    StageInfo stage_;
    std::map<std::string, std::shared_ptr<SymbolDef>, std::less<>> symbols_;
    std::map<std::string, std::shared_ptr<PictureAsset>, std::less<>> pictures_;
    std::vector<MotionPath> paths_;
};

// Hands a symbol to the Clip base constructor while a derived class is being built.
struct ConstructionContext {
    std::shared_ptr<const SymbolDef> def;
    std::shared_ptr<const Library> lib;
    std::string instanceName;  // known before the derived constructor runs
    Clip* parent = nullptr;    // likewise, for a timeline child
};
ConstructionContext takeConstructionContext();

}  // namespace plat
