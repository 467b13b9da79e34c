// What the four scene clips share: the crossings' open flags and the smoke colour.
#pragma once
#include "platform/display.h"
#include "platform/geom.h"

namespace romp {

class SceneClip : public plat::Clip {
public:
    bool CrossingTopOpen = true;
    bool CrossingMidOpen = true;
    bool CrossingBottomOpen = true;
    // The colour given to each new smoke puff; neutral until a puzzle sets a colour.
    plat::ColorTransform FX_NuageColorTransform;

    // The open flag of a crossing by its field name, or null.
    bool* crossingFlag(std::string_view name) {
        if (name == "CrossingTopOpen") return &CrossingTopOpen;
        if (name == "CrossingMidOpen") return &CrossingMidOpen;
        if (name == "CrossingBottomOpen") return &CrossingBottomOpen;
        return nullptr;
    }
};

}  // namespace romp
