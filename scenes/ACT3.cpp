#include "scenes/ACT3.h"

#include <algorithm>
#include <string>

#include "characters/Perso.h"
#include "platform/random.h"
#include "platform/stage.h"
#include "props/Effects.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

using P = Playsound;

constexpr const char* kListeMeca[] = {"Rocket", "Elevator", "House_1", "House_2",
                                      "Car_C",  "Car_D",    "Wagon1",  "Wagon2"};
constexpr const char* kInStep[] = {"Car_C", "Car_D", "Wagon1", "Wagon2"};
// Lights and the vehicles they follow at night.
constexpr std::pair<const char*, const char*> kVehicleLights[] = {{"Locomotive_Light", "Locomotive"},
                                                                  {"Wagon1_Light", "Wagon1"},
                                                                  {"Wagon2_Light", "Wagon2"},
                                                                  {"Car_C_Light", "Car_C"},
                                                                  {"Car_D_Light", "Car_D"}};
// Props of the town outside the night list that would stay full bright in the darkened town:
// they take the filter of the track beside them, from nightfall to daybreak.
constexpr const char* kDarkenedWithTheTrack[] = {"Bumbers", "Brick_Big", "Brick_Small", "Brick_Tiny"};
// Train clips and their start frames.
constexpr std::pair<const char*, int> kTrainStart[] = {{"Locomotive", 60}, {"Locomotive_Light", 60},
                                                       {"Wagon1", 30},     {"Wagon1_Light", 30},
                                                       {"Wagon2", 1},      {"Wagon2_Light", 1}};

// The night list: "A/B" is the child B of A.
constexpr const char* kNight[] = {
    "Dancefloor1/Dalle", "Dancefloor2/Dalle", "Dancefloor3/Dalle", "Dancefloor4/Dalle", "Dancefloor5/Dalle",
    "Dancefloor6/Dalle", "Dancefloor7/Dalle", "Dancefloor8/Dalle", "Dancefloor9/Dalle", "Panneau_1/Panneau",
    "Panneau_2/Panneau", "FireWork_1/Fire", "FireWork_2/Fire", "FireWork_3/Fire", "Rocket_Bld", "Rocket",
    "Rocket_Base", "Elevator", "Rainbow/Rainbow", "House_1", "House_2", "Sapin/Arbre", "Lamp1/Lamp", "Lamp2/Lamp",
    "Lamp3/Lamp", "Aiguillage", "Car_C", "Car_D", "Circuit", "CrossingTop", "CrossingBottom", "CrossingMid1",
    "CrossingMid2", "Crossing_Poto_Mid2", "Crossing_Poto_Mid1", "Crossing_Poto_Top", "Crossing_Poto_Bottom",
    "Locomotive", "Wagon1", "Wagon2", "Mirou", "Lapin", "Cochon", "Renard", "Ecureuil", "Block_Rainbow",
    "Block_Sapin", "Block_Panneau_1", "Block_Panneau_2", "Block_House_1", "Block_House_2", "Block_Elevator",
    "Block_FireWork_1", "Block_FireWork_2", "Block_FireWork_3"};
// The light list.
constexpr const char* kLight[] = {
    "Dancefloor1/Light", "Dancefloor2/Light", "Dancefloor3/Light", "Dancefloor4/Light", "Dancefloor5/Light",
    "Dancefloor6/Light", "Dancefloor7/Light", "Dancefloor8/Light", "Dancefloor9/Light", "Panneau_1/Light",
    "Panneau_2/Light", "Rocket_Bld_Light", "Rocket_Light", "Rainbow/Light", "Sapin/Light", "Light_Mini_Halo",
    "Lamp1/Halo", "Lamp2/Halo", "Lamp3/Halo", "Car_C_Light", "Car_D_Light", "Locomotive_Light", "Wagon1_Light",
    "Wagon2_Light"};

}  // namespace

