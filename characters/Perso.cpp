/*
 * Plays each draggable character as one timeline cut into frame runs, with touches and an idle
 * timer choosing the run. A touch starts the looping drag run; the release looks at what lies
 * under the character and turns that into boarding, swimming, biting fruit or a plain landing.
 * Boarding hides the character and shows the ride's own child of the same name, so instance names
 * must agree on both sides. Landing and fidgeting both lead back to the resting frame, which
 * starts a fresh idle timer.
 */
#include "characters/Perso.h"

#include <array>

#include "characters/MecaDropable.h"
#include "platform/random.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

// Frames of the runs, the same for every character.
constexpr int kNormal = 1, kNoVisible = 10, kWaiting = 20, kWaitingEnd = 36, kDraging = 37, kDragingEnd = 54;
constexpr int kDropped = 55, kDroppedEnd = 67, kWet = 68, kWetSplash = 86, kWetEnd = 95;
constexpr int kSwimming = 96, kSwimSplash = 99, kSwimmingEnd = 152, kSleeping = 153;

// A Perso keeps a reference to its row, not a copy, so the rows have to stay in place for as long
// as the clips exist.
const std::array<PersoTraits, 5> kTraits = {{
    {"PersoCochon", 15, &Playsound::PlayWater_Splash_1, &Playsound::PlayPerso_Sleep_1, 225, false},
    {"PersoEcureuil", 17, &Playsound::PlayWater_Splash_2, &Playsound::PlayPerso_Sleep_2, 225, false},
    {"PersoLapin", 19, &Playsound::PlayWater_Splash_3, &Playsound::PlayPerso_Sleep_3, 235, false},
    {"PersoMirou", 21, &Playsound::PlayWater_Splash_4, &Playsound::PlayPerso_Sleep_4, 230, true},
    {"PersoRenard", 23, &Playsound::PlayWater_Splash_5, &Playsound::PlayPerso_Sleep_5, 220, false},
}};

}  // namespace

plat::Contract Perso::contract(const PersoTraits& t) {
    plat::Contract c;
    c.labels = {{"Normal", kNormal},   {"NoVisible", kNoVisible}, {"Waiting", kWaiting}, {"Draging", kDraging},
                {"Dropped", kDropped}, {"Wet", kWet},             {"Swimming", kSwimming}, {"Sleeping", kSleeping}};
    c.actions = {kNormal,      kNoVisible, kWaiting,   kWaitingEnd,  kDraging,  kDragingEnd, kDroppedEnd,
                 kWet,         kWetSplash, kWetEnd,    kSwimming,    kSwimSplash, kSwimmingEnd, kSleeping,
                 t.sleepingEndFrame};
    // Sleeping is the last run, so its end frame is also the shortest timeline that holds all the
    // scripts: 235 frames for PersoLapin.
    c.minFrames = t.sleepingEndFrame;
    return c;
}

void registerPersos(plat::ClassRegistry& r) { r.addRows<Perso>(kTraits); }

const plat::PropertyTable& Perso::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"myTimer", &Perso::myTimer}
    });
    return table;
}

Perso::Perso(const PersoTraits& traits) : traits_(traits) {
    addEventListener(plat::EventType::TouchBegin, this, &Perso::PersoDrag);
    addEventListener(plat::EventType::TouchEnd, this, &Perso::PersoDrop);

    // A return to rest passes this frame and begins the wait anew: 15 repeats of 1000 ms, so 15
    // seconds, for PersoCochon.
    addFrameScript(kNormal, [this] {
        startIdleTimer();
        stop();
    });
    // TestPerso parks a boarded character here. If the timer stayed hooked, its completion would
    // send the hidden character into the Waiting run.
    addFrameScript(kNoVisible, [this] {
        stopListening();
        stop();
    });
    addFrameScript(kWaiting, [this] { stopListening(); });
    addFrameScript(kWaitingEnd, [this] { gotoAndPlay("Normal"); });
    addFrameScript(kDraging, [this] { stopListening(); });
    addFrameScript(kDragingEnd, [this] { gotoAndPlay("Draging"); });
    addFrameScript(kDroppedEnd, [this] { gotoAndPlay("Normal"); });
    addFrameScript(kWet, [this] { stopListening(); });
    addFrameScript(kWetSplash, [] { Playsound::PlayWater_Splash_Puddle(); });
    addFrameScript(kWetEnd, [this] { gotoAndPlay("Wet"); });
    // Only the PersoMirou row asks for this. After a drag the timer is already unhooked, by the
    // script of frame 37.
    if (traits_.stopsTimerOnSwim) addFrameScript(kSwimming, [this] { stopListening(); });
    addFrameScript(kSwimSplash, [this] { traits_.splash(); });
    addFrameScript(kSwimmingEnd, [this] { gotoAndPlay("Swimming"); });
    addFrameScript(kSleeping, [this] {
        stopListening();
        traits_.sleep();
    });
    addFrameScript(traits_.sleepingEndFrame, [this] { gotoAndPlay("Sleeping"); });
}

