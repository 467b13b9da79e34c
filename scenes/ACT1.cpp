#include "scenes/ACT1.h"

#include "platform/stage.h"

namespace romp {

ACT1::ACT1() {
    exposeOperation("ACT1_Remove", [this] { ACT1_Remove(); });
    addFrameScript(1, [this] { setUp(); });
}

void ACT1::setUp() {
    stop();
    if (plat::Stage* s = stage()) s->addTick(this, &ACT1::ACT1_Update);
}

void ACT1::ACT1_Update() {}

void ACT1::ACT1_Remove() {
    if (plat::Stage* s = stage()) s->removeTick(this, &ACT1::ACT1_Update);
}

}  // namespace romp
