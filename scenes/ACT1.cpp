#include "scenes/ACT1.h"

#include "characters/MecaDropable.h"
#include "characters/MecaLoco.h"
#include "characters/Perso.h"
#include "platform/stage.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

// Rides whose copies the set-up hides.
constexpr const char* kListeMeca[] = {"Tourniquet", "Marelle",  "Wagon1",    "Wagon2",    "Montgolfiere",
                                      "Car_A",      "Balancoire", "Toboggan", "Cheval",    "TapeCul_A",
                                      "TapeCul_B",  "Bush_1",   "Bush_2",    "Train_Station"};
// Rides whose copies the tick holds on the ride's frame (not the basket, not the car).
constexpr const char* kInStep[] = {"Tourniquet", "Marelle",   "Wagon1", "Wagon2", "Balancoire", "Cheval",
                                   "Toboggan",   "TapeCul_A", "TapeCul_B", "Bush_1", "Bush_2", "Train_Station"};
constexpr const char* kBunches[] = {"Groseile_1", "Groseile_2", "Groseile_3", "Groseile_4", "Groseile_5"};
constexpr const char* kBridges[] = {"Bridge_1_Top", "Bridge_1_Down", "Bridge_2_Top",
                                    "Bridge_2_Down", "Bridge_3_Top", "Bridge_3_Down"};

}  // namespace

plat::Contract ACT1::contract() {
    plat::Contract c = sceneContract(
        {"Locomotive", "Wagon1",     "Wagon2",       "CrossingTop",  "CrossingBottom", "Car_A",
         "Train_Station", "Tourniquet", "Marelle",  "Balancoire",   "Cheval",         "Toboggan",
         "TapeCul_A",  "TapeCul_B",  "Bush_1",       "Bush_2",       "Montgolfiere",   "Montgolfiere_Balloon",
         "Balle",      "Balle_Shadow", "Tree_1",     "Tree_2",       "Baloon1",        "Baloon2",
         "Baloon3",    "Baloon4",    "Clock",        "Panneau_1",    "Panneau_2"});
    for (const char* b : kBridges) c.children.push_back(b);
    return c;
}

const plat::PropertyTable& ACT1::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"listeMeca", &ACT1::listeMeca}, {"CrossingTopOpen", &SceneClip::CrossingTopOpen},
        {"CrossingBottomOpen", &SceneClip::CrossingBottomOpen},
        {"FX_NuageColorTransform", &SceneClip::FX_NuageColorTransform}
    });
    return table;
}

ACT1::ACT1() : SceneClip("ACT1") {
    // The bridges are drawn through the root's projection, at their place.
    for (const char* b : kBridges)
        if (plat::DisplayObject* half = getChildByName(b)) half->setPlacement3D(plat::Placement3D{0, 0, 0});
    addFrameScript(1, [this] { setUp(); });
}

void ACT1::setUp() {
    // 1. The train stands, spaced along the track.
    if (auto* loco = child<MecaLoco>("Locomotive")) {
        loco->gotoAndStop(50);
        loco->isMoving = false;
    }
    if (plat::Clip* w = clip("Wagon1")) w->gotoAndStop(25);
    if (plat::Clip* w = clip("Wagon2")) w->gotoAndStop(1);
    // 2. The car stands on its start frame.
    rules_.setUpVehicles(*this);
    // 3. The seesaw is still.
    if (plat::Clip* t = clip("TapeCul_A")) t->stop();
    if (plat::Clip* t = clip("TapeCul_B")) t->stop();
    // 4. Every ride is empty.
    hideCopies(kListeMeca, listeMeca);
    // 5. Both crossings open; 6. the car's stop frames; 7. neutral smoke.
    rules_.setUpCrossings(*this);
    rules_.setUpStopFrames(*this);
    FX_NuageColorTransform = plat::ColorTransform{};
    // 8. The hot-air balloon can be dragged.
    if (plat::DisplayObject* b = getChildByName("Montgolfiere_Balloon")) {
        b->addEventListener(plat::EventType::TouchBegin, this, &ACT1::ACT1_Montgolfiere_Drag);
        b->addEventListener(plat::EventType::TouchEnd, this, &ACT1::ACT1_Montgolfiere_Drop);
    }
    // 9. The tick; 10. the scene rests on its frame.
    registerTick(&ACT1::ACT1_Update);
    stop();
}

void ACT1::ACT1_Update() {
    // 1. The ball's shadow.
    plat::DisplayObject* ball = getChildByName("Balle");
    if (plat::DisplayObject* shadow = getChildByName("Balle_Shadow"); shadow && ball) shadow->setX(ball->x());
    // 2. The locomotive's drawing.
    rules_.holdDrawing(*this);
    // 3. Copies in step with their rides.
    holdCopies(kInStep);
    // 4. Crossings and the car; 5. smoke.
    rules_.crossingsAndVehicles(*this);
    rules_.smoke(*this);
    // 6. The station calls the train that passes it, once per pass: the locomotive stays
    // inside for longer than the call, which would otherwise run again.
    auto* station = clip("Train_Station");
    auto* loco = child<MecaLoco>("Locomotive");
    bool inside = station && loco && station->hitTestObject(*loco);
    if (inside && !stationCalled_ && station->currentLabel() == "ON" && loco->isMoving) {
        station->gotoAndPlay("LocoInside");
        Playsound::PlayTrain_In_Station();
        stationCalled_ = true;
    }
    if (!inside) stationCalled_ = false;
    // 7. The berries sway with their trees.
    for (const char* t : {"Tree_1", "Tree_2"}) {
        plat::Clip* wrapper = clip(t);
        plat::Clip* tree = wrapper ? wrapper->clip("TheTree") : nullptr;
        if (!tree) continue;
        for (const char* n : kBunches)
            if (plat::Clip* b = tree->clip(n)) b->gotoAndStop(tree->currentFrame());
    }
    // 8. The basket hangs under the balloon.
    follow("Montgolfiere_Balloon", {"Montgolfiere"});
}

void ACT1::ACT1_Montgolfiere_Drag(plat::TouchEvent& e) {
    plat::Clip* basket = clip("Montgolfiere");
    plat::Clip* balloon = clip("Montgolfiere_Balloon");
    if (!balloon) return;
    if (basket) addChild(basket->shared_from_this());
    addChild(balloon->shared_from_this());
    balloon->stop();
    balloon->startTouchDrag(e.touchPointID, false);
    Playsound::PlayMontgolfiere_Drag();
}

void ACT1::ACT1_Montgolfiere_Drop(plat::TouchEvent& e) {
    plat::Clip* balloon = clip("Montgolfiere_Balloon");
    if (!balloon) return;
    balloon->stopTouchDrag(e.touchPointID);
    balloon->play();
    Playsound::PlayMontgolfiere_Drop();
}

}  // namespace romp
