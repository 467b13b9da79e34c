// What to draw, in order: the display tree flattened into textured quads with their
// composed transforms and colours. Renderers (SDL, screenshots) only draw these.
#pragma once
#include <vector>

#include "geom.h"

namespace plat {

class Stage;
struct PictureAsset;

struct DrawItem {
    const PictureAsset* asset = nullptr;
    // Picture corners on the stage: top-left, top-right, bottom-right, bottom-left.
    Point corners[4];
    // Composed colour transform of the chain (alpha included, filters folded in); exact only
    // when colorMatrix is diagonal.
    ColorTransform color;
    // The whole chain's colour transforms and filters as one 4 x 5 matrix (offsets in 0..255),
    // for renderers that can apply a full colour matrix (a greyscale or a night filter).
    ColorMatrixFilter colorMatrix;
};

// Appends the visible pictures of the stage, bottom to top.
void collectDrawItems(const Stage& stage, std::vector<DrawItem>& out);

}  // namespace plat
