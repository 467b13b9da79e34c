/*
 * Gives the demo clips their behaviour through frame scripts and touch listeners. A tap sends the
 * resting ball into its bounce, where one frame plays the sound and the last frame counts the
 * bounce and returns to rest. The block waits for its first frame to hide a sibling and start
 * listening, then shows that sibling again when touched.
 */
#include "tests/demo/demo_classes.h"

namespace demo {

DemoRoot::DemoRoot() {
    addFrameScript(1, [this] { stop(); });
    addFrameScript(2, [this] { stop(); });
}

const plat::PropertyTable& DemoBall::propertyTable() {
    static const plat::PropertyTable t(&plat::Clip::propertyTable(), {{"bounces", &DemoBall::bounces}});
    return t;
}

const plat::PropertyTable& DemoBlock::propertyTable() {
    static const plat::PropertyTable t(&plat::Clip::propertyTable(),
                                       {{"covers", &DemoBlock::covers}, {"isOpen", &DemoBlock::isOpen}});
    return t;
}

DemoBall::DemoBall() {
    boing_ = plat::audio().openAll({kBoingSound}).front();
    addFrameScript(1, [this] { stop(); });
    addFrameScript(frameOfLabel("Bounce"), [this] { plat::audio().play(boing_); });
    // The registration asks for at least 3 frames, which keeps this script apart from those on
    // frames 1 and 2.
    addFrameScript(totalFrames(), [this] {
        ++bounces;
        gotoAndStop("Rest");
    });
    addEventListener(plat::EventType::TouchTap, this, &DemoBall::OnTap);
}

void DemoBall::OnTap(plat::TouchEvent&) {
    // A tap during a bounce does not restart it.
    if (currentLabel() == "Rest") gotoAndPlay("Bounce");
}

DemoBlock::DemoBlock() {
    knock_ = plat::audio().openAll({kKnockSound}).front();
    addFrameScript(1, [this] { Setup(); });
}

void DemoBlock::Setup() {
    stop();
    // Without a parent there are no siblings to look up, and the block gets no touch listener
    // either. If only the named sibling is absent, it still listens.
    if (!parent()) return;
    if (auto* c = parent()->getChildByName(covers)) {
        // Held weakly, so the block does not keep the sibling alive; Touch checks that it still
        // exists.
        covered_ = c->weak_from_this();
        c->setVisible(false);
    }
    addEventListener(plat::EventType::TouchBegin, this, &DemoBlock::Touch);
}

void DemoBlock::Touch(plat::TouchEvent&) {
    isOpen = true;
    setVisible(false);
    if (auto c = covered_.lock()) c->setVisible(true);
    plat::audio().play(knock_);
    // The block opens once: later touches no longer reach this handler.
    removeEventListener(plat::EventType::TouchBegin, this, &DemoBlock::Touch);
}

void registerDemoClasses(plat::ClassRegistry& registry) {
    registry.add<DemoRoot>("DemoRoot", {.labels = {{"Title", 1}, {"Park", 2}},
                                        .children = {"Sky", "Tree", "Ball", "Block", "Road"}});
    registry.add<DemoBall>("DemoBall", {.labels = {{"Rest", 1}, {"Bounce", 2}, {"Land", 0}},
                                        .children = {"Skin"},
                                        .minFrames = 3});
    registry.add<DemoBlock>("DemoBlock", {.children = {"Wood"}});
}

}  // namespace demo
