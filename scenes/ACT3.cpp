#include "scenes/ACT3.h"

namespace romp {

ACT3::ACT3() : SceneClip("ACT3") {
    addFrameScript(1, [this] {
        stop();
        registerTick(&ACT3::ACT3_Update);
    });
}

void ACT3::ACT3_Update() {}

}  // namespace romp
