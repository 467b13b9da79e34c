#include "screenshot.h"

#include <SDL.h>

#include <cmath>
#include <memory>

#include "platform/sdl/sdl_libs.h"
#include "platform/stage.h"
#include "renderer_sdl.h"

namespace plat {

bool writeScreenshot(const Stage& stage, const std::string& pngPath, double scale) {
    if (!(scale > 0)) return false;
    int w = std::max(1, int(std::lround(stage.stageWidth() * scale)));
    int h = std::max(1, int(std::lround(stage.stageHeight() * scale)));
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888), SDL_FreeSurface);
    if (!surface) return false;
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> sw(
        SDL_CreateSoftwareRenderer(surface.get()), SDL_DestroyRenderer);
    if (!sw) return false;
    {
        // Pictures rasterised at the shot's own scale: the software renderer samples the
        // nearest texel, so a raster finer than the output would only alias.
        SdlRenderer r(sw.get(), scale, SdlRenderer::Pending::Wait);
        r.render(stage);
        SDL_RenderFlush(sw.get());
    }
    return savePng(surface.get(), pngPath);
}

}  // namespace plat
