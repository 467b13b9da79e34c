/*
 * Decides what a ride does when touched, from a constant table keyed by the ride's instance name.
 * The touch handler finds its row, applies the row's rule to the ride or its siblings, then either
 * hands passengers back or plays the touch animation, and picks the sound last. IsEmpty and the
 * five aboard flags say which of those two happens; the code here only resets them, during the
 * hand-back. isMoving is both read and changed by the rules, so the order of the steps decides
 * which sound is heard.
 */
#include "characters/MecaDropable.h"

#include <array>

#include "characters/Perso.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

using P = Playsound;
using B = RideBehaviour;

// Behaviour by instance name.
const std::array<RideBehaviour, 37> kRides = {{
    {"Car_A", "ACT1", B::Vehicle, B::MovingOrBlocked, &P::PlayCar_klaxon_A, &P::PlayCar_Stop_A, &P::PlayWood_Drop},
    {"Car_B", "ACT2", B::Vehicle, B::MovingOrBlocked, &P::PlayCar_klaxon_B, &P::PlayCar_Stop_B, &P::PlayWood_Drop},
    {"Car_C", "ACT3", B::Vehicle, B::MovingOrBlocked, &P::PlayCar_klaxon_C, &P::PlayCar_Stop_C, &P::PlayWood_Drop},
    {"Car_D", "ACT3", B::Vehicle, B::MovingOrBlocked, &P::PlayCar_klaxon_A, &P::PlayCar_Stop_A, &P::PlayWood_Drop},
    {"Truck_A", "ACT4", B::Vehicle, B::MovingOrBlocked, &P::PlayTruck_klaxon_A, &P::PlayTruck_Stop_A, &P::PlayWood_Drop},
    {"Boat", "ACT2", B::Vehicle, B::MovingOrBlocked, &P::PlayBoat_Start, &P::PlayBoat_Stop, &P::PlayBoat_Inside},
    {"Elevator", "ACT3", B::Vehicle, B::MovingOnly, &P::PlayHouse_Max, &P::PlayHouse_Min, &P::PlayWood_Drop},
    {"House_1", "ACT3", B::Step, B::One, &P::PlayHouse_A, nullptr, &P::PlayWood_Drop},
    {"House_2", "ACT3", B::Step, B::One, &P::PlayHouse_A, nullptr, &P::PlayWood_Drop},
    {"Towel1", "ACT2", B::StepAndColourMatch, B::One, &P::PlayTowel_Touch, nullptr, &P::PlayWood_Drop},
    {"Towel2", "ACT2", B::StepAndColourMatch, B::One, &P::PlayTowel_Touch, nullptr, &P::PlayWood_Drop},
    {"Towel3", "ACT2", B::StepAndColourMatch, B::One, &P::PlayTowel_Touch, nullptr, &P::PlayWood_Drop},
    {"LightHouse", "", B::Step, B::One, nullptr, nullptr, &P::PlayWood_Drop},
    {"TapeCul_A", "ACT1", B::Seesaw, B::One, &P::PlayBongos_5, nullptr, &P::PlayWood_Drop},
    {"TapeCul_B", "ACT1", B::Seesaw, B::One, &P::PlayBongos_5, nullptr, &P::PlayWood_Drop},
    {"Wagon1", "ACT1 ACT2 ACT3 ACT4", B::Wagon, B::One, &P::PlayWagon_A, nullptr, &P::PlayTrain_Under_Bridge},
    {"Wagon2", "ACT1 ACT2 ACT3 ACT4", B::Wagon, B::One, &P::PlayWagon_A, nullptr, &P::PlayTrain_Under_Bridge},
    {"Wagon3", "ACT4", B::Wagon, B::One, &P::PlayWagon_A, nullptr, &P::PlayTrain_Under_Bridge},
    {"Balancoire", "ACT1", B::TouchWhenEmpty, B::One, &P::PlayBongos_3, nullptr, &P::PlayWood_Drop},
    {"Toboggan", "ACT1", B::TouchWhenEmpty, B::One, &P::PlayBongos_1, nullptr, &P::PlayWood_Drop},
    {"Cheval", "ACT1", B::TouchWhenEmpty, B::One, &P::PlayBongos_2, nullptr, &P::PlayWood_Drop},
    {"Tourniquet", "ACT1", B::TouchWhenEmpty, B::One, &P::PlayHouse_A, nullptr, &P::PlayWood_Drop},
    {"Train_Station", "ACT1", B::TouchWhenEmpty, B::One, nullptr, nullptr, &P::PlayWood_Drop},
    {"Bush_1", "ACT1 ACT2", B::TouchWhenEmpty, B::One, nullptr, nullptr, &P::PlayBush},
    {"Bush_2", "ACT1 ACT2", B::TouchWhenEmpty, B::One, nullptr, nullptr, &P::PlayBush},
    {"Bush_3", "", B::TouchWhenEmpty, B::One, nullptr, nullptr, &P::PlayWood_Drop},
    {"Liane_1", "ACT2", B::TouchWhenEmpty, B::One, nullptr, nullptr, &P::PlayWood_Drop},
    {"Liane_2", "", B::TouchWhenEmpty, B::One, nullptr, nullptr, &P::PlayWood_Drop},
    {"Montgolfiere", "ACT1", B::None, B::One, &P::PlayMontgolfiere_Nacelle, nullptr, &P::PlayWood_Drop},
    {"Marelle", "ACT1", B::None, B::One, &P::PlayBongos_2, nullptr, &P::PlayWood_Drop},
    {"Bouee1", "ACT2", B::None, B::One, &P::PlayBouee, nullptr, &P::PlayWood_Drop},
    {"Bouee2", "ACT2", B::None, B::One, &P::PlayBouee, nullptr, &P::PlayWood_Drop},
    {"Chaise1", "ACT4", B::None, B::One, &P::PlayBongos_3, nullptr, &P::PlayWood_Drop},
    {"Chaise2", "ACT4", B::None, B::One, &P::PlayBongos_3, nullptr, &P::PlayWood_Drop},
    {"Bench", "ACT2", B::None, B::One, nullptr, nullptr, &P::PlayWood_Drop},
    {"Plane", "ACT2", B::None, B::One, nullptr, nullptr, &P::PlayPlane_Inside},
    {"Rocket", "ACT3", B::None, B::One, nullptr, nullptr, &P::PlayRocket_Inside},
}};

