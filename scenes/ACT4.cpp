#include "scenes/ACT4.h"

namespace romp {

ACT4::ACT4() : SceneClip("ACT4") { restAndTick(&ACT4::ACT4_Update); }

void ACT4::ACT4_Update() {}

}  // namespace romp
