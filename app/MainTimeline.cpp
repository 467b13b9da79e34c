#include "app/MainTimeline.h"

#include "platform/audio.h"
#include "platform/runtime.h"
#include "platform/stage.h"
#include "platform/system.h"

namespace romp {

namespace {
constexpr double kFieldOfView = 88.207905;  // degrees
// The quit dialog, built apart from the main library and read only when Back is pressed.
constexpr const char* kQuitResource = "quit-50fps.json";
}

MainTimeline* mainTimeline(const plat::DisplayObject& o) { return dynamic_cast<MainTimeline*>(o.root()); }

plat::Contract MainTimeline::contract() {
    plat::Contract c;
    c.labels = {{"Opening", 11}, {"Title", 20}, {"ACT1", 30}, {"ACT2", 40}, {"ACT3", 50}, {"ACT4", 60}};
    c.children = {"logoClip", "ACT0", "ACT1", "ACT2", "ACT3", "ACT4", "Transition", "Musique", "moreApps"};
    c.minFrames = 60;
    return c;
}

const plat::PropertyTable& MainTimeline::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"SelectedLevel", &MainTimeline::SelectedLevel}, {"quitClick", &MainTimeline::quitClick},
        {"quitClip", &MainTimeline::quitClip}, {"Pcontrol", &MainTimeline::Pcontrol},
        {"rectangle", &MainTimeline::rectangle}, {"imageLoader", &MainTimeline::imageLoader},
        {"rnd1", &MainTimeline::rnd1}, {"rnd2", &MainTimeline::rnd2}, {"url", &MainTimeline::url},
        {"mCloseButton", &MainTimeline::mCloseButton}, {"mRectangle", &MainTimeline::mRectangle}
    });
    return table;
}

MainTimeline::MainTimeline() {
    addFrameScript(1, [this] { startUp(); });
    // The logo screen holds while the logo clip plays.
    addFrameScript(10, [this] { stop(); });
    addFrameScript(20, [this] {
        stop();
        setUpMoreApps();
    });
    for (const char* scene : {"ACT1", "ACT2", "ACT3", "ACT4"})
        if (int f = frameOfLabel(scene))
            addFrameScript(f, [this] {
                stop();
                if (imageLoader) imageLoader->setVisible(false);
            });
}

void MainTimeline::startUp() {
    plat::Stage* s = stage();
    if (!s) return;
    // Every 3D placement is projected with this, and it never changes afterwards.
    s->perspective.fieldOfView = kFieldOfView;
    s->perspective.centre = {512, 384};
    // Input is always in touch-point mode on this platform: single points, no gestures.
    s->addDeactivateListener(this, &MainTimeline::handleDeactivate);
    quitClick = false;
    s->addKeyListener(this, &MainTimeline::handleKeys);
    SelectedLevel = "Logo";
}

void MainTimeline::handleDeactivate() { plat::audio().stopAll(); }

void MainTimeline::handleKeys(plat::KeyEvent& e) {
    if (e.key != plat::KeyEvent::Back) return;
    // A second press while the dialog is shown or still loading leaves at once.
    if (quitClick) {
        plat::sys().exitApplication();
        return;
    }
    auto loader = std::make_shared<plat::Loader>();
    loader->onComplete(this, &MainTimeline::onquitLoader);
    loader->load(plat::appFilesDir() + kQuitResource);
    plat::audio().stopAll();
    if (plat::Stage* s = stage()) s->addChild(loader);
    // The system would otherwise close the application.
    e.preventDefault();
    quitClick = true;
}

void MainTimeline::onquitLoader(plat::LoadEvent& e) {
    plat::Stage* s = stage();
    std::shared_ptr<plat::Clip> content = e.target ? e.target->contentPtr() : nullptr;
    if (!s || !content) return;
    quitClip = content;
    s->addChild(content);
    // Its content has moved to the stage: the empty loader has nothing left to show.
    if (plat::Clip* p = e.target->parent()) p->removeChild(e.target);
    plat::Clip* dialog = content->clip("quit");
    if (!dialog) return;
    if (plat::DisplayObject* yes = dialog->getChildByName("ACToui"))
        yes->addEventListener(plat::EventType::TouchBegin, this, &MainTimeline::quitOui);
    if (plat::DisplayObject* no = dialog->getChildByName("ACTnon"))
        no->addEventListener(plat::EventType::TouchBegin, this, &MainTimeline::quitNon);
}

void MainTimeline::quitOui(plat::TouchEvent&) { plat::sys().exitApplication(); }

void MainTimeline::quitNon(plat::TouchEvent&) {
    if (quitClip)
        if (plat::Clip* p = quitClip->parent()) p->removeChild(quitClip.get());
    plat::audio().stopAll();
    quitClip.reset();
    quitClick = false;
}

}  // namespace romp
