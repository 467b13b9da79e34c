/*
 * Drives a scene's gates, road vehicles and train smoke from shared tables. A Crossings object
 * picks out its scene's rows once; the set-up steps then put their start values on the clips, and
 * the tick steps compare clip frames with the rows. The open flags live in the scene and join the
 * two halves of a tick: the train's position sets them, and the holds read them. The stop frames
 * must be set before the first tick, because the holds read them from the vehicle.
 */
#include "scenes/Crossings.h"

#include "characters/MecaDropable.h"
#include "characters/MecaLoco.h"
#include "platform/random.h"
#include "props/Effects.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

using P = Playsound;

// closesAt is matched against the locomotive and opensAt against the last wagon, so a gate stays
// down while the train passes. The last row wraps round the end of the track: it closes at 405 and
// opens at 35. ACT4 starts Wagon3 on frame 1, short of 35, so that gate begins closed.
const std::vector<CrossingRow> kCrossings = {
    {"ACT1", "CrossingTopOpen", {"CrossingTop"}, 230, 300, "Wagon2", {}, true},
    {"ACT1", "CrossingBottomOpen", {"CrossingBottom"}, 60, 120, "Wagon2", {}, true},
    {"ACT2", "CrossingTopOpen", {"CrossingTop"}, 340, 410, "Wagon2", {}, true},
    {"ACT3", "CrossingTopOpen", {"CrossingTop"}, 285, 350, "Wagon2", {"Crossing_Poto_Top_Light"}, true},
    {"ACT3", "CrossingMidOpen", {"CrossingMid1", "CrossingMid2"}, 155, 250, "Wagon2",
     {"Crossing_Poto_Mid1_Light", "Crossing_Poto_Mid2_Light"}, true},
    {"ACT3", "CrossingBottomOpen", {"CrossingBottom"}, 75, 145, "Wagon2", {"Crossing_Poto_Bottom_Light"}, true},
    {"ACT4", "CrossingTopOpen", {"CrossingTop"}, 300, 395, "Wagon3", {}, true},
    {"ACT4", "CrossingBottomOpen", {"CrossingBottom"}, 405, 35, "Wagon3", {}, false},
};

// A stop frame of 0 with an empty flag means no second crossing, as for Car_B. The unclickable
// ranges need not contain the stop frame: Car_A is held on 80, inside 79 to 120, but Car_C on 105,
// just before 106 to 160.
const std::vector<VehicleRow> kVehicles = {
    {"ACT1", "Car_A", 130, 80, "CrossingTopOpen", 172, "CrossingBottomOpen", {{79, 120}, {171, 212}},
     &P::PlayCar_klaxon_A, &P::PlayCar_Stop_A},
    {"ACT2", "Car_B", 75, 230, "CrossingTopOpen", 0, "", {{229, 270}}, &P::PlayCar_klaxon_B, &P::PlayCar_Stop_B},
    {"ACT3", "Car_C", 90, 105, "CrossingMidOpen", 185, "CrossingBottomOpen", {{106, 160}, {186, 240}},
     &P::PlayCar_klaxon_C, &P::PlayCar_Stop_C},
    {"ACT3", "Car_D", 90, 200, "CrossingMidOpen", 105, "CrossingTopOpen", {{201, 255}, {106, 160}},
     &P::PlayCar_klaxon_A, &P::PlayCar_Stop_A},
    {"ACT4", "Truck_A", 95, 230, "CrossingTopOpen", 120, "CrossingBottomOpen", {{231, 290}, {121, 180}},
     &P::PlayTruck_klaxon_A, &P::PlayTruck_Stop_A},
};

const std::vector<SmokeRow> kSmoke = {
    {"ACT1", true, true, 50},
    {"ACT2", true, true, 50},
    {"ACT3", false, false, 0},
    {"ACT4", true, true, 30},
};

}  // namespace

const std::vector<CrossingRow>& crossingRows() { return kCrossings; }
const std::vector<VehicleRow>& vehicleRows() { return kVehicles; }

Crossings::Crossings(std::string_view scene) {
    for (auto& c : kCrossings)
        if (c.scene == scene) crossings_.push_back(&c);
    for (auto& v : kVehicles)
        if (v.scene == scene) vehicles_.push_back(&v);
    for (auto& s : kSmoke)
        if (s.scene == scene) smoke_ = &s;
}

namespace {
// A crossing's open flag, its gates sent to `gateLabel` (played through, or shown still), and
// its post lights, lit while it is closing or closed for a train.
void setCrossing(SceneClip& s, const CrossingRow& c, bool open, std::string_view gateLabel, bool play, bool lit) {
    if (bool* flag = s.crossingFlag(c.openFlag)) *flag = open;
    for (auto g : c.gates)
        if (plat::Clip* gate = s.clip(g)) play ? gate->gotoAndPlay(gateLabel) : gate->gotoAndStop(gateLabel);
    for (auto l : c.postLights)
        if (plat::DisplayObject* light = s.getChildByName(l)) light->setVisible(lit);
}
}  // namespace

void Crossings::setUpCrossings(SceneClip& s) const {
    for (const CrossingRow* c : crossings_)
        setCrossing(s, *c, c->openAtStart, c->openAtStart ? "Open" : "Closed", false, false);
}

