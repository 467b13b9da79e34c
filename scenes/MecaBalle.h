// The park's ball: picked up and thrown with a finger, it falls, bounces off the stage's
// sides, top and its own floor, rolls, and knocks when a bounce is hard enough.
#pragma once
#include "platform/display.h"
#include "platform/library.h"

namespace romp {

class MecaBalle : public plat::Clip {
public:
    MecaBalle();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }

    // Velocity in pixels per tick; y grows downwards.
    double vit_x = 0, vit_y = 0;
    // Position at the latest dragged tick.
    double tmp_x = 0, tmp_y = 0;
    double gravite = 2;
    double friction = 0.98;
    double souplesse = 0.5;
    bool dragging = false;
    int limiteD = 0, limiteG = 0, limiteH = 0, limiteB = 0;

    void balleRebondissante();
    void Drag(plat::TouchEvent& e);
    void deDrag(plat::TouchEvent& e);
    void DestroyMecaBalle();

private:
    void create();
    bool hasDraggedPosition_ = false;
};

}  // namespace romp
