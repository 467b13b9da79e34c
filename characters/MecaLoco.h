// The locomotive: a touch starts or stops the whole train, which keeps its spacing.
#pragma once
#include "platform/display.h"
#include "platform/library.h"

namespace romp {

class MecaLoco : public plat::Clip {
public:
    MecaLoco();
    bool isMoving = true;
    void MoveLocomotive(plat::TouchEvent& e);
    static plat::Contract contract() { return {.children = {"Anim"}}; }
};

void registerLocos(plat::ClassRegistry& r);

}  // namespace romp
