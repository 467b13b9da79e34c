/*
 * Takes four props through a common loop: a touch plays a run of frames or hides a part, a timer
 * counts the seconds in kPauses, and its end brings the prop back. The nail and the tree attach
 * their timer listener once and reuse the timer. The sand attaches it on a touch and the firework
 * makes a new timer after a launch, so those two detach it when the pause ends. The firework's
 * colour is kept in the outer clip, where the rocket writes it and the burst reads it.
 */
#include "props/ComeBackProps.h"

#include <array>
#include <utility>

#include "platform/random.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

using P = Playsound;

// Seconds each prop pauses before it comes back (the balloons keep theirs with their classes).
constexpr std::array<std::pair<std::string_view, int>, 4> kPauses = {{
    {"Nail", 5},
    {"Tree_B", 5},
    {"Sand", 10},
    {"Firework", 3},
}};

// The nail's depths: the rest frame of each and the run that springs it back out.
struct NailDepth {
    const char* label;
    // The label starts at from, which contract() declares; the clip plays on to restFrame and
    // stops, as Etat_2 does from 40 to 49.
    int from, restFrame;
    const char* back;  // the run back out, "" for the nail standing out
    int backFrom, spawnFrame, backEnd;
};
// A row's index is the number of steps driven in, so the order matters: Touch moves from row i to
// row i + 1. From Etat_3 the run back starts at 81, sounds at 93 and at 100 jumps to Etat_0, which
// comes to rest at 9.
constexpr NailDepth kDepths[] = {
    {"Etat_0", 1, 9, "", 0, 0, 0},
    {"Etat_1", 10, 19, "1_to_0", 20, 32, 39},
    {"Etat_2", 40, 49, "2_to_0", 50, 62, 69},
    {"Etat_3", 70, 80, "3_to_0", 81, 93, 100},
};

// Ticks of 1000 ms, one for each second in the table, so "Sand" gets 10. The timer is returned
// unstarted; each prop decides when its pause begins.
std::shared_ptr<plat::Timer> pauseTimer(std::string_view prop) { return plat::Timer::create(1000, comeBackPause(prop)); }

}  // namespace

// The extern declaration in the header gives this const array external linkage; without it the
// array would be private to this unit.
const uint32_t kFireworkColours[6] = {0xFF0000, 0x33CCFF, 0x00FF00, 0xF8D82F, 0xFF9900, 0xCC3399};

int comeBackPause(std::string_view prop) {
    for (auto& [name, seconds] : kPauses)
        if (name == prop) return seconds;
    // An unlisted name gives 0, which pauseTimer passes on as the tick count.
    return 0;
}

// ---------------------------------------------------------------- nail

plat::Contract Clou_1_Anim::contract() {
    plat::Contract c;
    for (const NailDepth& d : kDepths) {
        c.labels.push_back({d.label, d.from});
        if (*d.back) c.labels.push_back({d.back, d.backFrom});
    }
    // The deepest run back ends on frame 100, where the script that returns the nail to Etat_0
    // sits.
    c.minFrames = 100;
    return c;
}

Clou_1_Anim::Clou_1_Anim() {
    for (const NailDepth& d : kDepths) {
        addFrameScript(d.restFrame, [this] { stop(); });
        if (!*d.back) continue;
        addFrameScript(d.spawnFrame, [] { P::PlayClou_Spawn(); });
        addFrameScript(d.backEnd, [this] { gotoAndPlay("Etat_0"); });
    }
}

const plat::PropertyTable& Clou_1::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"StartFrame", &Clou_1::StartFrame}, {"myTimer", &Clou_1::myTimer}
    });
    return table;
}

Clou_1::Clou_1() {
    addFrameScript(1, [this] {
        // The draw stops at 3 because the fourth row is the fully driven nail, which only a touch
        // enters with the timer started. A draw of 2 starts it at Etat_1.
        StartFrame = plat::randomInt(1, 3);
        if (plat::Clip* nail = clip("Clou")) nail->gotoAndPlay(kDepths[StartFrame - 1].label);
        myTimer = pauseTimer("Nail");
        myTimer->onComplete(this, &Clou_1::Timer_Complete);
        stop();
        addEventListener(plat::EventType::TouchBegin, this, &Clou_1::Touch);
    });
}

void Clou_1::Touch(plat::TouchEvent&) {
    P::PlayOneOf({&P::PlayClou_Touch_1, &P::PlayClou_Touch_2, &P::PlayClou_Touch_3});
    plat::Clip* nail = clip("Clou");
    if (!nail) return;
    std::string at = nail->currentLabel();
    // Driven one step further; the third step starts the pause.
    for (int i = 0; i < 3; ++i) {
        // Only the first three rows are tried, so on Etat_3 or during a run back a touch makes its
        // sound and nothing more. On Etat_2, i is 2: the pause starts and the nail goes to Etat_3.
        if (at != kDepths[i].label) continue;
        if (i == 2 && myTimer) myTimer->start();
        nail->gotoAndPlay(kDepths[i + 1].label);
        return;
    }
}

void Clou_1::Timer_Complete() {
    // The listener stays attached, so this same timer serves the next third step, counting from
    // zero after the reset.
    myTimer->reset();
    myTimer->stop();
    plat::Clip* nail = clip("Clou");
    if (!nail) return;
    std::string at = nail->currentLabel();
    for (const NailDepth& d : kDepths)
        if (at == d.label && *d.back) nail->gotoAndPlay(d.back);
}

// ---------------------------------------------------------------- tree

Tree_B_Anim::Tree_B_Anim() {
    addFrameScript(4, [this] { stop(); });
    // Touch starts at 5 and is held here, just before Inflate at 27, so the tree stays in its
    // touched state until the timer ends.
    addFrameScript(26, [this] { stop(); });
    addFrameScript(27, [] { P::PlayWood_Drop(); });
}

