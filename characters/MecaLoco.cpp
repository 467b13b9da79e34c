/*
 * Starts and stops a train as one: a touch on the locomotive flips its isMoving flag and passes
 * the same play or stop to the wagons beside it in the scene.
 */
#include "characters/MecaLoco.h"

#include "sound/Playsound.h"

namespace romp {

void registerLocos(plat::ClassRegistry& r) {
    // The park's, the beach's and the countryside's locomotives add nothing of their own.
    static constexpr const char* kLocos[] = {"ACT1_Loco", "ACT2_Loco", "ACT4_Loco0"};
    // All three names share one class, so a locomotive without behaviour of its own needs only its
    // name in the list.
    r.addRows<MecaLoco>(kLocos);
}

const plat::PropertyTable& MecaLoco::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        plat::childProperty("Anim"), {"isMoving", &MecaLoco::isMoving}
    });
    return table;
}

MecaLoco::MecaLoco() {
    addEventListener(plat::EventType::TouchBegin, this, &MecaLoco::MoveLocomotive);
}

void MecaLoco::MoveLocomotive(plat::TouchEvent&) {
    plat::Clip* scene = parent();
    // Applies one Clip operation to whichever of the three wagons the scene has, skipping absent
    // ones.
    auto each = [scene](void (plat::Clip::*op)()) {
        if (!scene) return;
        for (const char* w : {"Wagon1", "Wagon2", "Wagon3"})
            if (plat::Clip* c = scene->clip(w)) (c->*op)();
    };
    // The flag begins as true, so the first touch stops the train.
    if (!isMoving) {
        Playsound::PlayTrain_Choo();
        play();
        each(&plat::Clip::play);
        isMoving = true;
    } else {
        Playsound::PlayTrain_Stop();
        stop();
        each(&plat::Clip::stop);
        isMoving = false;
    }
}

}  // namespace romp
