// The atlas back end of the stage renderer: one texture per atlas page, each picture a
// sub-rectangle of its page, so that a screen's frame is a few SDL_RenderGeometry calls (one per
// run of quads on the same page). A page's texture is made when a screen that shows its pictures
// comes (or is announced), decoded on the job queue, uploaded between frames, and released when
// the root moves to a frame that needs none of them.
#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <SDL.h>

#include "platform/jobs.h"
#include "platform/raster_tiles.h"
#include "platform/render/atlas_pages.h"
#include "platform/render.h"
#include "platform/render/stage_renderer.h"

namespace plat {

class Stage;
class Library;

class AtlasRenderer : public StageRenderer {
public:
    // Does not own `renderer`; `pages` must outlive this renderer, and so must the pictures
    // drawn (looked up by address).
    AtlasRenderer(SDL_Renderer* renderer, std::shared_ptr<AtlasPages> pages);
    ~AtlasRenderer() override;

    // Makes the pages of every picture the stage shows now, on this thread (before a first
    // frame, which must not come out with holes).
    void prepareShown(const Stage& stage);
    // Uploads decoded pages until `until` (one at least, when one is waiting) and has the
    // pages wanted decoded.
    void idle(std::chrono::steady_clock::time_point until);
    // When the last of the pages that hold `pictures` became a texture, or nullopt while one is
    // not (a page that failed counts: nothing more comes of it).
    std::optional<std::chrono::steady_clock::time_point> readyAt(const std::vector<const PictureAsset*>& pictures);
    // The same for every page the screens shown and announced make now.
    std::optional<std::chrono::steady_clock::time_point> wantedReadyAt() const;
    // How long a page of pictures shown only after their screen came in (poses, series,
    // effects) stays undrawn before it is released; it is made again when next drawn.
    void setRestAfter(std::chrono::milliseconds after) { restAfter_ = after; }

protected:
    Look partOf(const PictureAsset& a, TexturePart& part) override;
    SDL_Texture* whiteOf(const PictureAsset& a, const TexturePart& part, bool& pending) override;
    void want(const std::vector<const PictureAsset*>& pictures, const std::vector<const PictureAsset*>& later,
              const std::vector<const PictureAsset*>& dialogs) override;
    void screensChanged() override;
    std::chrono::milliseconds mustAwait() override;
    void awaitShown(std::chrono::milliseconds limit) override;
    void countTextures(int& textures, size_t& bytes) const override;
public:
    // By kind of page: a screen's own, shared by screens, later, code-made ("any"), their white
    // copies and the loose pictures; with ROMP_ATLAS_PAGES set, also each page held.
    std::string textureBreakdown() const override;

protected:
    bool residentNow(const plat::PictureAsset& a) override;
    double textureScale() const override { return pages_->scale(); }
    void beginFrame(const StageViewport& view) override;

private:
    enum class State { None, Queued, Decoded, Ready, Failed };
    struct PageTex {
        State state = State::None;
        SDL_Texture* tex = nullptr;
        // The page in white, alpha kept, for tints; made on the first tint.
        State whiteState = State::None;
        SDL_Texture* white = nullptr;
        std::shared_ptr<const AtlasPages::Pixels> decoded, decodedWhite;
        int misses = 0;  // decodes that found no pixels while the file was there
        std::chrono::steady_clock::time_point madeAt;  // when `tex` was made
        std::chrono::steady_clock::time_point drawnAt;  // when last drawn from (or made)
        bool rested = false;  // released as not drawn for restAfter_: made again when drawn
    };
    // A page's decode, or its white copy's.
    struct Decode {
        int page;
        bool white;
    };
    static int key(Decode d) { return d.page * 2 + (d.white ? 1 : 0); }
    // A picture's place and the part of it that its place covers, local space.
    struct Slot {
        const AtlasPages::Place* place = nullptr;
        Rect box;
        bool whole = true;
        PieceMesh pieces;  // a picture cut into pieces: their triangles, in the page's coordinates
        int pieceCount = 0;
    };
    const Slot& slotFor(const PictureAsset& a);
    // A picture that is in no atlas (one the page fetched, such as the title's banner): a
    // texture of its own, made from its raster when first drawn, released with the screen.
    struct Loose {
        std::shared_ptr<const PictureAsset::Raster> raster;  // kept: its address names it
        SDL_Texture* tex = nullptr;
    };
    SDL_Texture* looseTexture(const PictureAsset& a, Rect& box);
    void dropLoose();
    // Has the page decoded on the platform's job queue (announced pages behind what is drawn).
    void request(int page, bool white, Job::Priority priority = Job::Priority::Announced);
    void post(Decode job, Job::Priority priority);
    void decode(Decode job);
    void upload(int page, PageTex& p, bool white);
    size_t pageBytes(int page) const;  // of its texture, at 4 bytes a texel
    void drop(int page);
    void takeDone();

    std::shared_ptr<AtlasPages> pages_;
    std::vector<PageTex> tex_;
    std::unordered_map<const PictureAsset*, Slot> slots_;
    std::unordered_map<const PictureAsset*, Loose> loose_;

    // The screens library's pictures by page, whose hit masks are made when the page is decoded.
    std::vector<std::vector<const PictureAsset*>> ownByPage_;
    std::vector<bool> wanted_;  // pages the screens shown and announced need
    // Of those, the pages only the screen announced needs: decoded now, uploaded while they fit
    // (comingFits), else once the root is there.
    std::vector<bool> coming_;

    // Decodes on the job queue: the ones still to do (by key), and the decoded pages out.
    std::mutex mutex_;
    std::condition_variable done_;
    std::unordered_set<int> pending_;
    std::vector<std::pair<Decode, std::shared_ptr<const AtlasPages::Pixels>>> finished_;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point frameAt_;  // of the frame being drawn
    std::chrono::milliseconds restAfter_{1000};
};

}  // namespace plat
