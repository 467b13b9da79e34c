/*
 * Turns tables of frame actions into rides that loop, sound and come to rest by themselves. Each
 * row describes one class, and the constructor hangs a script on the timeline for every action in
 * the row. The scripts read the passenger state when their frame is reached, not when they are
 * built, so a ride that empties in mid-swing leaves its loop at the next check. Boarding therefore
 * only has to update that state and start the run.
 */
#include "characters/RideAnimations.h"

#include "characters/Perso.h"
#include "platform/random.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

using A = RideFrameAction;
using P = Playsound;

// An occupied ride typically loops while an empty one runs out. Balancoire_A plays from 6 to 47
// and jumps back to ON at 6 while someone is aboard; once empty it goes to Touch at 48, plays to
// 95 and stops on OFF at 1.
const std::vector<RideClass> kRideClasses = {
    {"Balancoire_A",
     {{5, A::Stop}, {10, A::Sound, &P::PlaySwishes_2}, {34, A::Sound, &P::PlaySwishes_1},
      {47, A::Check, nullptr, "Touch", "ON"}, {54, A::Sound, &P::PlaySwishes_2}, {71, A::Sound, &P::PlaySwishes_1},
      {95, A::GotoStop, nullptr, "OFF"}},
     false, 95, {{"OFF", 1}, {"ON", 6}, {"Touch", 48}}},
    {"Cheval_A",
     {{5, A::Stop}, {15, A::Sound, &P::PlayRocking_Chair_1}, {33, A::Sound, &P::PlayRocking_Chair_2},
      {47, A::Check, nullptr, "Touch", "ON"}, {55, A::Sound, &P::PlayRocking_Chair_1},
      {69, A::Sound, &P::PlayRocking_Chair_2}, {95, A::GotoStop, nullptr, "OFF"}},
     false, 95, {{"OFF", 1}, {"ON", 6}, {"Touch", 48}}},
    {"Tourniquet_A",
     {{5, A::Stop}, {6, A::Sound, &P::PlayTourniquet_01}, {22, A::Check, nullptr, "Touch", "ON"},
      {45, A::GotoStop, nullptr, "OFF"}},
     false, 45, {{"OFF", 1}, {"ON", 6}, {"Touch", 23}}},
    {"Liane0",
     {{5, A::Stop}, {6, A::Sound, &P::PlayRope_1}, {24, A::Sound, &P::PlayRope_2},
      {42, A::Check, nullptr, "Touch", "ON"}, {43, A::Sound, &P::PlayRope_1}, {53, A::Sound, &P::PlayRope_2}},
     false, 53, {{"ON", 6}, {"Touch", 43}}},
    {"Bush_A0",
     {{5, A::Stop}, {6, A::Sound, &P::PlaySwishes_3}, {58, A::Check, nullptr, "OFF", {}},
      {59, A::Sound, &P::PlaySwishes_4}, {90, A::Check, nullptr, "OFF", "ON"}, {91, A::Sound, &P::PlayBongos_4}},
     false, 91, {{"OFF", 1}, {"ON", 6}, {"Touch", 91}}},
    {"Bush_B0",
     {{5, A::Stop}, {6, A::Sound, &P::PlaySwishes_1}, {58, A::Check, nullptr, "OFF", {}},
      {59, A::Sound, &P::PlaySwishes_2}, {90, A::Check, nullptr, "OFF", "ON"}, {91, A::Sound, &P::PlayBongos_3}},
     false, 91, {{"OFF", 1}, {"ON", 6}, {"Touch", 91}}},
    {"Toboggan_A",
     {{4, A::Stop}, {8, A::Sound, &P::PlayToboggan}, {50, A::Stop}, {60, A::GotoStop, nullptr, "OFF"}},
     false, 60, {{"OFF", 1}, {"ON", 5}, {"Touch", 51}}},
    {"Train_Station0",
     {{9, A::Stop}, {24, A::StopOrRest, nullptr, "OFF"}, {25, A::SoundThenPlay, &P::PlayHouse_B, "OFF"},
      {77, A::GotoPlay, nullptr, "ON"}},
     false, 77, {{"OFF", 1}, {"ON", 10}, {"Touch", 25}, {"LocoInside", 26}}},
    {"Towel0", {{1, A::RandomLook, nullptr, {}, {}, 2, 7}, {8, A::GotoStop, nullptr, "ON"}}, false, 8, {{"ON", 2}}},
    {"TapeCul_A00", {{12, A::Sound, &P::PlayCreaking_1}, {42, A::Sound, &P::PlayCreaking_2}}, false, 60, {}},
    {"TapeCul_B00", {}, true, 60, {}},
    // the night town's houses show one look at a time, stepped by touches
    {"House_A0",
     {{1, A::Stop}, {2, A::Stop}, {3, A::Stop}, {4, A::Stop}, {5, A::Stop}, {6, A::Stop}}, false, 6, {}},
};


}  // namespace

