/*
 * Gathers quads and piece meshes into shared vertex and index buffers, already mapped to output
 * coordinates, and hands each run to SDL as one indexed triangle list. A change of texture or
 * blend mode flushes the run before it, so drawing order is kept. A frame starts with begin(),
 * which sets the mapping, and must end with flush(), or its last run is not drawn.
 */
#include "platform/render/quad_batch.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {
// Clamped before the cast, which would wrap: 1.2 * 255 = 306 would become 50.
Uint8 unit(double v) { return Uint8(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }
}  // namespace

SDL_Texture* makeTexture(SDL_Renderer* r, int w, int h, const uint32_t* pixels) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    // The pitch is in bytes, so rows must be tightly packed.
    if (SDL_UpdateTexture(t, nullptr, pixels, w * 4) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

QuadColours quadColours(const ColorTransform& ct) {
    QuadColours q;
    double alpha = ct.alphaMultiplier + ct.alphaOffset / 255.0;
    if (alpha <= 0) return q;
    double mult[3] = {ct.redMultiplier, ct.greenMultiplier, ct.blueMultiplier};
    double off[3] = {ct.redOffset / 255.0, ct.greenOffset / 255.0, ct.blueOffset / 255.0};
    // A multiplier of 1 with an offset of -51 becomes 0.8 with no offset, drawn as 204.
    for (int i = 0; i < 3; ++i)
        if (off[i] < 0) mult[i] = std::max(0.0, mult[i] + off[i]), off[i] = 0;
    bool hasMult = mult[0] > 0 || mult[1] > 0 || mult[2] > 0;
    bool hasOff = off[0] > 0 || off[1] > 0 || off[2] > 0;
    Uint8 a = unit(alpha);
    q.shown = true;
    q.tintOnly = hasOff && !hasMult;
    q.addWhite = hasOff && hasMult;
    q.mult = SDL_Color{unit(mult[0]), unit(mult[1]), unit(mult[2]), a};
    q.off = SDL_Color{unit(off[0]), unit(off[1]), unit(off[2]), a};
    return q;
}

void QuadBatch::begin(const StageViewport& view) {
    view_ = view;
    tex_ = nullptr;
    vertices_.clear();
    indices_.clear();
    quads_ = drawCalls_ = 0;
}

void QuadBatch::use(SDL_Texture* tex, SDL_BlendMode blend) {
    if (tex == tex_ && blend == blend_) return;
    // Must precede the assignment below: flush() draws with the old tex_ and blend_.
    flush();
    tex_ = tex, blend_ = blend;
}

void QuadBatch::quad(SDL_Texture* tex, SDL_BlendMode blend, const Point corners[4], const double* at, const float uv[4],
                     SDL_Color c) {
    use(tex, blend);
    const float s[4] = {uv[0], uv[2], uv[2], uv[0]}, t[4] = {uv[1], uv[1], uv[3], uv[3]};
    int base = int(vertices_.size());
    for (int i = 0; i < 4; ++i) {
        // Without fractions the corners are used as they are: a whole picture lands exactly there.
        Point p = at ? along(corners, i == 1 || i == 2 ? at[2] : at[0], i >= 2 ? at[3] : at[1]) : corners[i];
        p = view_.toOutput(p);
        vertices_.push_back({{float(p.x), float(p.y)}, c, {s[i], t[i]}});
    }
    // Two triangles sharing the diagonal 0-2; the second quad of a run, with base 4, adds 4, 5, 6,
    // 4, 6, 7.
    for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
    ++quads_;
}

void QuadBatch::mesh(SDL_Texture* tex, SDL_BlendMode blend, const Point corners[4], const PieceMesh& mesh, int pieces,
                     SDL_Color c) {
    use(tex, blend);
    // Pieces sharing a corner compute it from the same fractions: no cracks between them.
    int base = int(vertices_.size());
    for (const PieceMesh::Vertex& v : mesh.vertices) {
        Point p = view_.toOutput(along(corners, v.u, v.v));
        vertices_.push_back({{float(p.x), float(p.y)}, c, {v.s, v.t}});
    }
    for (int i : mesh.indices) indices_.push_back(base + i);
    quads_ += pieces;
}

void QuadBatch::flush() {
    if (!indices_.empty() && tex_) {
        // The blend mode is the texture's own state in SDL, and one texture may be batched blended
        // and then added, so it is set for each run.
        SDL_SetTextureBlendMode(tex_, blend_);
        if (hook_) hook_(tex_, blend_, vertices_, indices_);
        SDL_RenderGeometry(renderer_, tex_, vertices_.data(), int(vertices_.size()), indices_.data(),
                           int(indices_.size()));
        ++drawCalls_;
    }
    // tex_ and blend_ stay, so later quads of the same texture start a new run from index 0.
    vertices_.clear();
    indices_.clear();
}

}  // namespace plat
