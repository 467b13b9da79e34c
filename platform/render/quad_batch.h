// Textured quads batched into SDL_RenderGeometry calls, one call per run of quads on the same
// texture in the same blend mode, and the colours a quad is drawn with: what every back end
// draws with, whatever its textures hold (a picture each, or pages of many).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <SDL.h>

#include "platform/geom.h"
#include "platform/raster_tiles.h"
#include "platform/render/viewport.h"

namespace plat {

// A static texture of w x h pixels (0xAABBGGRR in memory order R,G,B,A), blended and filtered
// linearly; null when the renderer refuses it.
SDL_Texture* makeTexture(SDL_Renderer* renderer, int w, int h, const uint32_t* pixels);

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

class QuadBatch {
public:
    // Called with every SDL_RenderGeometry call, before it is made (a benchmark replays them).
    using GeometryHook = std::function<void(SDL_Texture*, SDL_BlendMode, const std::vector<SDL_Vertex>&,
                                            const std::vector<int>&)>;
    explicit QuadBatch(SDL_Renderer* renderer) : renderer_(renderer) {}

    // A new frame placed by `view`: counts from zero.
    void begin(const StageViewport& view);
    // A quad of `tex` between texture coordinates uv (u0, v0, u1, v1), placed at fractions
    // `at` (u0, v0, u1, v1) of the stage quad `corners`, or on the corners themselves when null.
    void quad(SDL_Texture* tex, SDL_BlendMode blend, const Point corners[4], const double* at, const float uv[4],
              SDL_Color c);
    // A mesh of pieces placed at fractions of the stage quad `corners`; `pieces` quads counted.
    void mesh(SDL_Texture* tex, SDL_BlendMode blend, const Point corners[4], const PieceMesh& mesh, int pieces,
              SDL_Color c);
    // Draws what is batched.
    void flush();

    int quads() const { return quads_; }
    int drawCalls() const { return drawCalls_; }
    void setHook(GeometryHook hook) { hook_ = std::move(hook); }

private:
    void use(SDL_Texture* tex, SDL_BlendMode blend);
    SDL_Renderer* renderer_;
    StageViewport view_;
    SDL_Texture* tex_ = nullptr;
    SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    int quads_ = 0, drawCalls_ = 0;
    GeometryHook hook_;
};

}  // namespace plat
