#include "render.h"

#include "library.h"
#include "stage.h"

namespace plat {

namespace {
bool placedFlat(const DisplayObject& o) {
    const auto& p = o.placement3D();
    return !p || (p->z == 0 && p->rotationX == 0 && p->rotationY == 0);
}

// `parentToStage` maps the parent's space onto the stage while the chain above is flat; under
// a 3D placement (a projection, not a matrix) it is null and points are mapped one by one.
void collect(const DisplayObject& o, const ColorTransform& parentColor, const ColorMatrixFilter& parentMatrix,
             const Matrix* parentToStage, std::vector<DrawItem>& out) {
    if (!o.visible() || o.alpha() <= 0) return;
    Matrix toStage;
    const Matrix* mine = nullptr;
    if (parentToStage && placedFlat(o)) toStage = *parentToStage * o.localMatrix(), mine = &toStage;
    ColorTransform ct = o.colorTransform();
    ct.alphaMultiplier *= o.alpha();
    ColorMatrixFilter m = ColorMatrixFilter::fromColorTransform(ct);
    // A colour-matrix filter acts on the object and everything inside it, after its own colour.
    for (auto& f : o.filters()) {
        ct = f.asColorTransform().concat(ct);
        m = f.after(m);
    }
    ColorTransform color = parentColor.concat(ct);
    ColorMatrixFilter matrix = parentMatrix.after(m);
    if (auto* c = dynamic_cast<const Clip*>(&o)) {
        for (int i = 0; i < c->numChildren(); ++i) collect(*c->getChildAt(i), color, matrix, mine, out);
        return;
    }
    auto* pic = dynamic_cast<const Picture*>(&o);
    if (!pic || !pic->asset()) return;
    DrawItem d;
    d.asset = pic->asset().get();
    Rect r = d.asset->localRect();
    Point local[4] = {{r.x, r.y}, {r.right(), r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}};
    for (int i = 0; i < 4; ++i) d.corners[i] = mine ? mine->apply(local[i]) : o.localToGlobal(local[i]);
    d.color = color;
    d.colorMatrix = matrix;
    out.push_back(d);
}
}  // namespace

void collectDrawItems(const Stage& stage, std::vector<DrawItem>& out) {
    // The stage's own transform is not applied: its children's spaces map straight onto it.
    const Matrix identity;
    for (int i = 0; i < stage.numChildren(); ++i)
        collect(*stage.getChildAt(i), ColorTransform{}, ColorMatrixFilter{}, &identity, out);
}

}  // namespace plat
