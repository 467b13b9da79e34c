#include "props/TouchAnim.h"

#include "platform/library.h"

namespace romp {

TouchAnim::TouchAnim() {
    addFrameScript(1, [this] { stop(); });
    addFrameScript(totalFrames(), [this] { gotoAndStop(1); });
}

RunToRest::RunToRest() {
    addFrameScript(1, [this] { stop(); });
    if (!symbol()) return;
    // Each run ends on the frame before the next label, the last one on the last frame.
    for (auto& [frame, label] : symbol()->labelsByFrame)
        if (frame > 2) addFrameScript(frame - 1, [this] { stop(); });
    addFrameScript(totalFrames(), [this] { stop(); });
}

}  // namespace romp
