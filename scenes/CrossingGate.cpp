#include "scenes/CrossingGate.h"

namespace romp {

CrossingGate::CrossingGate() {
    // Rest on "Open", at the end of "Closing", on "Closed" and at the end of "Opening".
    int closed = frameOfLabel("Closed");
    int opening = frameOfLabel("Opening");
    auto rest = [this] { stop(); };
    addFrameScript(1, rest);
    if (closed > 1) {
        addFrameScript(closed - 1, rest);
        addFrameScript(closed, rest);
    }
    if (opening > 0) addFrameScript(totalFrames(), rest);
}

}  // namespace romp
