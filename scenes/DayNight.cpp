/*
 * Plays one looping timeline with two rests, night on frame 2 and day on frame 23; a touch at
 * either starts the change to the other. Each change first drops its touch handler and starts the
 * sky, then dawn or dusk swaps filters, background, lights and sleepers. The town is reached
 * through the moon's parent, whose lists must be filled beforehand for filters and lights to
 * change.
 */
#include "scenes/DayNight.h"

#include "characters/Perso.h"
#include "sound/Playsound.h"

namespace romp {

namespace {
// The sleepers' order for both falling asleep and waking.
constexpr const char* kSleepers[] = {"Cochon", "Ecureuil", "Lapin", "Mirou", "Renard"};

void applyFilter(DayNightScene& s, const plat::ColorMatrixFilter& f) {
    for (auto& weak : s.listeMecaNuit)
        if (auto o = weak.lock()) o->setFilters({f});
}

void showLights(DayNightScene& s, bool on) {
    for (auto& weak : s.listeMecaLight)
        if (auto o = weak.lock()) o->setVisible(on);
}
}  // namespace

plat::ColorMatrixFilter nightFilter() {
    plat::ColorMatrixFilter f;
    // Each row of five makes one output channel: red and green keep 0.3 and blue 0.5, so (200,
    // 100, 100) becomes (60, 30, 50), while alpha is unchanged.
    f.matrix = {0.3, 0, 0, 0, 0, 0, 0.3, 0, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0, 1, 0};
    return f;
}

plat::ColorMatrixFilter dayFilter() { return plat::ColorMatrixFilter{}; }

plat::Contract Lune_Anim::contract() {
    return {{{"Night", 1}, {"toDay", 3}, {"Day", 15}, {"toNight", 24}}, {"Light"}, 42};
}

Lune_Anim::Lune_Anim() {
    // Each rest listens for its own change only: the night rest's handler, registered when the
    // moon is made on frame 1, must not outlive the day rest.
    addFrameScript(1, [this] {
        removeEventListener(plat::EventType::TouchBegin, this, &Lune_Anim::goToNight);
        addEventListener(plat::EventType::TouchBegin, this, &Lune_Anim::goToDay);
    });
    addFrameScript(2, [this] { stop(); });
    addFrameScript(11, [this] {
        removeEventListener(plat::EventType::TouchBegin, this, &Lune_Anim::goToDay);
        sky("Sky", "toOFF");
        Playsound::PlayBongos_1();
    });
    addFrameScript(14, [this] { dawn(); });
    addFrameScript(22, [this] {
        removeEventListener(plat::EventType::TouchBegin, this, &Lune_Anim::goToDay);
        addEventListener(plat::EventType::TouchBegin, this, &Lune_Anim::goToNight);
        if (DayNightScene* s = scene()) s->isNight = false;
    });
    addFrameScript(23, [this] { stop(); });
    addFrameScript(31, [this] {
        removeEventListener(plat::EventType::TouchBegin, this, &Lune_Anim::goToNight);
        // The flag turns three frames before dusk changes the look on 34; on the way to day it
        // turns on 22, eight frames after dawn.
        if (DayNightScene* s = scene()) s->isNight = true;
        sky("Sky", "toON");
        Playsound::PlayBongos_1();
    });
    addFrameScript(34, [this] { dusk(); });
    addFrameScript(42, [this] { gotoAndPlay("Night"); });
}

// The scene type is a separate base from the clip, so this cross-cast needs dynamic_cast; it gives
// null when the parent is no such scene.
DayNightScene* Lune_Anim::scene() const { return dynamic_cast<DayNightScene*>(parent()); }

void Lune_Anim::sky(const char* child, const char* label) {
    if (plat::Clip* p = parent())
        if (plat::Clip* c = p->clip(child)) c->gotoAndPlay(label);
}

void Lune_Anim::dawn() {
    if (DayNightScene* s = scene()) {
        applyFilter(*s, dayFilter());
        sky("Fond", "toDay");
        showLights(*s, false);
    }
    // Only those still asleep are woken; the others carry on with what they are playing.
    if (plat::Clip* p = parent())
        for (const char* n : kSleepers)
            if (plat::Clip* c = p->clip(n); c && c->currentLabel() == "Sleeping") c->gotoAndPlay("Normal");
    Playsound::PlayLune_Day();
}

void Lune_Anim::dusk() {
    if (DayNightScene* s = scene()) {
        applyFilter(*s, nightFilter());
        sky("Fond", "toNight");
        showLights(*s, true);
    }
    if (plat::Clip* p = parent())
        for (const char* n : kSleepers)
            if (plat::Clip* c = p->clip(n); c && c->visible()) c->gotoAndPlay("Sleeping");
    Playsound::PlayLune_Night();
}

void Lune_Anim::goToDay(plat::TouchEvent&) { gotoAndPlay("toDay"); }
void Lune_Anim::goToNight(plat::TouchEvent&) { gotoAndPlay("toNight"); }

void registerDayNight(plat::ClassRegistry& r) {
    r.add<Lune_Anim>("Lune_Anim");
}

}  // namespace romp