plat::Contract ACT3::contract() {
    plat::Contract c = sceneContract({"Locomotive_Light", "Wagon1_Light", "Wagon2_Light", "Car_C_Light", "Car_D_Light",
                                      "Rocket_Light", "Rocket_Bld_Light", "Lune", "Sky", "Fond", "Light_Mini_Halo",
                                      "Crossing_Poto_Top_Light", "Crossing_Poto_Mid1_Light",
                                      "Crossing_Poto_Mid2_Light", "Crossing_Poto_Bottom_Light"});
    // The night list names the rest, its props by their parts ("Lamp1/Lamp"), the characters again.
    for (std::string_view n : kNight) {
        // Without a slash, find gives npos and substr keeps the whole name, so "Lamp1/Lamp" yields
        // "Lamp1" and "Circuit" stays "Circuit".
        std::string owner(n.substr(0, n.find('/')));
        // Names already required are not added a second time, which matters for the characters.
        if (std::find(c.children.begin(), c.children.end(), owner) == c.children.end()) c.children.push_back(owner);
    }
    return c;
}

const plat::PropertyTable& ACT3::propertyTable() {
    // Built once, on the first call, and chained to the base clip's table. isNight and the two
    // lists belong to DayNightScene, which is not a DisplayObject, so lambdas cast down to ACT3
    // first. That cast is unchecked, so this table must be used with ACT3 objects alone.
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"CrossingTopOpen", &SceneClip::CrossingTopOpen}, {"CrossingMidOpen", &SceneClip::CrossingMidOpen},
        {"CrossingBottomOpen", &SceneClip::CrossingBottomOpen},
        {"FX_NuageColorTransform", &SceneClip::FX_NuageColorTransform},
        {"FX_LightColorTransform", &ACT3::FX_LightColorTransform}, {"Aiguillage_On", &ACT3::Aiguillage_On},
        {"listeMeca", &ACT3::listeMeca},
        {"isNight", [](const plat::DisplayObject& o) { return plat::toValue(static_cast<const ACT3&>(o).isNight); }},
        {"listeMecaNuit",
         [](const plat::DisplayObject& o) { return plat::toValue(static_cast<const ACT3&>(o).listeMecaNuit); }},
        {"listeMecaLight",
         [](const plat::DisplayObject& o) { return plat::toValue(static_cast<const ACT3&>(o).listeMecaLight); }},
    });
    return table;
}

ACT3::ACT3() : SceneClip("ACT3") {
    addFrameScript(1, [this] { setUp(); });
}

void ACT3::setUp() {
    // 1. The train stands on its start frames.
    for (auto [n, f] : kTrainStart)
        if (plat::Clip* c = clip(n)) c->gotoAndStop(f);
    if (auto* loco = child<MecaLoco>("Locomotive")) loco->isMoving = false;
    // 2. The cars and their lights stand on their start frames.
    rules_.setUpVehicles(*this);
    for (const VehicleRow* v : rules_.vehicles())
        if (plat::Clip* light = clip(std::string(v->vehicle) + "_Light")) light->gotoAndStop(v->startFrame);
    // 3. The elevator stands.
    if (auto* lift = child<MecaDropable>("Elevator")) {
        lift->gotoAndStop(50);
        lift->isMoving = false;
    }
    // 4. The crossings open, their post lights off; 5. the cars' stop frames.
    rules_.setUpCrossings(*this);
    rules_.setUpStopFrames(*this);
    // 6. A neutral light colour; 7. the mini halo off.
    FX_LightColorTransform = plat::ColorTransform{};
    if (plat::Clip* halo = clip("Light_Mini_Halo")) halo->gotoAndStop("OFF");
    // 8. The moon and its glow by day; 9. day, the switch normal.
    if (plat::Clip* moon = clip("Lune")) {
        moon->gotoAndPlay("Day");
        if (plat::Clip* glow = moon->clip("Light")) glow->gotoAndPlay("Day");
    }
    isNight = false;
    Aiguillage_On = false;
    // 10. The night and light lists, the lights off.
    buildLists();
    for (auto& weak : listeMecaLight)
        if (auto o = weak.lock()) o->setVisible(false);
    // 11. Every ride empty.
    hideCopies(kListeMeca, listeMeca);
    // 12. The rocket is dragged by its base or its light.
    for (const char* handle : {"Rocket_Base", "Rocket_Light"})
        if (plat::DisplayObject* h = getChildByName(handle)) {
            h->addEventListener(plat::EventType::TouchBegin, this, &ACT3::ACT3_Rocket_Drag);
            h->addEventListener(plat::EventType::TouchEnd, this, &ACT3::ACT3_Rocket_Drop);
        }
    dragByBody("Rocket", &ACT3::ACT3_Rocket_Drag);
    // 13. The tick; the scene rests on its frame.
    registerTick(&ACT3::ACT3_Update);
    stop();
}

