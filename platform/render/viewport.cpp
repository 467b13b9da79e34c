/*
 * Scales and centres the stage on an output, then clears that output for a frame. The scale and
 * offsets that fit computes are what clearForStage rounds to a pixel rectangle, so both work from
 * the same view.
 */
#include "platform/render/viewport.h"

#include <algorithm>
#include <cmath>

#include "platform/stage.h"

namespace plat {

StageViewport StageViewport::fit(int outW, int outH, int stageW, int stageH) {
    StageViewport v;
    v.stageW = stageW, v.stageH = stageH;
    if (outW <= 0 || outH <= 0 || stageW <= 0 || stageH <= 0) return v;
    // The smaller ratio keeps the whole stage visible. For 1024x768 on 1920x1080 the ratios are
    // 1.875 and 1.40625, so the stage is 1440 wide and offsetX is 240.
    v.scale = std::min(double(outW) / stageW, double(outH) / stageH);
    v.offsetX = (outW - stageW * v.scale) / 2;
    v.offsetY = (outH - stageH * v.scale) / 2;
    return v;
}

// c[0] to c[1] and c[3] to c[2] are opposite sides: u picks a point on each, and v moves from the
// first to the second.
Point along(const Point c[4], double u, double v) {
    Point top{c[0].x + (c[1].x - c[0].x) * u, c[0].y + (c[1].y - c[0].y) * u};
    Point bottom{c[3].x + (c[2].x - c[3].x) * u, c[3].y + (c[2].y - c[3].y) * u};
    return {top.x + (bottom.x - top.x) * v, top.y + (bottom.y - top.y) * v};
}

bool clearForStage(SDL_Renderer* renderer, const StageViewport& view, const Stage& stage) {
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0) outW = stage.stageWidth(), outH = stage.stageHeight();
    SDL_Rect box{int(std::lround(view.offsetX)), int(std::lround(view.offsetY)),
                 int(std::lround(stage.stageWidth() * view.scale)), int(std::lround(stage.stageHeight() * view.scale))};
    // Tested on the rounded box, so a bar thinner than half a pixel does not count.
    bool bars = box.x > 0 || box.y > 0 || box.w < outW || box.h < outH;
    uint32_t bg = stage.backgroundColor;
    // A clip left from an earlier frame would cut the fill below.
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    if (bars) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, Uint8(bg >> 16), Uint8(bg >> 8), Uint8(bg), 255);
        SDL_RenderFillRect(renderer, &box);
        SDL_RenderSetClipRect(renderer, &box);
    } else {
        // The stage fills the output: one clear, no clipping.
        SDL_SetRenderDrawColor(renderer, Uint8(bg >> 16), Uint8(bg >> 8), Uint8(bg), 255);
        SDL_RenderClear(renderer);
    }
    return bars;
}

}  // namespace plat
