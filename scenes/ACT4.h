// Scene clip ACT4: set-up on its first frame and a tick while it is shown (SceneClip
// removes it when the scene is left).
#pragma once
#include "scenes/SceneClip.h"

namespace romp {

class ACT4 : public SceneClip {
public:
    ACT4();
    void ACT4_Update();
    static plat::Contract contract() { return sceneContract(); }
};

}  // namespace romp