void ACT3::buildLists() {
    // Emptied first, so that a second build does not enter objects twice.
    listeMecaNuit.clear();
    listeMecaLight.clear();
    // The names arrive as a reference to an array, which keeps its length for the loop, so one
    // lambda serves two lists of different sizes.
    auto fill = [this](auto& names, auto& list) {
        for (const char* n : names)
            if (plat::DisplayObject* o = find(n)) list.push_back(o->shared_from_this());
    };
    fill(kNight, listeMecaNuit);
    fill(kLight, listeMecaLight);
}

void ACT3::ACT3_Update() {
    // 1. Copies in step with the cars and the wagons.
    holdCopies(kInStep);
    // 2. At night the moon's glow and the vehicles' lights keep to their owners.
    if (isNight) {
        if (plat::Clip* moon = clip("Lune"))
            if (plat::Clip* glow = moon->clip("Light")) glow->gotoAndStop(moon->currentFrame());
        for (auto [light, owner] : kVehicleLights) {
            plat::Clip* l = clip(light);
            plat::Clip* o = clip(owner);
            if (l && o) l->gotoAndStop(o->currentFrame());
        }
    }
    if (plat::DisplayObject* track = getChildByName("Circuit"))
        for (const char* n : kDarkenedWithTheTrack)
            if (plat::DisplayObject* o = getChildByName(n); o && o->filters() != track->filters())
                o->setFilters(track->filters());
    // 3. Crossings and cars.
    rules_.crossingsAndVehicles(*this);
    // 4. The rocket and its light on their base.
    plat::Clip* base = clip("Rocket_Base");
    if (!base) return;
    follow("Rocket_Base", {"Rocket", "Rocket_Light"});
    // 5. A flame under the base, above everything else, never darkened.
    if (auto flame = createEffect(*this, "FX_Flame")) {
        flame->setX(base->x() + plat::randomInt(-8, 7));
        flame->setY(base->y() + 90 + plat::randomInt(-10, 9));
        flame->setRotation(plat::randomInt(-15, 14));
        // Flames stream over everything; they must not catch the touches meant for what lies beneath.
        flame->touchable = false;
        addChild(flame);
    }
}

void ACT3::ACT3_Rocket_Drag(plat::TouchEvent& e) {
    plat::Clip* base = clip("Rocket_Base");
    if (!base) return;
    // Adding them again raises them above the other children, in this order: the base lowest, then
    // the rocket, then its light.
    for (const char* n : {"Rocket_Base", "Rocket", "Rocket_Light"})
        if (plat::DisplayObject* c = getChildByName(n)) addChild(c->shared_from_this());
    // The base's own timeline waits during the drag; the drop starts it again.
    base->stop();
    // The drag belongs to this touch point, and the drop ends it by the ID of its own event.
    base->startTouchDrag(e.touchPointID, false);
    P::PlayRocket_Drag();
}

void ACT3::ACT3_Rocket_Drop(plat::TouchEvent& e) {
    plat::Clip* base = clip("Rocket_Base");
    if (!base) return;
    base->play();
    base->stopTouchDrag(e.touchPointID);
    P::PlayRocket_Drop();
    plat::Clip* building = clip("Rocket_Bld");
    plat::Clip* light = clip("Rocket_Bld_Light");
    // The base is tested rather than the rocket, because the rocket catches up only at the next
    // tick. A missing building counts as a miss.
    if (building && base->hitTestObject(*building)) {
        if (light) light->gotoAndPlay("ON");
        P::PlayRocket_On();
        return;
    }
    // The label has to be read before the jump to "OFF" below changes it. The sound is thus kept
    // for a rocket leaving a lit building, and a miss with the light already off is silent.
    if (light && light->currentLabel() == "ON") P::PlayRocket_Off();
    if (light) light->gotoAndPlay("OFF");
}

