#include "scenes/ACT2.h"

#include <iterator>

#include "characters/MecaDropable.h"
#include "characters/MecaLoco.h"
#include "characters/Perso.h"
#include "platform/random.h"
#include "platform/stage.h"
#include "props/Effects.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

using P = Playsound;

// Rides whose copies the set-up hides.
constexpr const char* kListeMeca[] = {"Bench",  "Liane_1", "Bush_1", "Bush_2", "Boat",   "Bouee1", "Bouee2",
                                      "Car_B",  "Plane",   "Wagon1", "Wagon2", "Towel1", "Towel2", "Towel3"};
// Rides whose copies the tick holds on the ride's frame (the towels' copies keep their own).
constexpr const char* kInStep[] = {"Liane_1", "Bush_1", "Bush_2", "Car_B", "Wagon1", "Wagon2"};

}  // namespace

plat::Contract ACT2::contract() {
    // the rides of listeMeca, and what else the set-up, the tick and the handlers reach
    plat::Contract c = sceneContract({std::begin(kListeMeca), std::end(kListeMeca)});
    for (const char* n : {"Locomotive", "Locomotive.Anim", "CrossingTop", "Plane_Helice", "Sea", "Sea.Plouf",
                          "Parasol2.Parasol", "Parasol3.Parasol"})
        c.children.push_back(n);
    return c;
}

const plat::PropertyTable& ACT2::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"listeMeca", &ACT2::listeMeca}, {"CrossingTopOpen", &SceneClip::CrossingTopOpen},
        {"FX_NuageColorTransform", &SceneClip::FX_NuageColorTransform}, {"TouchSeaNumber", &ACT2::TouchSeaNumber}
    });
    return table;
}

ACT2::ACT2() : SceneClip("ACT2") {
    addFrameScript(1, [this] { setUp(); });
}

void ACT2::setUp() {
    // 1. The train stands, spaced along the track.
    if (auto* loco = child<MecaLoco>("Locomotive")) {
        loco->gotoAndStop(244);
        loco->isMoving = false;
    }
    if (plat::Clip* w = clip("Wagon1")) w->gotoAndStop(222);
    if (plat::Clip* w = clip("Wagon2")) w->gotoAndStop(200);
    // 2. The car stands on its start frame.
    rules_.setUpVehicles(*this);
    // 3. The boat lies still.
    if (auto* boat = child<MecaDropable>("Boat")) {
        boat->gotoAndStop(200);
        boat->isMoving = false;
    }
    // 4. The buoys bob out of step, each from a frame of its own.
    for (const char* b : {"Bouee1", "Bouee2"})
        if (plat::Clip* buoy = clip(b)) buoy->gotoAndPlay(plat::randomInt(1, 100));
    // 5. Two parasols start closed.
    for (const char* p : {"Parasol2", "Parasol3"}) {
        plat::Clip* wrapper = clip(p);
        if (plat::Clip* parasol = wrapper ? wrapper->clip("Parasol") : nullptr) parasol->gotoAndStop("OFF");
    }
    // 6. The crossing opens; 7. the car's stop frame; 8. neutral smoke; 9. no touch of the sea yet.
    rules_.setUpCrossings(*this);
    rules_.setUpStopFrames(*this);
    FX_NuageColorTransform = plat::ColorTransform{};
    TouchSeaNumber = 0;
    // 10. Every ride is empty.
    hideCopies(kListeMeca, listeMeca);
    // 11. The plane can be dragged by its propeller clip, the sea touched.
    if (plat::DisplayObject* helice = getChildByName("Plane_Helice")) {
        helice->addEventListener(plat::EventType::TouchBegin, this, &ACT2::ACT2_Plane_Drag);
        helice->addEventListener(plat::EventType::TouchEnd, this, &ACT2::ACT2_Plane_Drop);
    }
    dragByBody("Plane", &ACT2::ACT2_Plane_Drag);
    if (plat::DisplayObject* sea = getChildByName("Sea"))
        sea->addEventListener(plat::EventType::TouchBegin, this, &ACT2::OnTouchSea);
    // 12. The tick; the scene rests on its frame.
    registerTick(&ACT2::ACT2_Update);
    stop();
}

void ACT2::ACT2_Update() {
    // 1. The locomotive's drawing.
    rules_.holdDrawing(*this);
    // 2. Copies in step with their rides.
    holdCopies(kInStep);
    // 3. Smoke; 4. the crossing and the car.
    rules_.smoke(*this);
    rules_.crossingsAndVehicles(*this);
    // 5. The plane flies on its propeller clip's frame and place.
    follow("Plane_Helice", {"Plane"});
}

void ACT2::ACT2_Plane_Drag(plat::TouchEvent& e) {
    plat::Clip* plane = clip("Plane");
    plat::Clip* helice = clip("Plane_Helice");
    if (!helice) return;
    if (plane) addChild(plane->shared_from_this());
    addChild(helice->shared_from_this());
    helice->startTouchDrag(e.touchPointID, false);
    P::PlayPlane_Drag();
}

void ACT2::ACT2_Plane_Drop(plat::TouchEvent& e) {
    if (plat::Clip* helice = clip("Plane_Helice")) helice->stopTouchDrag(e.touchPointID);
    P::PlayPlane_Drop();
}

void ACT2::OnTouchSea(plat::TouchEvent& e) {
    auto keep = shared_from_this();
    plat::Clip* sea = clip("Sea");
    // Splash and fish come where this finger touched, whichever finger is the pointer.
    const plat::Point at{e.stageX, e.stageY};
    if (plat::Clip* splash = sea ? sea->clip("Plouf") : nullptr) {
        if (auto* emitter = dynamic_cast<Emitter*>(splash)) emitter->aimAt(at);
        splash->gotoAndPlay("ON");
    }
    ++TouchSeaNumber;
    P::PlayOneOf({&P::PlayWater_Big_Splash_1, &P::PlayWater_Big_Splash_2, &P::PlayWater_Big_Splash_3});
    if (TouchSeaNumber != 3) return;
    TouchSeaNumber = 0;
    auto fish = createEffect(*this, "FX_Fish_A");
    plat::Stage* s = stage();
    if (!fish || !s) return;
    fish->name = "FX_Fish_A";
    fish->setX(at.x);
    fish->setY(at.y);
    addChild(fish);
}

}  // namespace romp
