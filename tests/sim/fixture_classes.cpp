// Classes of the runner's fixture library: each one makes one kind of runner output
// observable (sounds, touches, drags, fields, network, language, chance, leaving).
#include <string>

#include "platform/audio.h"
#include "platform/display.h"
#include "platform/library.h"
#include "platform/net.h"
#include "platform/random.h"
#include "platform/stage.h"
#include "platform/system.h"
#include "tools/romp_sim/sim.h"

namespace {

using plat::EventType;
using plat::TouchEvent;

// Opened at each play, so that every run sees the audio backend it installed.
void sound(const std::string& path) {
    // One path goes in and the first id is played. This holds for an absent file as well, so
    // openAll has to return an entry for it too.
    auto ids = plat::audio().openAll({path});
    plat::audio().play(ids[0]);
}

// The root of the fixture. Its first frame starts the sounds, colours and listeners; from then on
// ticks and keys fill the fields that the property table makes readable by name.
class FixtureMain : public plat::Clip {
public:
    // The table is built once, on the first call, and links to Clip's own, so inherited properties
    // are found too. A new field stays invisible by name until it is listed here.
    static const plat::PropertyTable& propertyTable() {
        static const plat::PropertyTable t(&plat::Clip::propertyTable(),
                                           {{"Counter", &FixtureMain::Counter},
                                            {"Backs", &FixtureMain::Backs},
                                            {"Ratio", &FixtureMain::Ratio},
                                            {"Ready", &FixtureMain::Ready},
                                            {"Word", &FixtureMain::Word},
                                            {"Lang", &FixtureMain::Lang},
                                            {"Preferred", &FixtureMain::Preferred}});
        return t;
    }
    // Virtual, so that code holding only a Clip reaches the table of the actual class.
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    int Counter = 0;
    int Backs = 0;
    double Ratio = 0;
    bool Ready = false;
    std::string Word, Lang, Preferred;

    FixtureMain() {
        addFrameScript(1, [this] { startUp(); });
        // Its file is absent: the play stays silent and leaves no trace.
        addFrameScript(2, [] { sound("son/test/Missing.mp3"); });
        // Stopping on the last frame keeps the timeline from wrapping to frame 1, where startUp
        // would add the listeners a second time. The frame count must be known by the time this
        // constructor runs.
        addFrameScript(totalFrames(), [this] { stop(); });
    }

    void startUp() {
        // One third has no exact decimal form, so the output shows how long fractions are written.
        Ratio = 1.0 / 3.0;
        Ready = true;
        sound("son/test/Beep.mp3");
        // Both children are optional: a library without them just skips the colouring.
        if (auto* t = getChildByName("Tinted")) t->setColorTransform(plat::ColorTransform::tint(0xFF8800));
        if (auto* g = getChildByName("Group")) {
            plat::ColorTransform c;
            // Red is halved and then raised by 10, so 200 becomes 110, and alpha drops to a
            // quarter. Multiplier and offset differ from their neutral values, so both can be
            // seen.
            c.redMultiplier = 0.5, c.redOffset = 10, c.alphaMultiplier = 0.25;
            g->setColorTransform(c);
        }
        plat::Stage* s = stage();
        s->addKeyListener(this, &FixtureMain::onKey);
        s->addDeactivateListener(this, &FixtureMain::onDeactivate);
        s->addTick(this, &FixtureMain::onTick);
    }

    void onTick() {
        // Counts ticks, not timeline frames, so it keeps rising after the clip has stopped.
        ++Counter;
        Lang = plat::sys().language();
        // The list is rebuilt on each tick, so the old text must go first. Two entries, fr and en,
        // become "fr,en".
        Preferred.clear();
        for (auto& p : plat::sys().preferredLanguages()) Preferred += (Preferred.empty() ? "" : ",") + p;
    }

    void onKey(plat::KeyEvent& e) {
        if (e.key != plat::KeyEvent::Back) return;
        e.preventDefault();
        sound("son/test/Back.mp3");
        // The first Back only counts and sounds; the second asks to leave. Later ones do not ask
        // again, as the test is for exactly 2.
        if (++Backs == 2) plat::sys().exitApplication();
    }

