/*
 * Frame 1 holds the clip still, and its last frame returns there.
 */
#include "props/TouchAnim.h"

namespace romp {

TouchAnim::TouchAnim() {
    addFrameScript(1, [this] { stop(); });
    addFrameScript(totalFrames(), [this] { gotoAndStop(1); });
}

}  // namespace romp