Aiguillage::Aiguillage() {
    // The rests on frames 1 and 26 listen for opposite touches, and frames 10 and 31 take those
    // listeners away during the change, so a further touch there does not restart it.
    addFrameScript(1, [this] {
        addEventListener(plat::EventType::TouchBegin, this, &Aiguillage::gotoON);
        stop();
    });
    addFrameScript(10, [this] { removeEventListener(plat::EventType::TouchBegin, this, &Aiguillage::gotoON); });
    // The flag turns partway through the change, not at the touch. A locomotive reaching its
    // branch before this frame still takes the long circuit; frame 37 does the same for the way
    // back.
    addFrameScript(16, [this] { setFlag(true); });
    addFrameScript(26, [this] {
        addEventListener(plat::EventType::TouchBegin, this, &Aiguillage::gotoNormal);
        stop();
    });
    addFrameScript(31, [this] { removeEventListener(plat::EventType::TouchBegin, this, &Aiguillage::gotoNormal); });
    addFrameScript(37, [this] { setFlag(false); });
}

void Aiguillage::setFlag(bool on) {
    // Under a parent that is not an ACT3, or with no parent, the cast gives null and the switch
    // moves without affecting a train.
    if (auto* town = dynamic_cast<ACT3*>(parent())) town->Aiguillage_On = on;
}

void Aiguillage::gotoON(plat::TouchEvent&) {
    P::PlayAiguillage_1();
    gotoAndPlay("to_ON");
}

void Aiguillage::gotoNormal(plat::TouchEvent&) {
    gotoAndPlay("to_Normal");
    P::PlayAiguillage_2();
}

void addCircuitActions(plat::Clip& c, RouteRule rule) {
    // The scripts are stored in the clip they point to, so the raw pointer lasts as long as they
    // do, provided the clip is not copied or moved.
    plat::Clip* self = &c;
    c.addFrameScript(kBranchFrame, [self, rule] {
        auto* town = dynamic_cast<ACT3*>(self->parent());
        // The long circuit is the fallback when the parent is not an ACT3 or there is no
        // locomotive.
        bool mini = false;
        if (town && rule == RouteRule::Switch) mini = town->Aiguillage_On;
        // Wagons ignore the switch, so throwing it while the train passes does not split the
        // train. At set-up the frames are 60, 30 and 1, so the locomotive is 30 frames ahead of
        // Wagon1 and has already chosen when that wagon branches.
        if (town && rule == RouteRule::Locomotive)
            if (plat::Clip* loco = town->clip("Locomotive")) mini = loco->currentLabel() == "Circuit_Mini";
        self->gotoAndPlay(mini ? "Circuit_Mini" : "Circuit_Maxi");
    });
    // Playing on from this label closes the loop, and the clip comes round to the branch again.
    c.addFrameScript(kRejoinFrame, [self] { self->gotoAndPlay("Aiguillage"); });
}

void registerTown(plat::ClassRegistry& r) {
    r.add<ACT3>("ACT3");
    r.add<Aiguillage>("Aiguillage");
    // The long route runs on from the branch frame to the rejoin frame; the short one lies after it.
    const plat::Contract circuit{
        {{"Aiguillage", 1}, {"Circuit_Mini", kRejoinFrame + 1}, {"Circuit_Maxi", kBranchFrame + 1}}, {}, kRejoinFrame};
    r.add<ACT3_Loco0>("ACT3_Loco0", circuit);
    r.add<ACT3_Loco_Light>("ACT3_Loco_Light", circuit);
    r.add<ACT3_Wagon0>("ACT3_Wagon0", circuit);
}

}  // namespace romp
