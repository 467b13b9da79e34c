#include "platform/render/stage_renderer.h"

#include "platform/library.h"
#include "platform/stage.h"

namespace plat {

StageRenderer::StageRenderer(SDL_Renderer* renderer) : renderer_(renderer), batch_(renderer) {}

StageViewport StageRenderer::viewport(const Stage& stage) const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) w = stage.stageWidth(), h = stage.stageHeight();
    return StageViewport::fit(w, h, stage.stageWidth(), stage.stageHeight());
}

void StageRenderer::keepScreensOf(std::shared_ptr<const Library> lib, const std::vector<ScreenPictures::MadeOn>& madeOn) {
    screensLib_ = std::move(lib);
    screens_ = screensLib_ ? std::make_unique<ScreenPictures>(*screensLib_, madeOn) : nullptr;
    follower_.reset();
    coming_.clear();
    comingWaits_ = false;
    readyFrame_ = 0;
    readyPictures_.clear();
    screensChanged();
}

void StageRenderer::announce(int rootFrame) {
    if (!screens_) return;
    // Announced before a screen is followed (the start-up's title), the coming screen is made
    // whole at once: there is no leaving screen whose textures would go first.
    std::vector<int> frames = follower_.announce(rootFrame);
    comingWaits_ = !frames.empty();
    if (!frames.empty()) wantFrames(frames);
}

void StageRenderer::wantFrames(const std::vector<int>& frames) {
    // The follower gives the frame shown first, then the one announced.
    coming_.clear();
    if (frames.size() == 2 && comingWaits_) {
        std::vector<const PictureAsset*> shown = screens_->at(frames[0]);
        const std::unordered_set<const PictureAsset*> now(shown.begin(), shown.end());
        for (const PictureAsset* a : screens_->at(frames[1]))
            if (!now.count(a)) coming_.insert(a);
    }
    want(screens_->at(frames), screens_->laterAt(frames), screens_->dialogsAt(frames));
}

bool StageRenderer::comingFits(size_t bytes) const {
    int textures = 0;
    size_t held = 0;
    countTextures(textures, held);
    const StageInfo& stage = screensLib_->stageInfo();
    const double scale = textureScale();
    return double(held + bytes) <= kComingLayers * stage.width * scale * stage.height * scale * 4;
}

bool StageRenderer::screenReady(int rootFrame) {
    if (!screens_) return true;
    covered_ = true;
    if (rootFrame != readyFrame_) {
        readyFrame_ = rootFrame;
        readyPictures_ = screens_->comingInAt(rootFrame);
    }
    bool ready = true;
    // Every one is asked, so that all the missing ones go ahead of the rest.
    for (const PictureAsset* a : readyPictures_) ready = residentNow(*a) && ready;
    return ready;
}

bool StageRenderer::followRoot(const Stage& stage) {
    if (!screens_) return false;
    std::vector<int> frames = follower_.follow(stage);
    if (frames.empty()) return false;
    wantFrames(frames);
    return true;
}

void StageRenderer::addPart(SDL_Texture* tex, SDL_BlendMode blend, const DrawItem& d, const TexturePart& part,
                            SDL_Color c) {
    if (part.pieces && !part.pieces->vertices.empty()) {
        batch_.mesh(tex, blend, d.corners, *part.pieces, part.pieceCount, c);
        return;
    }
    if (part.whole) {
        batch_.quad(tex, blend, d.corners, nullptr, part.uv, c);
        return;
    }
    // The texture holds only the drawn part of the picture: its corners, placed as the whole
    // picture's corners place them.
    Rect whole = d.asset->localRect();
    const double at[4] = {(part.box.x - whole.x) / whole.w, (part.box.y - whole.y) / whole.h,
                          (part.box.right() - whole.x) / whole.w, (part.box.bottom() - whole.y) / whole.h};
    batch_.quad(tex, blend, d.corners, at, part.uv, c);
}

void StageRenderer::draw(const std::vector<DrawItem>& items) {
    batch_.begin(view_);
    for (const DrawItem& d : items) {
        if (!d.asset) continue;
        const QuadColours qc = quadColours(d.color);
        if (!qc.shown) continue;
        TexturePart part;
        Look look = partOf(*d.asset, part);
        if (look != Look::Ready) {
            if (look == Look::Pending) ++stats_.skipped;
            continue;
        }
        bool pending = false;
        SDL_Texture* white = qc.tintOnly || qc.addWhite ? whiteOf(*d.asset, part, pending) : nullptr;
        if (qc.tintOnly) {
            // A tint: the white picture in the tint colour, transparency kept.
            if (white) addPart(white, SDL_BLENDMODE_BLEND, d, part, qc.off);
            else if (pending) ++stats_.skipped;
            continue;
        }
        addPart(part.tex, SDL_BLENDMODE_BLEND, d, part, qc.mult);
        if (white) addPart(white, SDL_BLENDMODE_ADD, d, part, qc.off);
    }
    batch_.flush();
    stats_.quads += batch_.quads();
    stats_.drawCalls += batch_.drawCalls();
    countTextures(stats_.textures, stats_.textureBytes);
}

void StageRenderer::render(const Stage& stage) {
    stats_ = {};
    view_ = viewport(stage);
    beginFrame(view_);
    bool newScreen = followRoot(stage);
    bool bars = clearForStage(renderer_, view_, stage);
    items_.clear();
    collectDrawItems(stage, items_);
    // Covered by whoever asks screenReady, the screen is not waited for: its missing pictures
    // only go first.
    if (newScreen) awaitShown(covered_ ? std::chrono::milliseconds(0) : screenWait_);
    else if (std::chrono::milliseconds wait = mustAwait(); wait.count() > 0) awaitShown(wait);
    draw(items_);
    if (bars) SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace plat
