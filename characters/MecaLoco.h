// The locomotive: a touch starts or stops the whole train, which keeps its spacing.
#pragma once
#include "platform/display.h"
#include "platform/library.h"

namespace romp {

class MecaLoco : public plat::Clip {
public:
    MecaLoco();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    bool isMoving = true;
    void MoveLocomotive(plat::TouchEvent& e);
    static plat::Contract contract() { return {.children = {"Anim"}}; }
};

void registerLocos(plat::ClassRegistry& r);

}  // namespace romp
