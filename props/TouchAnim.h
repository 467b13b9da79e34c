// A prop's little animation that rests on its first frame and, played from "Touch", runs
// once and comes back to rest.
#pragma once
#include "platform/display.h"
#include "platform/library.h"

namespace romp {

class TouchAnim : public plat::Clip {
public:
    TouchAnim();
    static plat::Contract contract() { return {.labels = {{"Touch", 0}}, .minFrames = 2}; }
};

}  // namespace romp
