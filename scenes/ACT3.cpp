#include "scenes/ACT3.h"

#include "platform/stage.h"

namespace romp {

ACT3::ACT3() {
    exposeOperation("ACT3_Remove", [this] { ACT3_Remove(); });
    addFrameScript(1, [this] { setUp(); });
}

void ACT3::setUp() {
    stop();
    if (plat::Stage* s = stage()) s->addTick(this, &ACT3::ACT3_Update);
}

void ACT3::ACT3_Update() {}

void ACT3::ACT3_Remove() {
    if (plat::Stage* s = stage()) s->removeTick(this, &ACT3::ACT3_Update);
}

}  // namespace romp
