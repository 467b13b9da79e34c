// The four scene signs of the title screen: each starts the transition to its scene.
#pragma once
#include "platform/display.h"
#include "platform/library.h"

namespace romp {

struct PanneauRow {
    const char* symbol;
    const char* scene;  // the label of the scene the sign opens
};

class Panneau_ACT : public plat::Clip {
public:
    explicit Panneau_ACT(const PanneauRow& row);
    void Touch(plat::TouchEvent& e);
    static plat::Contract contract() { return {.children = {"Panneau"}}; }

private:
    const char* scene_;
};

void registerPanneaux(plat::ClassRegistry& r);

}  // namespace romp
