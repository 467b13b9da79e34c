/*
 * Turns touches into animation and sound. The touchable props add their listeners in a frame 1
 * script, and a handler then sends child clips to a label or frame and plays a sound. Plain
 * reactions share one class and differ only by their table row, while the tree and the palm also
 * keep a touch count that decides what a touch does. The palm splits its work: the wrapper counts,
 * and the clip inside reads that count through its parent when its shake begins.
 */
#include "props/TouchProps.h"

#include <string>

#include "platform/random.h"
#include "props/Effects.h"
#include "props/TouchAnim.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

using P = Playsound;

void playStar() { P::PlayOneOf({&P::PlayStar_01, &P::PlayStar_02, &P::PlayStar_03}); }

// An empty name in the second column means the wrapper itself takes the touch. The Table row plays
// no child, so a touch only sounds; its rests stop it on frames 2 and 3. A path with a slash, as
// in the last row, reaches a grandchild.
const std::vector<ReactionRow> kReactions = {
    {"Hill_A", {"Hill"}, {{"Hill", "Touch"}}, &P::PlayHill_A},
    {"Hill_B", {"Hill"}, {{"Hill", "Touch"}}, &P::PlayHill_B},
    {"Hill_C", {"Hill"}, {{"Hill", "Touch"}}, &P::PlayHill_C},
    {"Panneau_A", {"Panneau"}, {{"Panneau", "Touch"}}, &P::PlayPanneau_A},
    {"Panneau_B", {"Panneau", "Light"}, {{"Panneau", "Touch"}, {"Light", "Touch"}}, &P::PlayPanneau_A},
    {"Table", {""}, {}, &P::PlayBongos_2, {{"OFF", 2}, {"ON", 3}}},
    {"Etoile45", {""}, {{"Etoile", "ON"}, {"Light", "ON"}, {"Etoile/FX_Sparkles", "ON"}}, &playStar},
};

void (*const kTreeNotes[])() = {&P::PlayTree_Touch_1, &P::PlayTree_Touch_2, &P::PlayTree_Touch_3,
                                &P::PlayTree_Touch_4, &P::PlayTree_Touch_5};

}  // namespace

// The row is kept by reference, so it must outlive the clip.
SimpleReaction::SimpleReaction(const ReactionRow& row) : row_(row) {
    for (auto [label, frame] : row_.rests) addFrameScript(frame, [this] { stop(); });
    addFrameScript(1, [this] {
        for (auto n : row_.touchedOn) {
            plat::DisplayObject* on = n.empty() ? this : getChildByName(n);
            if (on) on->addEventListener(plat::EventType::TouchBegin, this, &SimpleReaction::Touch);
        }
    });
}

void SimpleReaction::Touch(plat::TouchEvent&) {
    // A path that finds nothing, or something that is not a clip, is skipped, and the sound still
    // plays.
    for (auto [path, label] : row_.plays)
        if (auto* c = dynamic_cast<plat::Clip*>(find(path))) c->gotoAndPlay(label);
    if (row_.sound) row_.sound();
}

DosDane::DosDane() {
    addFrameScript(1, [this] {
        if (plat::Clip* hump = clip("DosDane")) hump->gotoAndStop(plat::randomInt(1, kDrawings));
        addEventListener(plat::EventType::TouchBegin, this, &DosDane::OnTouch);
    });
}

void DosDane::OnTouch(plat::TouchEvent&) {
    if (plat::Clip* hump = clip("DosDane")) hump->nextFrame();
    P::PlayBongos_5();
}

Etoile45_Anim::Etoile45_Anim() {
    // At rest the star stops its sparkles; its light, made of the same class, only rests.
    addFrameScript(1, [this] {
        if (plat::Clip* sparkles = clip("FX_Sparkles")) sparkles->gotoAndPlay("OFF");
        stop();
    });
}

// Built on the first call and shared by all trees; it extends the table of Clip with the counter.
const plat::PropertyTable& Tree_A::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"numGroseille", &Tree_A::numGroseille}
    });
    return table;
}