    void onDeactivate() { plat::audio().stopAll(); }
};

class TapBox : public plat::Clip {
public:
    static const plat::PropertyTable& propertyTable() {
        static const plat::PropertyTable t(&plat::Clip::propertyTable(), {{"Taps", &TapBox::Taps}});
        return t;
    }
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    int Taps = 0;
    TapBox() {
        // Stops on the first frame and adds the listeners there. Press and tap are separate, so a
        // touch that brings no tap still shows as "Pressed" but leaves Taps unchanged.
        addFrameScript(1, [this] {
            stop();
            addEventListener(EventType::TouchBegin, this, &TapBox::press);
            addEventListener(EventType::TouchTap, this, &TapBox::tap);
        });
    }
    void press(TouchEvent&) { gotoAndStop("Pressed"); }
    void tap(TouchEvent&) {
        ++Taps;
        sound("son/test/Boop.mp3");
    }
};

// Follows one finger from grab to release, then records what the box was dropped on.
class DragBox : public plat::Clip {
public:
    static const plat::PropertyTable& propertyTable() {
        static const plat::PropertyTable t(
            &plat::Clip::propertyTable(),
            {{"isMoving", &DragBox::isMoving}, {"DroppedOn", &DragBox::DroppedOn}});
        return t;
    }
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    bool isMoving = false;
    std::string DroppedOn;
    DragBox() {
        addFrameScript(1, [this] {
            stop();
            addEventListener(EventType::TouchBegin, this, &DragBox::grab);
            addEventListener(EventType::TouchEnd, this, &DragBox::release);
        });
    }
    void grab(TouchEvent& e) {
        isMoving = true;
        gotoAndStop("Dragging");
        sound("son/test/Drag.mp3");
        startTouchDrag(e.touchPointID);
    }
    void release(TouchEvent& e) {
        // A touch may end here without having begun on the box; it must not stop a drag or change
        // DroppedOn.
        if (!isMoving) return;
        isMoving = false;
        stopTouchDrag(e.touchPointID);
        gotoAndStop("Idle");
        plat::DisplayObject* t = dropTarget();
        // The target's parent gives the name that is kept. With no target, or one without a
        // parent, the result is "none".
        DroppedOn = t && t->parent() ? t->parent()->name : "none";
    }
};

class NetBox : public plat::Clip {
public:
    static const plat::PropertyTable& propertyTable() {
        static const plat::PropertyTable t(&plat::Clip::propertyTable(), {{"Answer", &NetBox::Answer}});
        return t;
    }
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    std::string Answer;
    NetBox() {
        addFrameScript(1, [this] { addEventListener(EventType::TouchTap, this, &NetBox::tap); });
    }
    void tap(TouchEvent&) {
        // Emptied first, so an old answer cannot be taken for the new one while the request is
        // under way.
        Answer.clear();
        // The reply may come after this clip is gone. The callback holds only a weak token, which
        // does not keep the clip alive, and checks it before touching any member.
        std::weak_ptr<const void> alive = lifeToken();
        plat::net().request("http://probe.test/", [this, alive](plat::HttpStatus s) {
            if (alive.expired()) return;
            // The missing answer is tested first, since a redirect means something only when a
            // reply came.
            Answer = !s.answered ? "none" : s.redirected ? "redirect" : "plain";
        });
    }
};

class DiceBox : public plat::Clip {
public:
    static const plat::PropertyTable& propertyTable() {
        static const plat::PropertyTable t(&plat::Clip::propertyTable(), {{"Roll", &DiceBox::Roll}});
        return t;
    }
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    int Roll = 0;
    DiceBox() {
        addFrameScript(1, [this] { addEventListener(EventType::TouchTap, this, &DiceBox::tap); });
    }
    // Roll is 0 until the first tap, a value outside the range asked for, so an untouched die can
    // be told from a rolled one.
    void tap(TouchEvent&) { Roll = plat::randomInt(1, 6); }
};

class QuitBox : public plat::Clip {
public:
    QuitBox() {
        addFrameScript(1, [this] { addEventListener(EventType::TouchTap, this, &QuitBox::tap); });
    }
    void tap(TouchEvent&) {
        // The sound is requested after the exit, so the output shows whether the handler ran on
        // past that call.
        plat::sys().exitApplication();
        sound("son/test/Bye.mp3");
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Classes must be registered before the runner starts, under the names the fixture library
    // uses for them. The runner's result becomes the exit code.
    auto& r = plat::classes();
    r.add<FixtureMain>("FixtureMain");
    r.add<TapBox>("TapBox");
    r.add<DragBox>("DragBox");
    r.add<NetBox>("NetBox");
    r.add<DiceBox>("DiceBox");
    r.add<QuitBox>("QuitBox");
    return romp::sim::main(argc, argv, ROMP_SIM_FIXTURE_LIBRARY);
}