void Perso::startIdleTimer() {
    // A new timer each time; an older one runs out unheard.
    myTimer = plat::Timer::create(1000, traits_.idleRepeats);
    myTimer->start();
    myTimer->onComplete(this, &Perso::Timer_Complete);
}

// Removes only the callback: the timer itself is not stopped, but its completion no longer reaches
// Timer_Complete. The pointer is null until the resting frame has run once, hence the test.
void Perso::stopListening() {
    if (myTimer) myTimer->removeOnComplete(this, &Perso::Timer_Complete);
}

void Perso::Timer_Complete() {
    myTimer->reset();
    gotoAndPlay("Waiting");
}

void Perso::PersoDrag(plat::TouchEvent& e) {
    if (plat::Clip* p = parent()) p->addChild(shared_from_this());
    gotoAndPlay("Draging");
    Playsound::PlayPerso_Drag();
    startTouchDrag(e.touchPointID, true);
}

void Perso::PersoDrop(plat::TouchEvent& e) {
    stopTouchDrag(e.touchPointID);
    plat::DisplayObject* target = dropTarget();
    if (!target || !target->parent()) {
        Playsound::PlayPerso_Drop();
        gotoAndPlay("Dropped");
        return;
    }
    auto t = std::static_pointer_cast<plat::Clip>(target->parent()->shared_from_this());
    auto* ride = dynamic_cast<MecaDropable*>(t.get());
    if (ride && ride->IsEmpty) {
        // Normal has to come first, because TestPerso ends on NoVisible when the character boards;
        // the reverse order would bring it back to the resting run. A character the ride has no
        // flag for stays in Normal.
        gotoAndPlay("Normal");
        TestPerso(*ride);
        PlaySound(*ride);
    } else if (t->name != "Fruit") {
        Playsound::PlayPerso_Drop();
        gotoAndPlay("Dropped");
    } else {
        gotoAndPlay("Normal");
        Playsound::PlayOneOf({&Playsound::PlayFruit_1, &Playsound::PlayFruit_2, &Playsound::PlayFruit_3});
    }
    // IsEmpty is not asked here, so an animated ride that is already occupied starts its run again
    // although nobody boards.
    if (ride && ride->isAnimated) ride->gotoAndPlay("ON");

    plat::Clip* siblings = parent();
    if ((t->name == "TapeCul_A" || t->name == "TapeCul_B") && siblings) {
        auto* a = siblings->child<MecaDropable>("TapeCul_A");
        auto* b = siblings->child<MecaDropable>("TapeCul_B");
        // TestPerso has already cleared IsEmpty on the half just boarded, so the second passenger
        // sets both halves going.
        if (a && b && !a->IsEmpty && !b->IsEmpty) {
            a->play();
            b->play();
        }
    }
    if (t->name == "Fruit" && siblings) {
        for (const char* n : {"Fruit_1", "Fruit_2", "Fruit_3"}) {
            plat::Clip* f = siblings->clip(n);
            // a tree still behind its block is not bitten
            if (!f || !f->isShown() || !f->hitTestObject(*this)) continue;
            plat::Clip* fruit = f->clip("Fruit");
            if (fruit && fruit->currentLabel() == "ON") fruit->play();
        }
    }
    // Must stay last: a Sea that is no ride has already sent the character to Dropped with the
    // drop sound, and this replaces that run.
    if (t->name == "Sea") gotoAndPlay("Swimming");
}

void Perso::TestPerso(MecaDropable& r) {
    // This happens before the name is looked up, so a standing, unblocked ride sets off even for a
    // character it has no flag for.
    if (!r.isMoving && !r.isBlocked) {
        r.play();
        r.isMoving = true;
    }
    bool* inside = r.insideFlag(name);
    if (!inside) return;
    if (plat::DisplayObject* copy = r.getChildByName(name)) copy->setVisible(true);
    r.IsEmpty = false;
    *inside = true;
    gotoAndStop("NoVisible");
    setVisible(false);
    setX(0);
    setY(0);
}

void Perso::PlaySound(const plat::Clip& r) {
    // Rides name their boarding sound; anything else lands with a wooden knock.
    const RideBehaviour* b = rideBehaviour(r.name);
    if (b && b->boardingSound)
        b->boardingSound();
    else
        Playsound::PlayWood_Drop();
}

}  // namespace romp
