// The wipe that covers the screen while the main timeline changes screen, and tears
// down the scene being left at its covering frame.
#pragma once
#include <cstdint>

#include "platform/display.h"
#include "platform/library.h"

namespace romp {

class Transition : public plat::Clip {
public:
    static constexpr int kCoveringFrame = 15;
    // The longest the wipe stays at its covering frame for the coming screen's pictures, on the
    // stage's clock (microseconds): past it, it goes on and what is missing comes in as it is made.
    static constexpr int64_t kHoldLimitUs = 2'000'000;
    Transition();

    // Sends the scene's five free characters to "NoVisible", stopped there.
    void CommonAction(plat::Clip& scene);
    static plat::Contract contract() { return {.minFrames = kCoveringFrame + 1}; }

private:
    void cover();
    // Tells the stage which screen is coming, so that its pictures are made while this covers.
    void announceNext();
    // Stays covering until the stage says the main timeline's new frame is ready (or the limit).
    void holdUntilReady();
    void checkHold();

    plat::Stage* heldOn_ = nullptr;
    int heldFrame_ = 0;        // the main timeline's frame waited for
    int64_t heldSinceUs_ = 0;  // on the stage's clock
};

}  // namespace romp
