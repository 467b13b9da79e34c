// The logo animation: a sign sound near its end, then on to the opening run.
#pragma once
#include "platform/display.h"
#include "platform/library.h"

namespace romp {

class LogoClip : public plat::Clip {
public:
    LogoClip();
    static plat::Contract contract() { return {.minFrames = 109}; }
};

}  // namespace romp
