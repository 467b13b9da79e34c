#include "app/Buttons.h"

#include "app/MainTimeline.h"
#include "platform/stage.h"
#include "sound/Playsound.h"

namespace romp {

namespace {
// Whatever a child drags is kept clear of a corner button: a thing left under it is lost.
void keepDropsAway(plat::Clip& button) {
    if (plat::Stage* s = button.stage() ? button.stage() : plat::Stage::current()) s->keepDragsOff(button);
}
}  // namespace

BT_Home::BT_Home() {
    // The way home is never covered by something a child drags to the front.
    staysOnTop = true;
    addFrameScript(1, [this] {
        addEventListener(plat::EventType::TouchBegin, this, &BT_Home::Touch);
        keepDropsAway(*this);
    });
}

void BT_Home::Touch(plat::TouchEvent&) {
    Playsound::PlayBongos_1();
    MainTimeline* main = mainTimeline(*this);
    if (!main) return;
    // Set before the transition plays, because the transition shows this label at its covering
    // moment.
    main->SelectedLevel = "Title";
    if (plat::Clip* t = main->clip("Transition")) t->play();
}

BT_Musique::BT_Musique() {
    staysOnTop = true;
    addFrameScript(1, [this] {
        addEventListener(plat::EventType::TouchBegin, this, &BT_Musique::Touch);
        keepDropsAway(*this);
    });
}

void BT_Musique::Touch(plat::TouchEvent&) {
    Playsound::PlayBongos_1();
    plat::Clip* note = clip("Note");
    if (!note) return;
    if (note->currentLabel() == "ON")
        note->gotoAndPlay("OFF");
    else
        note->gotoAndPlay("ON");
}

Note::Note() {
    int off = frameOfLabel("OFF");
    // With "OFF" at frame 11, the stop goes on frame 10; without it the "ON" run would carry on
    // into the "OFF" run.
    if (off > 1) addFrameScript(off - 1, [this] { stop(); });
    addFrameScript(totalFrames(), [this] { stop(); });
}

Titre::Titre() {
    addFrameScript(1, [this] {
        if (plat::Clip* word = clip("Titre")) word->addEventListener(plat::EventType::MouseDown, this, &Titre::Press);
    });
}

void Titre::Press(plat::TouchEvent&) { Playsound::PlayWagon_Inside_A(); }

}  // namespace romp