// Hand-back order of the passengers.
constexpr std::array<std::string_view, 5> kHandBackOrder = {"Mirou", "Cochon", "Lapin", "Renard", "Ecureuil"};

}  // namespace

// Linear search by exact, case-sensitive name. The pointer leads into the constant table, so it
// stays valid and callers never free it; they must handle null for a name without a row.
const RideBehaviour* rideBehaviour(std::string_view name) {
    for (auto& r : kRides)
        if (r.name == name) return &r;
    return nullptr;
}

// Built on the first call and shared by all rides, chained to the Clip's own table. A new public
// flag has to be added here as well to be reachable by name.
const plat::PropertyTable& MecaDropable::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        plat::childProperty("Cochon"), plat::childProperty("Collision"), plat::childProperty("Ecureuil"),
        plat::childProperty("Lapin"), plat::childProperty("Mirou"), plat::childProperty("Plouf"),
        plat::childProperty("Renard"), {"IsEmpty", &MecaDropable::IsEmpty},
        {"MirouInside", &MecaDropable::MirouInside}, {"LapinInside", &MecaDropable::LapinInside},
        {"CochonInside", &MecaDropable::CochonInside}, {"RenardInside", &MecaDropable::RenardInside},
        {"EcureuilInside", &MecaDropable::EcureuilInside}, {"isAnimated", &MecaDropable::isAnimated},
        {"isMoving", &MecaDropable::isMoving}, {"isClickable", &MecaDropable::isClickable},
        {"isBlocked", &MecaDropable::isBlocked}, {"Frame01", &MecaDropable::Frame01},
        {"Frame02", &MecaDropable::Frame02}
    });
    return table;
}

MecaDropable::MecaDropable() {
    OnLoad();
    addEventListener(plat::EventType::TouchBegin, this, &MecaDropable::onTouch);
}

void MecaDropable::OnLoad() {
    // The name must already be set when the constructor gets here: with no matching row isAnimated
    // stays false and a touch on the empty ride never jumps to "Touch".
    const RideBehaviour* b = rideBehaviour(name);
    isAnimated = b && b->isAnimated();
}

namespace {
// Each character's aboard flag on a ride, by the character's instance name.
struct Seat {
    std::string_view character;
    // A pointer to member rather than to a flag, so one constant table serves every ride;
    // insideFlag binds it to its own object.
    bool MecaDropable::*inside;
};
constexpr Seat kSeats[] = {{"Mirou", &MecaDropable::MirouInside},
                           {"Cochon", &MecaDropable::CochonInside},
                           {"Lapin", &MecaDropable::LapinInside},
                           {"Ecureuil", &MecaDropable::EcureuilInside},
                           {"Renard", &MecaDropable::RenardInside}};
}  // namespace

// The result points into this ride, so writing through it changes the flag itself, and it must not
// outlive the ride.
bool* MecaDropable::insideFlag(std::string_view c) {
    for (const Seat& s : kSeats)
        if (s.character == c) return &(this->*s.inside);
    return nullptr;
}

