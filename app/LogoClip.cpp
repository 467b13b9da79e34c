/*
 * The root waits, stopped at its frame 10, until frame 109 here releases it.
 */
#include "app/LogoClip.h"

#include "sound/Playsound.h"

namespace romp {

LogoClip::LogoClip() {
    addFrameScript(84, [] { Playsound::PlayPanneau_A(); });
    addFrameScript(109, [this] {
        if (plat::Clip* main = root()) main->gotoAndPlay("Opening");
        stop();
    });
}

}  // namespace romp
