// The back-end-neutral part of drawing the stage: a frame's outline (follow the screens, clear
// the output, flatten the tree, wait a little for a new screen's pictures, draw), the drawing
// of each item with its colours (tints through the picture's white version) into batched quads,
// the following of the screens whose pictures are kept, and the counts of what was drawn and
// of the texture bytes held. A back end says only where a picture's texture is: one of its own
// (sdl/) or a part of an atlas page (the page's).
#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <SDL.h>

#include "platform/render.h"
#include "platform/render/quad_batch.h"
#include "platform/render/viewport.h"
#include "platform/screen_pictures.h"

namespace plat {

class Library;
class Stage;

// Where a picture is drawn from: a texture, the part of it that holds the picture, and the
// part of the picture's local space that part covers.
struct TexturePart {
    SDL_Texture* tex = nullptr;
    float uv[4] = {0, 0, 1, 1};  // u0, v0, u1, v1 in the texture
    Rect box;                    // local space covered (whole: the picture's rectangle)
    bool whole = true;
    const PieceMesh* pieces = nullptr;  // when the texture holds the picture in pieces
    int pieceCount = 0;
};

class StageRenderer {
public:
    // Does not own `renderer`. Pictures are looked up by address: they must outlive it.
    explicit StageRenderer(SDL_Renderer* renderer);
    virtual ~StageRenderer() = default;
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    // Clears the output (black bars, stage background colour) and draws the stage.
    void render(const Stage& stage);
    // Draws items over whatever is on the output, with the current viewport.
    void draw(const std::vector<DrawItem>& items);

    // Keeps only the pictures the screens need (ScreenPictures of `lib` and `madeOn`, whose
    // root must be the stage's first child): those of the root's current frame and of the one
    // announced; the others are released when the root moves to a frame that does not need them.
    void keepScreensOf(std::shared_ptr<const Library> lib, const std::vector<ScreenPictures::MadeOn>& madeOn = {});
    // The root will go to `frame` soon (a transition has started): its pictures are made now.
    void announce(int rootFrame);
    // How long the first frame of a screen waits for its pictures that are not made yet (once
    // asked screenReady, none: what asks holds the screen covered until it is ready). Also the
    // longest wait of a dialog opening.
    void setScreenWait(std::chrono::milliseconds limit) { screenWait_ = limit; }
    std::chrono::milliseconds screenWait() const { return screenWait_; }
    // Whether the pictures the root's `rootFrame` shows as it comes in (ScreenPictures::shownAt,
    // without laterAt) can all be drawn now at their best, or never can; true while the screens
    // are not kept (keepScreensOf). Has those missing made first.
    bool screenReady(int rootFrame);

    // The mapping for the current output size (window pixels -> stage points for input).
    StageViewport viewport(const Stage& stage) const;
    Point outputToStage(const Stage& stage, double outX, double outY) const {
        return viewport(stage).toStage(outX, outY);
    }
    SDL_Renderer* sdl() const { return renderer_; }
    using GeometryHook = QuadBatch::GeometryHook;
    void setGeometryHook(GeometryHook hook) { batch_.setHook(std::move(hook)); }

    // Counts of the latest render, for benchmarks and tests.
    struct Stats {
        int quads = 0;
        int drawCalls = 0;
        int skipped = 0;          // pictures left out because their texture was not ready
        int textures = 0;         // textures held
        size_t textureBytes = 0;  // held by those textures, at 4 bytes a texel
    };
    const Stats& stats() const { return stats_; }
    // Where the texture bytes held now go, in a line for benchmarks ("" when the back end
    // does not say).
    virtual std::string textureBreakdown() const { return {}; }

protected:
    // What a back end answers for a picture: drawn from `part`, not ready yet (left out of the
    // frame and counted), or nothing to draw (an empty or failed picture).
    enum class Look { Ready, Pending, Nothing };
    virtual Look partOf(const PictureAsset& a, TexturePart& part) = 0;
    // The texture of the picture in white (alpha kept), with the same coordinates as `part`;
    // null with `pending` set while it is not made yet.
    virtual SDL_Texture* whiteOf(const PictureAsset& a, const TexturePart& part, bool& pending) = 0;
    // The screens shown and announced need these pictures now, and no others; of them, `later`
    // are not shown as the screens come in (ScreenPictures::laterAt) and may wait to be drawn,
    // and `dialogs` are a dialog's, made when it opens (ScreenPictures::dialogsAt).
    virtual void want(const std::vector<const PictureAsset*>& pictures, const std::vector<const PictureAsset*>& later,
                      const std::vector<const PictureAsset*>& dialogs) = 0;
    // The screens' library changed (keepScreensOf).
    virtual void screensChanged() {}
    // A new screen is shown: its pictures in items_ that are not made yet are awaited up to
    // `limit` (better one longer frame while the transition covers it than pictures popping in).
    virtual void awaitShown(std::chrono::milliseconds limit) = 0;
    // The scale of the back end's textures (output pixels per stage point), which sizes the
    // budget of the coming screen's textures.
    virtual double textureScale() const = 0;
    // Of the pictures wanted, whether `a` is needed only by the screen announced, not by the
    // one shown (its pixels are made now, its texture may wait for the root to get there).
    bool comingOnly(const PictureAsset* a) const { return coming_.count(a) != 0; }
    // Whether a texture of `bytes` for a picture only the announced screen needs may be made
    // now: while the bytes held stay within kComingLayers full-stage layers. The others wait
    // until the root moves there and the leaving screen's textures go.
    bool comingFits(size_t bytes) const;
    static constexpr double kComingLayers = 3.5;
    // How long the frame waits for pictures of items_ that are not made although no screen
    // came in (a dialog opening, a picture first drawn before its stand-in was made); zero for
    // none. At most the screens' wait.
    virtual std::chrono::milliseconds mustAwait() { return {}; }
    // Before a frame is drawn at `view` (a back end following the output's scale).
    virtual void beginFrame(const StageViewport& view) { (void)view; }
    // The textures held and their bytes.
    virtual void countTextures(int& textures, size_t& bytes) const = 0;
    // Whether `a` is drawn now at its best (not by a stand-in), or is never drawn (failed);
    // otherwise it is asked for, ahead of what is already asked.
    virtual bool residentNow(const PictureAsset& a) = 0;

    const ScreenPictures* screens() const { return screens_.get(); }
    const std::shared_ptr<const Library>& screensLibrary() const { return screensLib_; }

    SDL_Renderer* renderer_;
    std::vector<DrawItem> items_;
    StageViewport view_;
    Stats stats_;

private:
    // Follows the root to its current frame; true when it moved there since the last render.
    bool followRoot(const Stage& stage);
    void wantFrames(const std::vector<int>& frames);
    void addPart(SDL_Texture* tex, SDL_BlendMode blend, const DrawItem& d, const TexturePart& part, SDL_Color c);

    QuadBatch batch_;
    std::shared_ptr<const Library> screensLib_;
    std::unique_ptr<ScreenPictures> screens_;
    ScreenFollower follower_;
    std::unordered_set<const PictureAsset*> coming_;  // see comingOnly
    bool comingWaits_ = false;  // the screen announced comes after one followed (a transition)
    std::chrono::milliseconds screenWait_{250};
    bool covered_ = false;  // screenReady was asked: a new screen's first frame does not wait
    // What screenReady looks at for `readyFrame_` (the same frame is asked every frame of a wait).
    int readyFrame_ = 0;
    std::vector<const PictureAsset*> readyPictures_;
};

}  // namespace plat
