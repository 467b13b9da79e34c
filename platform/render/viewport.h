// Where the stage lands on a renderer's output, and the clearing of the output around it:
// what every back end shares, whatever its textures are.
#pragma once
#include <SDL.h>

#include "platform/geom.h"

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

// A point of a quad at fractions (u, v) of its sides, as the quad's corners place it: how a
// picture's cropped box or pieces land where its whole rectangle would.
Point along(const Point c[4], double u, double v);

// Clears the output for a frame of `stage` placed by `view`: black bars around the stage's
// background colour, and a clip to the stage's rectangle when there are bars (whatever lies
// outside it is not drawn). Returns whether it clipped, for the caller to undo after drawing.
bool clearForStage(SDL_Renderer* renderer, const StageViewport& view, const Stage& stage);

}  // namespace plat
