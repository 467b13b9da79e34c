#include "scenes/ACT2.h"

#include "platform/stage.h"

namespace romp {

ACT2::ACT2() {
    exposeOperation("ACT2_Remove", [this] { ACT2_Remove(); });
    addFrameScript(1, [this] { setUp(); });
}

void ACT2::setUp() {
    stop();
    if (plat::Stage* s = stage()) s->addTick(this, &ACT2::ACT2_Update);
}

void ACT2::ACT2_Update() {}

void ACT2::ACT2_Remove() {
    if (plat::Stage* s = stage()) s->removeTick(this, &ACT2::ACT2_Update);
}

}  // namespace romp
