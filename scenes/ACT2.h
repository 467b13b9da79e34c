// Scene clip ACT2: set-up on its first frame and a tick while it is shown (SceneClip
// removes it when the scene is left).
#pragma once
#include "scenes/SceneClip.h"

namespace romp {

class ACT2 : public SceneClip {
public:
    ACT2();
    void ACT2_Update();
    static plat::Contract contract() { return sceneContract(); }
};

}  // namespace romp