void MecaDropable::onTouch(plat::TouchEvent& e) {
    // Holds the ride alive until the handler returns, even if a call below drops another reference
    // to it.
    auto keep = shared_from_this();
    const RideBehaviour* b = rideBehaviour(name);
    const RideBehaviour::Rule rule = b ? b->rule : RideBehaviour::None;
    plat::Clip* siblings = parent();

    // 1. Vehicles start and stop on a touch while empty and clickable.
    if (rule == RideBehaviour::Vehicle) {
        // A blocked vehicle fails this test and falls to the branch below, so a touch can stop it
        // but not start it. For example, an empty, clickable, unblocked Car_A that is moving stops
        // on the first touch and starts again on the second.
        if (!isMoving && !isBlocked && isClickable && IsEmpty) {
            play();
            isMoving = true;
        } else if (IsEmpty && isClickable) {
            stop();
            isMoving = false;
        }
    }
    // 2. Houses and towels step to their next look while empty.
    if ((rule == RideBehaviour::Step || rule == RideBehaviour::StepAndColourMatch) && IsEmpty) nextFrame();
    // 3. Three towels on the same look make a colour match.
    if (rule == RideBehaviour::StepAndColourMatch && siblings) {
        auto* t1 = siblings->clip("Towel1");
        auto* t2 = siblings->clip("Towel2");
        auto* t3 = siblings->clip("Towel3");
        // The touched towel has already stepped, so its new look is compared: frames 2, 2 and 1
        // become 2, 2 and 2 when the third is touched, and match. An occupied towel has not
        // stepped but is compared all the same.
        if (t1 && t2 && t3 && t1->currentFrame() == t2->currentFrame() && t2->currentFrame() == t3->currentFrame())
            Playsound::PlayTowel_Color();
    }
    // 4. Either seesaw half stops both.
    if (rule == RideBehaviour::Seesaw && siblings) {
        // Both halves are looked up through the parent, so the touched one is stopped by the same
        // two lines and it does not matter which it was.
        if (auto* a = siblings->clip("TapeCul_A")) a->stop();
        if (auto* c = siblings->clip("TapeCul_B")) c->stop();
    }
    // 5. An occupied ride stops (wagons roll on) and gives its passenger back to the finger.
    if (!IsEmpty) {
        // Wagons are left out because the locomotive drives them: stopping one alone would break
        // the train's spacing. A ride that is not clickable keeps moving too, but still gives its
        // passenger back below.
        if (isMoving && isClickable && rule != RideBehaviour::Wagon) {
            stop();
            isMoving = false;
        }
        handBack(e);
    } else if (isAnimated) {
        // Reached only if the ride was empty when touched; a hand-back empties it too late for
        // this branch, so that touch plays no animation.
        gotoAndPlay("Touch");
    }
    // 6. The touch sound, from the flags as left above.
    PlaySound();
}

void MecaDropable::handBack(plat::TouchEvent& e) {
    plat::Clip* scene = parent();
    // Every flag is checked without stopping at the first, so all passengers marked aboard leave
    // on the same touch.
    for (std::string_view who : kHandBackOrder) {
        // Dereferenced unchecked below, which holds as long as each name in the hand-back order
        // also has a row in kSeats.
        bool* flag = insideFlag(who);
        if (!*flag) continue;
        if (plat::DisplayObject* copy = getChildByName(who)) copy->setVisible(false);
        // The ride's own state is cleared before the free character is looked up, so it counts as
        // empty even when the scene has no such character.
        IsEmpty = true;
        *flag = false;
        auto* free = scene ? scene->child<Perso>(who) : nullptr;
        if (!free) continue;
        free->setVisible(true);
        // Stage coordinates are used unchanged in the scene.
        free->setX(e.stageX);
        free->setY(e.stageY);
        // Comes last, once the character is visible and under the finger, and passes on the same
        // event so that this touch carries on as the drag.
        free->PersoDrag(e);
    }
}

void MecaDropable::PlaySound() {
    const RideBehaviour* b = rideBehaviour(name);
    // Rows without a sound, such as Bench, stay silent. The calls to stillSound below are
    // unchecked, so a row that chooses by movement must fill in both sounds. A blocked Car_A
    // standing still gives PlayCar_klaxon_A, whereas the Elevator ignores isBlocked and gives
    // PlayHouse_Min.
    if (!b || !b->sound) return;
    switch (b->choice) {
        case RideBehaviour::One: b->sound(); break;
        case RideBehaviour::MovingOrBlocked: (isMoving || isBlocked) ? b->sound() : b->stillSound(); break;
        case RideBehaviour::MovingOnly: isMoving ? b->sound() : b->stillSound(); break;
    }
}

}  // namespace romp
