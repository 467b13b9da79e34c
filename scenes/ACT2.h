// Scene clip ACT2: set-up on its first frame, a tick while it is shown, and its tear-down.
#pragma once
#include "scenes/SceneClip.h"

namespace romp {

class ACT2 : public SceneClip {
public:
    ACT2();
    // The per-frame tick, registered by the set-up.
    void ACT2_Update();
    // Stops the tick; the transition calls it when the scene is left.
    void ACT2_Remove();
    static plat::Contract contract() { return sceneContract(); }

private:
    void setUp();
};

}  // namespace romp
