// The wipe that covers the screen while the main timeline changes screen, and tears
// down the scene being left at its covering frame.
#pragma once
#include "platform/display.h"
#include "platform/library.h"

namespace romp {

class Transition : public plat::Clip {
public:
    static constexpr int kCoveringFrame = 15;
    Transition();

    // Sends the scene's five free characters to "NoVisible", stopped there.
    void CommonAction(plat::Clip& scene);
    static plat::Contract contract() { return {.minFrames = kCoveringFrame + 1}; }

private:
    void cover();
    // Tells the stage which screen is coming, so that its pictures are made while this covers.
    void announceNext();
};

}  // namespace romp
