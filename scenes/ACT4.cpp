#include "scenes/ACT4.h"

#include "platform/stage.h"

namespace romp {

ACT4::ACT4() {
    exposeOperation("ACT4_Remove", [this] { ACT4_Remove(); });
    addFrameScript(1, [this] { setUp(); });
}

void ACT4::setUp() {
    stop();
    if (plat::Stage* s = stage()) s->addTick(this, &ACT4::ACT4_Update);
}

void ACT4::ACT4_Update() {}

void ACT4::ACT4_Remove() {
    if (plat::Stage* s = stage()) s->removeTick(this, &ACT4::ACT4_Update);
}

}  // namespace romp
