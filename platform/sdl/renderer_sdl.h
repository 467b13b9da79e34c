// Draws the stage with SDL_Renderer: one texture per picture (a large one packed in pieces,
// drawn as one quad each), textured quads batched into SDL_RenderGeometry calls, the
// 1024 x 768 stage scaled to fit the output with letterboxing.
// Works on any SDL renderer: the window's OpenGL one for play, a software one for screenshots.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <SDL.h>

#include "platform/geom.h"
#include "platform/library.h"
#include "platform/picture_loader.h"
#include "platform/raster_tiles.h"
#include "platform/render.h"
#include "platform/screen_pictures.h"

namespace plat {

class Stage;

// Where the stage lands on an output of outW x outH pixels: uniform scale, centred.
struct StageViewport {
    double scale = 1, offsetX = 0, offsetY = 0;
    int stageW = 1024, stageH = 768;
    static StageViewport fit(int outW, int outH, int stageW, int stageH);
    Point toStage(double outX, double outY) const { return {(outX - offsetX) / scale, (outY - offsetY) / scale}; }
    Point toOutput(Point stagePt) const { return {stagePt.x * scale + offsetX, stagePt.y * scale + offsetY}; }
};

// Hints for the window's renderer: OpenGL by name (OpenGL ES where `embedded`, as on phones
// and tablets), and then batching, which SDL leaves off once a driver has been chosen by
// hint. Call before SDL_CreateRenderer.
void setRenderHints(bool embedded = false);

// A point of a quad at fractions (u, v) of its sides, as the quad's corners place it: how a
// picture's cropped box or pieces land where its whole rectangle would.
Point along(const Point c[4], double u, double v);

// A static texture of w x h pixels (0xAABBGGRR in memory order R,G,B,A), blended and filtered
// linearly; null when the renderer refuses it.
SDL_Texture* makeTexture(SDL_Renderer* renderer, int w, int h, const uint32_t* pixels);

// Clears the output for a frame of `stage` placed by `view`: black bars around the stage's
// background colour, and a clip to the stage's rectangle when there are bars (whatever lies
// outside it is not drawn). Returns whether it clipped, for the caller to undo after drawing.
bool clearForStage(SDL_Renderer* renderer, const StageViewport& view, const Stage& stage);

// How a picture with colour transform `ct` is drawn: channel * mult + offset, as the picture
// modulated by `mult` and then its white version added with `off`. Negative offsets darken:
// they are folded into the multipliers, which is exact for full channels; an alpha offset is
// folded into the alpha, which cannot be offset per pixel here.
struct QuadColours {
    bool shown = false;   // some alpha left
    bool tintOnly = false;  // offsets without multipliers: only the white version, blended
    bool addWhite = false;  // the white version added over the picture
    SDL_Color mult{}, off{};
};
QuadColours quadColours(const ColorTransform& ct);

class SdlRenderer {
public:
    // What to do with a picture whose raster at the renderer's scale is not made yet.
    enum class Pending {
        Skip,  // leave it out of this frame and rasterise it on a background thread
        Wait,  // rasterise it now (screenshots: every picture must be in the picture)
    };
    // Rasterise at the scale the output shows the stage at (see rasterScaleFor).
    static constexpr double kFollowOutput = 0;
    // The raster scale for an output showing the stage at `viewScale` output pixels per stage
    // point: that scale rounded up to a quarter, so that a picture is never magnified.
    static double rasterScaleFor(double viewScale);

    // Does not own `renderer`. Textures come from PictureAsset::raster(rasterScale), or at the
    // output's scale (re-rasterised when that changes) with kFollowOutput. In play
    // (Pending::Skip) a raster's pixels are dropped once they are a texture.
    // Pictures are looked up by address: they must outlive this renderer.
    explicit SdlRenderer(SDL_Renderer* renderer, double rasterScale = kFollowOutput, Pending pending = Pending::Skip);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears the output (black bars, stage background colour) and draws the stage.
    void render(const Stage& stage);
    // Draws items over whatever is on the output, with the current viewport.
    void draw(const std::vector<DrawItem>& items);

    // Makes the texture of a picture whose raster is ready (waits for it if `wait`). In play
    // (Pending::Skip) a raster made at a smaller scale stands in until the exact one is made.
    // Returns whether the picture can be drawn now.
    bool prepare(const PictureAsset& asset, bool wait);
    // Makes the textures of every picture the stage shows now, waiting for their rasters
    // (before a first frame, which must not come out with holes).
    void prepareShown(const Stage& stage);
    // Uploads textures of the pictures wanted (the library's, or what the screens shown and
    // announced need) that are rasterised but not uploaded yet (or only as a stand-in),
    // stopping at `deadline`, and has the missing ones rasterised. Returns how many are
    // still without their texture at the renderer's scale.
    size_t uploadReady(const Library& lib, std::chrono::steady_clock::time_point deadline);

    // Keeps in memory only the pictures the screens need (ScreenPictures of `lib`, whose
    // root must be the stage's first child): the root's current frame and the one announced;
    // the others' textures are released when the root moves to a frame that does not need them.
    void keepScreensOf(std::shared_ptr<const Library> lib);
    // The root will go to `frame` soon (a transition has started): its pictures are made now.
    void announce(int rootFrame);
    // How long the first frame of a screen waits for its pictures that are not made yet.
    void setScreenWait(std::chrono::milliseconds limit) { screenWait_ = limit; }