const plat::PropertyTable& Tree_B::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"myTimer", &Tree_B::myTimer}
    });
    return table;
}

Tree_B::Tree_B() {
    addFrameScript(1, [this] {
        myTimer = pauseTimer("Tree_B");
        myTimer->onComplete(this, &Tree_B::Timer_Complete);
        addEventListener(plat::EventType::TouchBegin, this, &Tree_B::Touch);
    });
}

void Tree_B::Touch(plat::TouchEvent&) {
    P::PlaySapin_Touch();
    if (plat::Clip* tree = clip("TheTree")) tree->gotoAndPlay("Touch");
    // Every touch starts the pause again.
    if (myTimer) {
        // Without the reset an earlier count would go on: with touches at 0 s and 3 s the tree
        // comes back at 8 s, not at 5 s.
        myTimer->reset();
        myTimer->start();
    }
}

void Tree_B::Timer_Complete() {
    myTimer->reset();
    myTimer->stop();
    if (plat::Clip* tree = clip("TheTree")) tree->gotoAndPlay("Inflate");
}

// ---------------------------------------------------------------- sand heap

const plat::PropertyTable& Sand_A::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"myTimer", &Sand_A::myTimer}
    });
    return table;
}

Sand_A::Sand_A() {
    addFrameScript(1, [this] {
        myTimer = pauseTimer("Sand");
        if (plat::DisplayObject* heap = getChildByName("Sand"))
            heap->addEventListener(plat::EventType::TouchBegin, this, &Sand_A::OnTouch);
    });
}

void Sand_A::OnTouch(plat::TouchEvent&) {
    if (auto grains = createEffect(*this, "FX_Sand_Graine")) addChild(grains);
    // The heap is hidden, not removed, so it keeps its touch listener and the timer's end only has
    // to show it again.
    if (plat::DisplayObject* heap = getChildByName("Sand")) heap->setVisible(false);
    if (myTimer) {
        myTimer->start();
        myTimer->onComplete(this, &Sand_A::Timer_Complete);
    }
    P::PlayOneOf({&P::PlaySand_Touch_1, &P::PlaySand_Touch_2, &P::PlaySand_Touch_3});
}

void Sand_A::Timer_Complete() {
    myTimer->reset();
    myTimer->stop();
    if (plat::DisplayObject* heap = getChildByName("Sand")) heap->setVisible(true);
    // OnTouch attaches this listener anew for each pause, so it is detached here or it would pile
    // up on the one timer.
    myTimer->removeOnComplete(this, &Sand_A::Timer_Complete);
}

// ---------------------------------------------------------------- firework

FireWorks::FireWorks() {
    addFrameScript(1, [this] {
        FX_FireWorksColorTransform = plat::ColorTransform{};
        if (plat::DisplayObject* fire = getChildByName("Fire"))
            fire->addEventListener(plat::EventType::TouchBegin, this, &FireWorks::Touch);
    });
}

void FireWorks::Touch(plat::TouchEvent&) {
    plat::Clip* fire = clip("Fire");
    // OFF covers frames 1 to 4, where the rocket waits. Once it is launched, touches do nothing
    // until it is back on OFF.
    if (fire && fire->currentLabel() == "OFF") fire->gotoAndPlay("ON");
}

const plat::PropertyTable& FireWorks_Anim::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"myTimer", &FireWorks_Anim::myTimer}
    });
    return table;
}

FireWorks_Anim::FireWorks_Anim() {
    // Each new rocket draws its colour; a burst's sparks keep the colour of their rocket.
    addFrameScript(1, [this] {
        int draw = plat::randomInt(1, 6);
        // The colour goes to the outer clip because the burst is the rocket's sibling and reaches
        // it only through their parent. With another kind of parent the draw is simply dropped.
        if (auto* wrapper = dynamic_cast<FireWorks*>(parent()))
            wrapper->FX_FireWorksColorTransform.setColor(kFireworkColours[draw - 1]);
    });
    addFrameScript(4, [this] { stop(); });
    addFrameScript(5, [] {
        P::PlayOneOf({&P::PlayFireWorks_Start_1, &P::PlayFireWorks_Start_2, &P::PlayFireWorks_Start_3});
    });
    addFrameScript(20, [this] {
        // This comes one frame before the pause starts, so the burst reads the tint while this
        // rocket's colour still stands.
        if (plat::Clip* burst = parent() ? parent()->clip("FX_FireWorks") : nullptr) burst->gotoAndPlay("ON");
    });
    addFrameScript(21, [this] {
        myTimer = pauseTimer("Firework");
        myTimer->start();
        myTimer->onComplete(this, &FireWorks_Anim::Timer_Complete);
        stop();
    });
}

void FireWorks_Anim::Timer_Complete() {
    myTimer->reset();
    myTimer->stop();
    // The next launch replaces myTimer, so the listener leaves the old timer before Reborn plays
    // on.
    myTimer->removeOnComplete(this, &FireWorks_Anim::Timer_Complete);
    gotoAndPlay("Reborn");
}

void registerComeBackProps(plat::ClassRegistry& r) {
    r.add<Clou_1>("Clou_1", Clou_1::contract());
    r.add<Clou_1_Anim>("Clou_1_Anim", Clou_1_Anim::contract());
    r.add<Tree_B>("Tree_B", Tree_B::contract());
    r.add<Tree_B_Anim>("Tree_B_Anim", Tree_B_Anim::contract());
    r.add<Sand_A>("Sand_A", Sand_A::contract());
    r.add<FireWorks>("FireWorks", FireWorks::contract());
    r.add<FireWorks_Anim>("FireWorks_Anim", FireWorks_Anim::contract());
}

}  // namespace romp
