// The desktop's back end of the stage renderer (platform/render/): one texture per picture (a
// large one packed in pieces, drawn as one quad each), rasterised at the output's scale on
// the platform's job queue. Works on any SDL renderer: the window's OpenGL one for play, a software
// one for screenshots.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <SDL.h>

#include "platform/geom.h"
#include "platform/jobs.h"
#include "platform/library.h"
#include "platform/picture_loader.h"
#include "platform/raster_tiles.h"
#include "platform/render.h"
#include "platform/render/quad_batch.h"
#include "platform/render/stage_renderer.h"
#include "platform/render/viewport.h"
#include "platform/screen_pictures.h"

namespace plat {

class Stage;

// Hints for the window's renderer: OpenGL by name (OpenGL ES where `embedded`, as on phones
// and tablets), and then batching, which SDL leaves off once a driver has been chosen by
// hint. Call before SDL_CreateRenderer.
void setRenderHints(bool embedded = false);

class SdlRenderer : public StageRenderer {
public:
    // What to do with a picture whose raster at the renderer's scale is not made yet.
    enum class Pending {
        Skip,  // leave it out of this frame and rasterise it on the job queue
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
    explicit SdlRenderer(SDL_Renderer* renderer, double rasterScale = kFollowOutput, Pending pending = Pending::Skip,
                         Jobs& jobs = Jobs::shared());
    ~SdlRenderer() override;
    // Drops the pictures queued for the background (the ones being made are finished), without
    // waiting for them: for a process about to end.
    void stopBackground();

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

    double rasterScale() const { return rasterScale_; }

    // The texture a picture has now (size in texels, raster scale), if any.
    struct Resident {
        int w = 0, h = 0;
        double scale = 0;
    };
    std::optional<Resident> resident(const PictureAsset& a) const;
    // By kind of picture: shown as its screen comes in, later, their white copies; with
    // ROMP_ATLAS_PAGES set, also the largest textures held.
    std::string textureBreakdown() const override;

protected:
    Look partOf(const PictureAsset& a, TexturePart& part) override;
    SDL_Texture* whiteOf(const PictureAsset& a, const TexturePart& part, bool& pending) override;
    void want(const std::vector<const PictureAsset*>& pictures, const std::vector<const PictureAsset*>& later,
              const std::vector<const PictureAsset*>& dialogs) override;
    std::chrono::milliseconds mustAwait() override;
    void screensChanged() override;
    void awaitShown(std::chrono::milliseconds limit) override;
    void beginFrame(const StageViewport& view) override;
    void countTextures(int& textures, size_t& bytes) const override;
    bool residentNow(const PictureAsset& a) override;
    double textureScale() const override { return rasterScale_; }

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
    // Whether the texture of a picture only the screen announced needs waits for the root to
    // get there: its raster is made and kept, and the bytes held leave no room for it.
    bool waitsForScreen(const PictureAsset& a, const Entry& e, bool coarser) const;
    void release(const PictureAsset& a);
    // Has the background make `a` at the renderer's scale, or at `standIn` when given; queued
    // already at a lower priority, it is queued again at `priority` (the first job to run makes it).
    void queueRaster(const PictureAsset& a, Entry& e, double standIn = 0, Job::Priority priority = Job::Priority::Shown);
    // Queues the job that makes `a` (under mutex_).
    void postLocked(const PictureAsset& a, Job::Priority priority);
    // The job: makes `a` unless it was dropped or made since.
    void makeQueued(const PictureAsset* a);
    // The scale a queued picture is made at: its stand-in's, or the renderer's (under mutex_).
    double scaleOfLocked(const PictureAsset* a) const;
    // The scale a picture not shown as its screen comes in is kept at until first drawn; 0
    // for none (made when first drawn).
    double standInScale(const PictureAsset& a) const;
    // Drops the background's work on `a`: out of the queue, and a raster being made is not kept.
    void dropWork(const PictureAsset& a);
    void setRasterScale(double scale);

    bool follow_;
    double rasterScale_;
    Pending pending_;
    // SDL's software renderer draws a picture's pieces with pinholes along their shared sides
    // when turned (its vertices are rounded to whole pixels) and samples the nearest texel,
    // which needs no gutters: it gets each raster whole, as the screenshots always had.
    bool software_ = false;
    std::unordered_map<const PictureAsset*, Entry> entries_;
    size_t textureBytes_ = 0;  // of the textures in entries_
    int textureCount_ = 0;

    // The screens library's pictures: the only ones whose kept rasters are dropped on release
    // (another library's, such as a dialog's, may be gone by then).
    std::unordered_set<const PictureAsset*> ownPictures_;
    std::vector<const PictureAsset*> wanted_;
    std::unordered_set<const PictureAsset*> later_;  // of wanted_, not shown as their screens come in
    std::unordered_set<const PictureAsset*> dialogs_;  // of wanted_, a dialog's: made when it opens

    // Pictures first seen before they were rasterised are made on the job queue, at the scale
    // of the moment their job starts.
    Jobs& jobs_;
    std::mutex mutex_;
    std::condition_variable made_;  // a queued picture was made
    std::unordered_map<const PictureAsset*, Job::Priority> queued_;  // with a job to come, at its highest priority
    std::unordered_set<const PictureAsset*> unwanted_;  // dropped while being made
    std::unordered_map<const PictureAsset*, int> makingNow_;  // taken by a job, by how many
    std::unordered_map<const PictureAsset*, double> standIns_;  // queued at a stand-in's scale
    std::atomic<double> workScale_{1};
    bool stopping_ = false;
};

}  // namespace plat
