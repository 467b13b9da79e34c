#include "scenes/ACT4.h"

#include "characters/MecaDropable.h"
#include "characters/MecaLoco.h"
#include "platform/stage.h"

namespace romp {

namespace {

constexpr const char* kListeMeca[] = {"Chaise1", "Chaise2", "Truck_A", "Wagon1", "Wagon2", "Wagon3"};
constexpr const char* kInStep[] = {"Truck_A", "Wagon1", "Wagon2", "Wagon3"};
// The train stands spaced along the track: each car and its start frame.
constexpr std::pair<const char*, int> kTrainStart[] = {{"Wagon1", 50}, {"Wagon2", 25}, {"Wagon3", 1}};
constexpr int kLocoStart = 75;

}  // namespace

plat::Contract ACT4::contract() {
    return sceneContract({"Locomotive", "Wagon1",   "Wagon2",   "Wagon3",   "CrossingTop", "CrossingBottom",
                          "Truck_A",    "Chaise1",  "Chaise2",  "Table",    "Factory",     "Gear1",
                          "Gear2",      "Gear3",    "WindMill", "Cloud1",   "Cloud2",      "Cloud3",
                          "Flower_1",   "Flower_2", "Flower_3", "Fruit_1",  "Fruit_2",     "Fruit_3",
                          "Tree_1",     "Tree_2",   "Clou_1",   "Clou_2",   "Clou_3",      "Arche",
                          "Arche_Bottom", "Pyramide", "Panneau_1", "Numero_1", "Numero_2", "Numero_3"});
}

const plat::PropertyTable& ACT4::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"listeMeca", &ACT4::listeMeca}, {"CrossingTopOpen", &SceneClip::CrossingTopOpen},
        {"CrossingBottomOpen", &SceneClip::CrossingBottomOpen},
        {"FX_NuageColorTransform", &SceneClip::FX_NuageColorTransform}
    });
    return table;
}

ACT4::ACT4() : SceneClip("ACT4") {
    addFrameScript(1, [this] { setUp(); });
}

void ACT4::setUp() {
    // 1. The train stands across the bottom crossing.
    if (auto* loco = child<MecaLoco>("Locomotive")) {
        loco->gotoAndStop(kLocoStart);
        loco->isMoving = false;
    }
    for (auto [wagon, frame] : kTrainStart)
        if (plat::Clip* w = clip(wagon)) w->gotoAndStop(frame);
    // 2. The truck on its start frame; 3. the top gate open, the bottom one closed; 4. its stop frames.
    rules_.setUpVehicles(*this);
    rules_.setUpCrossings(*this);
    rules_.setUpStopFrames(*this);
    // 5. Neutral smoke; 6. gear 3 starts on its screw.
    FX_NuageColorTransform = plat::ColorTransform{};
    if (plat::DisplayObject* g = getChildByName("Gear3")) g->setVisible(false);
    // 7. Every ride is empty; 8. the tick.
    hideCopies(kListeMeca, listeMeca);
    registerTick(&ACT4::ACT4_Update);
    stop();
}

void ACT4::ACT4_Update() {
    rules_.holdDrawing(*this);
    holdCopies(kInStep);
    // The table is set while both chairs are taken.
    auto* c1 = child<MecaDropable>("Chaise1");
    auto* c2 = child<MecaDropable>("Chaise2");
    if (plat::Clip* table = clip("Table")) table->gotoAndStop(c1 && c2 && !c1->IsEmpty && !c2->IsEmpty ? "ON" : "OFF");
    rules_.smoke(*this);
    rules_.crossingsAndVehicles(*this);
}

}  // namespace romp
