#include "scenes/ACT2.h"

namespace romp {

ACT2::ACT2() : SceneClip("ACT2") { restAndTick(&ACT2::ACT2_Update); }

void ACT2::ACT2_Update() {}

}  // namespace romp
