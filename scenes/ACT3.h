// Scene clip ACT3: set-up on its first frame and a tick while it is shown (SceneClip
// removes it when the scene is left).
#pragma once
#include "scenes/SceneClip.h"

namespace romp {

class ACT3 : public SceneClip {
public:
    ACT3();
    void ACT3_Update();
    static plat::Contract contract() { return sceneContract(); }
};

}  // namespace romp
