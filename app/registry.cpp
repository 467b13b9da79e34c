#include "app/registry.h"

#include "app/ACT0_Title.h"
#include "app/Buttons.h"
#include "app/LogoClip.h"
#include "app/MainTimeline.h"
#include "app/Panneau_ACT.h"
#include "app/ParentalGate.h"
#include "app/QuitDialog.h"
#include "app/TitleToys.h"
#include "app/Transition.h"
#include "characters/MecaLoco.h"
#include "characters/Perso.h"
#include "characters/RideAnimations.h"
#include "props/Effects.h"
#include "scenes/ACT1.h"
#include "scenes/ACT2.h"
#include "scenes/ACT3.h"
#include "scenes/ACT4.h"
#include "props/Balloons.h"
#include "props/ComeBackProps.h"
#include "props/RainClouds.h"
#include "props/SteppedSequences.h"
#include "props/SwitchProps.h"
#include "props/Tresor.h"
#include "props/TouchProps.h"
#include "scenes/CrossingGate.h"
#include "scenes/Factory.h"
#include "scenes/DayNight.h"
#include "scenes/MatchingDials.h"
#include "scenes/MecaBalle.h"
#include "scenes/MecaBridge.h"
#include "scenes/RevealBlocks.h"

namespace romp {

void registerClasses(plat::ClassRegistry& r) {
    // Shell
    r.add<MainTimeline>("MainTimeline");
    r.add<LogoClip>("LogoClip");
    r.add<Transition>("Transition");
    registerPanneaux(r);
    r.add<BT_Home>("BT_Home");
    r.add<BT_Musique>("BT_Musique");
    r.add<Note>("Note");
    r.add<Titre>("Titre");
    r.add<ACT0_Title>("ACT0_Title");
    registerTitleToys(r);
    // The quit dialog's own resource
    r.add<QuitDialog>("QuitDialog");
    registerParentalGate(r);
    // Characters
    registerPersos(r);
    // Rides and trains
    registerRides(r);
    registerLocos(r);
    // Scenes
    r.add<ACT1>("ACT1");
    r.add<ACT2>("ACT2");
    registerTown(r);
    registerDayNight(r);
    registerMatchingDials(r);
    r.add<ACT4>("ACT4");
    registerBlocks(r);
    registerFactory(r);
    r.add<CrossingGate>("CrossingGate");
    r.add<MecaBalle>("MecaBalle");
    r.add<MecaBridge>("MecaBridge");
    // Effects and emitters, before the families: a family that adds to an effect row (the
    // raindrop's landing) registers its class under the same name, which replaces the row's.
    registerEffects(r);
    // Props
    registerSequences(r);
    registerBalloons(r);
    registerComeBackProps(r);
    registerRainClouds(r);
    registerTouchProps(r);
    registerSwitchProps(r);
    registerTresor(r);
}

}  // namespace romp