Tree_A::Tree_A() {
    addFrameScript(1, [this] {
        // The count and the visible bunches are reset together, because the handler takes the
        // count as the number of the last bunch shown.
        numGroseille = 0;
        for (int n = 1; n <= 5; ++n)
            if (auto* b = bunch(n)) b->setVisible(false);
        addEventListener(plat::EventType::TouchBegin, this, &Tree_A::OnTouch);
    });
}

// The bunches are children of TheTree, not of the wrapper; without that clip the result is null,
// which callers must check.
plat::DisplayObject* Tree_A::bunch(int n) const {
    plat::Clip* tree = clip("TheTree");
    return tree ? tree->getChildByName("Groseile_" + std::to_string(n)) : nullptr;
}

void Tree_A::OnTouch(plat::TouchEvent&) {
    if (plat::Clip* tree = clip("TheTree")) tree->gotoAndPlay("Touch");
    // With the count at 2, a touch raises it to 3, shows Groseile_3 and plays kTreeNotes[2]. The
    // sixth touch finds 5, so it skips this branch, which also keeps the index within the five
    // notes.
    if (numGroseille < 5) {
        ++numGroseille;
        if (auto* b = bunch(numGroseille)) b->setVisible(true);
        kTreeNotes[numGroseille - 1]();
        return;
    }
    numGroseille = 0;
    for (int n = 1; n <= 5; ++n)
        if (auto* b = bunch(n)) b->setVisible(false);
    P::PlayTree_Touch_6();
    for (int i = 0; i < 5; ++i) {
        auto berry = createEffect(*this, "Tree_A_Groseille");
        if (!berry) break;
        berry->setX(plat::randomInt(-35, 34));
        // The offset moves the range from -25..24 to -75..-26, above the wrapper's origin.
        berry->setY(plat::randomInt(-25, 24) - 50);
        berry->gotoAndPlay(plat::randomInt(1, 5));
        addChild(berry);
    }
}

const plat::PropertyTable& PalmTree::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"CocoNumber", &PalmTree::CocoNumber}
    });
    return table;
}

PalmTree::PalmTree() {
    addFrameScript(1, [this] {
        CocoNumber = 0;
        addEventListener(plat::EventType::TouchBegin, this, &PalmTree::OnTouch);
    });
}

// The count must change before the tree is sent to "Touch", since the script on that frame reads
// it. After 5 it returns to 1, not 0, because the restarting touch is itself the first of the next
// round: touches 5 and 10 both reach 5.
void PalmTree::OnTouch(plat::TouchEvent&) {
    if (CocoNumber < 5) {
        ++CocoNumber;
        P::PlayOneOf({&P::PlayPalmTree_1, &P::PlayPalmTree_2, &P::PlayPalmTree_3});
    } else {
        CocoNumber = 1;
    }
    if (plat::Clip* tree = clip("TheTree")) tree->gotoAndPlay("Touch");
}

PalmTree_Anim::PalmTree_Anim() {
    addFrameScript(4, [this] { stop(); });
    addFrameScript(5, [this] {
        auto* wrapper = dynamic_cast<PalmTree*>(parent());
        // Under any parent other than a PalmTree the clip still shakes but drops nothing.
        if (!wrapper || wrapper->CocoNumber != 5) return;
        auto coconut = createEffect(*this, "FX_Coconut");
        if (!coconut) return;
        coconut->setX(plat::randomInt(-25, 24));
        coconut->setY(plat::randomInt(-5, 4) - 50);
        coconut->setRotation(coconut->rotation() + plat::randomInt(-10, 9));
        addChild(coconut);
    });
}

void registerTouchProps(plat::ClassRegistry& r) {
    r.addRows<SimpleReaction>(kReactions);
    r.add<Tree_A>("Tree_A");
    r.add<PalmTree>("PalmTree");
    r.add<PalmTree_Anim>("PalmTree_Anim");
    r.add<DosDane>("DosDane");
    r.add<Etoile45_Anim>("Etoile45_Anim");
    r.add<TouchAnim>("TouchAnim");
}

}  // namespace romp