void Crossings::setUpVehicles(SceneClip& s) const {
    for (const VehicleRow* v : vehicles_)
        if (auto* car = s.child<MecaDropable>(v->vehicle)) {
            car->gotoAndStop(v->startFrame);
            car->isMoving = false;
        }
}

void Crossings::setUpStopFrames(SceneClip& s) const {
    for (const VehicleRow* v : vehicles_)
        if (auto* car = s.child<MecaDropable>(v->vehicle)) {
            // The tick compares against these copies; the row's own numbers then only tell whether
            // the stop exists.
            car->Frame01 = v->frame01;
            car->Frame02 = v->frame02;
        }
}

void Crossings::holdDrawing(SceneClip& s) const {
    if (!smoke_ || !smoke_->holdsDrawing) return;
    plat::Clip* loco = s.clip("Locomotive");
    plat::Clip* anim = loco ? loco->clip("Anim") : nullptr;
    if (anim) anim->gotoAndStop(loco->currentFrame());
}

void Crossings::crossingsAndVehicles(SceneClip& s) const {
    auto* loco = s.child<MecaLoco>("Locomotive");
    if (!loco) return;
    // Only the sounds depend on this: flags, gates and lights change even if the train is standing
    // on the trigger frame.
    const bool running = loco->isMoving;

    // Closings run before holds: a vehicle reaching its stop frame as the gate closes is held.
    for (const CrossingRow* c : crossings_) {
        if (loco->currentFrame() != c->closesAt) continue;
        setCrossing(s, *c, false, "Closing", true, true);
        if (running) P::PlayCrossing_closed();
    }
    for (const CrossingRow* c : crossings_) {
        plat::Clip* last = s.clip(c->lastWagon);
        if (!last || last->currentFrame() != c->opensAt) continue;
        setCrossing(s, *c, true, "Opening", true, false);
        if (running) P::PlayCrossing_opened();
        // Whatever stands at this crossing's stop frame drives on.
        for (const VehicleRow* v : vehicles_) {
            auto* car = s.child<MecaDropable>(v->vehicle);
            if (!car) continue;
            // Picks the stop that belongs to this crossing: in ACT1, when the bottom gate opens,
            // Car_A gives its Frame02, 172. A vehicle that does not use the crossing gives 0 and
            // is left alone.
            int stopFrame = v->crossing01 == c->openFlag ? car->Frame01 : v->crossing02 == c->openFlag ? car->Frame02 : 0;
            // The flag is already true here, so the hold pass later in this tick does not catch
            // the vehicle again on the same frame.
            if (stopFrame && car->currentFrame() == stopFrame) {
                car->play();
                car->isMoving = true;
                v->horn();
            }
        }
    }
    for (const VehicleRow* v : vehicles_) {
        auto* car = s.child<MecaDropable>(v->vehicle);
        if (!car) continue;
        bool inRange = false;
        for (auto [from, to] : v->notClickable) inRange |= car->currentFrame() >= from && car->currentFrame() <= to;
        car->isClickable = !inRange;
    }
    for (const VehicleRow* v : vehicles_) {
        auto* car = s.child<MecaDropable>(v->vehicle);
        if (!car) continue;
        // An empty or unknown flag counts as open and so cannot hold a vehicle.
        auto closed = [&s](std::string_view flag) {
            bool* f = flag.empty() ? nullptr : s.crossingFlag(flag);
            return f && !*f;
        };
        int f = car->currentFrame();
        bool held = (v->frame01 && f == car->Frame01 && closed(v->crossing01)) ||
                    (v->frame02 && f == car->Frame02 && closed(v->crossing02));
        if (held) {
            car->stop();
            // isMoving is tested before it is cleared, so the sound marks the change from moving
            // to held and later ticks of the same hold stay silent.
            if (car->isMoving) v->stopSound();
            car->isMoving = false;
            car->isBlocked = true;
        } else {
            car->isBlocked = false;
        }
    }
}

void Crossings::smoke(SceneClip& s) const {
    if (!smoke_ || !smoke_->puffs) return;
    // The draw comes before the train is looked at, so a number is used up on each tick in a scene
    // with puffs, even with the train at rest. Only a 1 makes a puff.
    int draw = plat::randomInt(1, 7);
    auto* loco = s.child<MecaLoco>("Locomotive");
    if (draw != 1 || !loco || !loco->isMoving) return;
    plat::DisplayObject* anim = loco->getChildByName("Anim");
    auto puff = createEffect(s, "FX_Nuage");
    if (!anim || !puff) return;
    puff->name = "FX_Nuage";
    puff->setX(anim->x());
    puff->setY(anim->y() - smoke_->puffHeight);
    puff->setRotation(puff->rotation() + plat::randomInt(1, 45));
    // A copy: later colour changes do not reach this puff.
    puff->setColorTransform(s.FX_NuageColorTransform);
    // A tinted puff is one solid colour, lost against a sky or a sea of that colour: a light
    // rim of its own, untinted, just under it and moving with it, keeps its outline seen.
    if (!s.FX_NuageColorTransform.isIdentity())
        if (auto rim = createEffect(s, "FX_Nuage_Rim")) {
            rim->name = "FX_Nuage_Rim";
            rim->setX(puff->x());
            rim->setY(puff->y());
            rim->setRotation(puff->rotation());
            s.addChild(rim);
        }
    // Added after the rim so that it is drawn over it; in the other order the rim would cover the
    // tint.
    s.addChild(puff);
}

}  // namespace romp
