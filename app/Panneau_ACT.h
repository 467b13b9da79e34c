// The four scene signs of the title screen: each starts the transition to its scene.
#pragma once
#include "platform/display.h"
#include "platform/library.h"

namespace romp {

class Panneau_ACT : public plat::Clip {
public:
    explicit Panneau_ACT(const char* sceneLabel);
    void Touch(plat::TouchEvent& e);
    const char* sceneLabel() const { return scene_; }
    static plat::Contract contract() { return {{}, {"Panneau"}, 0}; }

private:
    const char* scene_;
};

void registerPanneaux(plat::ClassRegistry& r);

}  // namespace romp