void registerRides(plat::ClassRegistry& r) {
    // Rides without frame actions of their own (vehicles, wagons, seats, houses ...).
    r.add<MecaDropable>("MecaDropable");
    r.addRows<AnimatedRide>(kRideClasses);
}

// The length comes from the row rather than from the last action, because a timeline may run on
// past it: TapeCul_A00 needs 60 frames though its last action is at 42.
plat::Contract AnimatedRide::contract(const RideClass& rc) {
    plat::Contract c{.labels = rc.labels, .minFrames = rc.minFrames};
    for (auto& a : rc.actions) c.actions.push_back(a.frame);
    return c;
}

AnimatedRide::AnimatedRide(const RideClass& rc) {
    for (const RideFrameAction& fa : rc.actions) {
        // Points at the element inside the row, since fa is a reference. The scripts keep this
        // pointer, so the row must neither move nor go away while the ride exists.
        const RideFrameAction* a = &fa;
        std::function<void()> fn;
        switch (a->kind) {
            case A::Stop: fn = [this] { stop(); }; break;
            case A::Sound: fn = [a] { a->sound(); }; break;
            // With an empty second label an occupied ride simply plays on. Bush_A0 does so at 58,
            // sounds at 59 and returns to ON only from the second check at 90.
            case A::Check:
                fn = [this, a] {
                    if (IsEmpty)
                        gotoAndPlay(a->a);
                    else if (!a->b.empty())
                        gotoAndPlay(a->b);
                };
                break;
            case A::GotoStop: fn = [this, a] { gotoAndStop(a->a); }; break;
            case A::GotoPlay: fn = [this, a] { gotoAndPlay(a->a); }; break;
            case A::StopOrRest:
                fn = [this, a] {
                    if (IsEmpty)
                        gotoAndStop(a->a);
                    else
                        stop();
                };
                break;
            // The clip plays on from the label: Train_Station0 sounds at 25, goes to OFF at 1 and
            // runs until the stop at 9.
            case A::SoundThenPlay:
                fn = [this, a] {
                    a->sound();
                    gotoAndPlay(a->a);
                };
                break;
            case A::RandomLook: fn = [this, a] { gotoAndStop(plat::randomInt(a->first, a->last)); }; break;
        }
        addFrameScript(a->frame, std::move(fn));
    }
    // Done once here, because TestPerso only makes a copy visible and never places it.
    if (rc.holdsCopiesIn3D) {
        // Each copy sits at the half's origin at depth 0, drawn through the root's
        // projection; where it is seen comes from its own drawing.
        for (const char* n : kCharacterNames)
            if (plat::DisplayObject* copy = getChildByName(n)) {
                copy->setX(0);
                copy->setY(0);
                copy->setRotation(0);
                copy->setScaleX(1);
                copy->setScaleY(1);
                copy->setPlacement3D(plat::Placement3D{0, 0, 0});
            }
    }
}

}  // namespace romp
