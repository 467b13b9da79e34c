#include "app/registry.h"

#include "app/ACT0_Title.h"
#include "app/Buttons.h"
#include "app/LogoClip.h"
#include "app/MainTimeline.h"
#include "app/Panneau_ACT.h"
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
#include "props/TouchProps.h"
#include "scenes/CrossingGate.h"
#include "scenes/Factory.h"
#include "scenes/MecaBalle.h"
#include "scenes/MecaBridge.h"
#include "scenes/RevealBlocks.h"

namespace romp {

void registerClasses(plat::ClassRegistry& r) {
    // Shell
    r.add<MainTimeline>("MainTimeline", MainTimeline::contract());
    r.add<LogoClip>("LogoClip", LogoClip::contract());
    r.add<Transition>("Transition", Transition::contract());
    registerPanneaux(r);
    r.add<BT_Home>("BT_Home");
    r.add<BT_Musique>("BT_Musique", BT_Musique::contract());
    r.add<Note>("Note", Note::contract());
    r.add<Titre>("Titre", Titre::contract());
    r.add<ACT0_Title>("ACT0_Title", ACT0_Title::contract());
    registerTitleToys(r);
    // The quit dialog's own resource
    r.add<QuitDialog>("QuitDialog", QuitDialog::contract());
    // Characters
    registerPersos(r);
    // Rides and trains
    registerRides(r);
    registerLocos(r);
    // Scenes
    r.add<ACT1>("ACT1", ACT1::contract());
    r.add<ACT2>("ACT2", ACT2::contract());
    r.add<ACT3>("ACT3", ACT3::contract());
    r.add<ACT4>("ACT4", ACT4::contract());
    registerBlocks(r);
    registerFactory(r);
    r.add<CrossingGate>("CrossingGate", CrossingGate::contract());
    r.add<MecaBalle>("MecaBalle");
    r.add<MecaBridge>("MecaBridge", MecaBridge::contract());
    // Props
    registerSequences(r);
    registerBalloons(r);
    registerComeBackProps(r);
    registerRainClouds(r);
    registerTouchProps(r);
    // Effects and emitters
    registerEffects(r);
}

}  // namespace romp