    // The mapping for the current output size (window pixels -> stage points for input).
    StageViewport viewport(const Stage& stage) const;
    Point outputToStage(const Stage& stage, double outX, double outY) const {
        return viewport(stage).toStage(outX, outY);
    }

    SDL_Renderer* sdl() const { return renderer_; }
    // Called with every SDL_RenderGeometry call the renderer makes, before it is made (a
    // benchmark replays them raw); null for none.
    using GeometryHook = std::function<void(SDL_Texture*, SDL_BlendMode, const std::vector<SDL_Vertex>&,
                                            const std::vector<int>&)>;
    void setGeometryHook(GeometryHook hook) { geometryHook_ = std::move(hook); }
    double rasterScale() const { return rasterScale_; }

    // Counts of the latest render, for benchmarks and tests.
    struct Stats {
        int quads = 0;
        int drawCalls = 0;
        int skipped = 0;  // pictures left out because their raster was not ready
        size_t textureBytes = 0;  // held by every texture made, at 4 bytes a texel
    };
    const Stats& stats() const { return stats_; }
    // The texture a picture has now (size in texels, raster scale), if any.
    struct Resident {
        int w = 0, h = 0;
        double scale = 0;
    };
    std::optional<Resident> resident(const PictureAsset& a) const;

private:
    struct Entry {
        SDL_Texture* tex = nullptr;
        SDL_Texture* white = nullptr;  // made on first tint
        int w = 0, h = 0;     // of the texture
        double scale = 0;     // of the raster the texture was made from
        Rect box;             // the part of the picture the texture covers, local space
        bool whole = true;    // box is the whole picture
        PieceMesh pieces;     // no vertices: the texture is the box, drawn as one quad
        int pieceCount = 0;   // of the raster the texture holds, 0 when it holds the box whole
        bool failed = false;  // empty raster or texture refused: draw nothing
        bool queued = false;  // waiting for the background rasteriser
    };
    Entry* entryFor(const PictureAsset& a);
    // Destroys an entry's textures, counting their bytes out.
    void destroyTextures(Entry& e);
    SDL_Texture* whiteFor(const PictureAsset& a, Entry& e);
    bool upload(const PictureAsset& a, Entry& e, bool coarser);
    void release(const PictureAsset& a);
    void queueRaster(const PictureAsset& a, Entry& e);
    // Drops the background's work on `a`: out of the queue, and a raster being made is not kept.
    void dropWork(const PictureAsset& a);
    void setRasterScale(double scale);
    // Follows the root to its current frame; true when it moved there since the last render.
    bool followRoot(const Stage& stage);
    void want(std::vector<const PictureAsset*> pictures);
    // Has the background make the pictures of items_ that are not made yet, first, and waits
    // for them up to `limit`.
    void awaitShown(std::chrono::milliseconds limit);
    void workerLoop();
    void flush();
    void addQuad(SDL_Texture* tex, SDL_BlendMode blend, const DrawItem& d, const Entry& e, SDL_Color c);

    SDL_Renderer* renderer_;
    bool follow_;
    double rasterScale_;
    Pending pending_;
    // SDL's software renderer draws a picture's pieces with pinholes along their shared sides
    // when turned (its vertices are rounded to whole pixels) and samples the nearest texel,
    // which needs no gutters: it gets each raster whole, as the screenshots always had.
    bool software_ = false;
    std::unordered_map<const PictureAsset*, Entry> entries_;
    std::vector<DrawItem> items_;
    StageViewport view_;
    Stats stats_;
    size_t textureBytes_ = 0;  // of the textures in entries_

    // The screens' pictures: what to keep, for which root frames.
    std::shared_ptr<const Library> screensLib_;
    std::unique_ptr<ScreenPictures> screens_;
    // The screens library's pictures: the only ones whose kept rasters are dropped on release
    // (another library's, such as a dialog's, may be gone by then).
    std::unordered_set<const PictureAsset*> ownPictures_;
    ScreenFollower follower_;
    std::chrono::milliseconds screenWait_{250};
    std::vector<const PictureAsset*> wanted_;

    // The batch being built: quads of one texture drawn in one blend mode.
    SDL_Texture* batchTex_ = nullptr;
    SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    GeometryHook geometryHook_;

    // Background rasterisers for pictures first seen before they were rasterised, at the
    // scale of the moment they start.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<const PictureAsset*> queue_;
    std::unordered_set<const PictureAsset*> unwanted_;  // dropped while being made
    std::unordered_map<const PictureAsset*, int> makingNow_;  // taken from the queue, by how many threads
    std::atomic<double> workScale_{1};
    size_t making_ = 0;  // bytes held by the rasters being made
    // Bytes the background may hold in rasters being made at once: a full-stage picture at 2x
    // (25 MB) is made alone, and a scene's coming in costs 10 MB less at its peak than with 40.
    static constexpr size_t kMakingBudget = 16u << 20;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace plat
