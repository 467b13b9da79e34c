/*
 * Drives small animated effects by hanging scripts on timeline frames. An emitter's spawn frame
 * calls the function in its table row, which gets a new clip from createEffect, places it and adds
 * it under the emitter. The new clip then plays by itself and later takes itself off its parent,
 * so nothing here keeps a list of live effects. Bubbles, coconuts and the bird spawner add timers
 * of one-second ticks to this scheme.
 */
#include "props/Effects.h"

#include "platform/random.h"
#include "platform/stage.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

using P = Playsound;

// Tree_A_Groseille, for instance, plays its impact sound on frames 11 and 16 and leaves on 50.
// Feathers are touchable so that a touch on one reaches the bird holding it.
const std::vector<EffectRow> kEffects = {
    {"FX_Nuage", 30, {}},
    {"FX_Nuage_Rim", 30, {}},
    {"FX_Flame", 21, {}},
    {"FX_Fish_A", 50, {{29, &P::PlayWater_Splash_2}}},
    {"FX_Plouf", 30, {}},
    {"FX_Plouf2", 80, {}},
    {"FX_Moulin_Leave", 100, {{1, &P::PlayLeave}}},
    {"FX_FireWorks_Little", 31, {}},
    {"FX_Sand_Graine", 13, {}},
    {"Feather_A", 34, {}, true},
    {"Feather_B", 34, {}, true},
    {"Feather_C", 34, {}, true},
    {"Feather_D", 34, {}, true},
    {"Sparkles_Drop_FX", 21, {}},
    {"Tree_A_Groseille", 50, {{11, &P::PlayGroseille_Impact}, {16, &P::PlayGroseille_Impact}}, true},
    {"Cloud_Drop_FX", 32, {}},
    {"FX_Zzz", 40, {}},
    {"FX_Block_Pop", 14, {}},
};

// A real number drawn uniformly from [a, b).
double randomReal(double a, double b) { return a + plat::random() * (b - a); }

void addOnTop(plat::Clip& to, const std::shared_ptr<plat::Clip>& fx) { to.addChild(fx); }

// Rain: one drop around the cloud's body.
void spawnRain(plat::Clip& e) {
    // The body is a sibling of the emitter; without it the drop falls around 0, 0. With the body
    // at x 200 the drop starts between 150 and 249.
    plat::Clip* owner = e.parent();
    plat::DisplayObject* body = owner ? owner->getChildByName("Anim") : nullptr;
    auto fx = createEffect(e, "Cloud_Drop_FX");
    if (!fx) return;
    double bx = body ? body->x() : 0, by = body ? body->y() : 0;
    fx->setX(bx + plat::randomInt(-50, 49));
    fx->setY(by + plat::randomInt(-30, 29));
    addOnTop(e, fx);
}

// Sparkles around the star's hit box.
void spawnSparkle(plat::Clip& e) {
    plat::Clip* owner = e.parent();
    plat::DisplayObject* box = owner ? owner->getChildByName("colision") : nullptr;
    auto fx = createEffect(e, "Sparkles_Drop_FX");
    if (!fx) return;
    double bx = box ? box->x() : 0, by = box ? box->y() : 0;
    fx->setX(bx + plat::randomInt(-25, 24));
    fx->setY(by + plat::randomInt(-25, 24));
    addOnTop(e, fx);
}

// A leaf blown off the windmill.
void spawnLeaf(plat::Clip& e) {
    auto fx = createEffect(e, "FX_Moulin_Leave");
    if (!fx) return;
    double s = randomReal(0.5, 1.5);
    fx->setScaleX(s);
    fx->setScaleY(s);
    fx->setX(plat::randomInt(-15, 14));
    fx->setY(plat::randomInt(-30, 29));
    fx->setRotation(plat::randomInt(-3, 2));
    addOnTop(e, fx);
}

// One burst: twenty sparks 450 units above the emitter, tinted like their firework.
void spawnBurst(plat::Clip& e) {
    // The parent is cast across to the tint interface; a parent without it, or no parent, gives
    // null and the sparks keep their own colours.
    auto* owner = dynamic_cast<FireworkTint*>(e.parent());
    for (int i = 0; i < 20; ++i) {
        auto fx = createEffect(e, "FX_FireWorks_Little");
        if (!fx) break;
        double s = randomReal(0.75, 1.25);
        fx->setX(plat::randomInt(-5, 4));
        fx->setY(-450);
        fx->setRotation(plat::randomInt(0, 359));
        fx->setScaleX(s);
        fx->setScaleY(s);
        if (owner) fx->setColorTransform(owner->fireworkTint());
        addOnTop(e, fx);
    }
    P::PlayOneOf({&P::PlayFireWorks_Blow_1, &P::PlayFireWorks_Blow_2, &P::PlayFireWorks_Blow_3});
}

// A splash where the sea was touched; the emitter lies at the stage origin.
void spawnSplash(plat::Clip& e) {
    auto fx = createEffect(e, "FX_Plouf");
    if (!fx) return;
    fx->name = "FX_Plouf";
    // An aim set through aimAt wins over the pointer and is kept for later spawns until it is set
    // again.
    auto* emitter = dynamic_cast<Emitter*>(&e);
    if (emitter && emitter->aim()) {
        fx->setX(emitter->aim()->x);
        fx->setY(emitter->aim()->y);
    } else if (plat::Stage* s = e.stage()) {
        fx->setX(s->mouseX());
        fx->setY(s->mouseY());
    }
    addOnTop(e, fx);
}

// The boat's wake, just under its hull.
void spawnWake(plat::Clip& e) {
    plat::Clip* boat = e.parent();
    plat::DisplayObject* hull = boat ? boat->getChildByName("Collision") : nullptr;
    auto fx = createEffect(e, "FX_Plouf2");
    if (!fx) return;
    fx->setX(hull ? hull->x() : 0);
    fx->setY((hull ? hull->y() : 0) + 25);
    addOnTop(e, fx);
}

// A soap bubble from a working chimney, on about one pass in ten; the chimney keeps it.
void spawnChimneyBubble(plat::Clip& e) {
    if (plat::randomInt(0, 9) != 1) return;
    auto fx = createEffect(e, "FX_Bubble");
    if (!fx) return;
    double s = randomReal(0.5, 1.5);
    fx->setScaleX(s);
    fx->setScaleY(s);
    fx->setRotation(plat::randomInt(-5, 4));
    // The chimney holds only a weak pointer, so it does not keep a popped bubble alive; LeScale
    // stays at the last bubble's value.
    if (auto* chimney = dynamic_cast<Factory_FX_Chimney*>(&e)) {
        chimney->Bubble_FX = fx;
        chimney->LeScale = s;
    }
    addOnTop(e, fx);
}

// The numbers are the rest, ON, spawn and loop frames. Cloud_Drop rests on 4 and, once sent to ON,
// makes a drop on 5 and jumps back from 12 for the next. FX_FireWorks loops to OFF instead, so
// each ON gives one burst and then a rest on 5. FX_Plouf_Moteur has no loop frame; Boat_Plouf has
// no rest frame, so its wake keeps streaming.
const std::vector<EmitterRow> kEmitters = {
    {"Cloud_Drop", 4, 5, 5, 12, "ON", &spawnRain},
    {"Etoile_45_FX_Sparkles", 2, 3, 5, 6, "ON", &spawnSparkle},
    {"Moulin_FX", 5, 6, 6, 17, "ON", &spawnLeaf},
    {"FX_FireWorks", 5, 6, 6, 10, "OFF", &spawnBurst},
    {"FX_Plouf_Moteur", 4, 5, 5, 0, "", &spawnSplash},
    {"Boat_Plouf", 0, 1, 1, 26, "ON", &spawnWake},
};
const EmitterRow kChimney[] = {{"Factory_FX_Chimney", 4, 5, 5, 10, "ON", &spawnChimneyBubble, true}};

// Birds::Timer_Complete draws an index from 1 to 4, so a row added or removed here needs that
// range changed too.
const BirdRow kBirds[] = {
    {"FX_Bird_A", 147, "Feather_A"},
    {"FX_Bird_B", 147, "Feather_B"},
    {"FX_Bird_C", 142, "Feather_C"},
    {"FX_Bird_D", 142, "Feather_D"},
};

}  // namespace

const std::vector<EffectRow>& effectRows() { return kEffects; }

const plat::PropertyTable& Factory_FX_Chimney::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"Bubble_FX", &Factory_FX_Chimney::Bubble_FX}, {"LeScale", &Factory_FX_Chimney::LeScale}
    });
    return table;
}

// The pointer leads into the static table and stays valid. Cloud_Drop_FX dereferences the result
// unchecked, so its row must remain in kEffects.
const EffectRow* effectRow(std::string_view symbol) {
    for (auto& row : kEffects)
        if (row.symbol == symbol) return &row;
    return nullptr;
}

// Climbs from the clip itself to the first one that has a library and asks that library alone; if
// it lacks the symbol, those further up are not tried.
std::shared_ptr<plat::Clip> createEffect(const plat::Clip& near, std::string_view symbol) {
    // Effects live in the same library as the clip that makes them.
    for (const plat::Clip* c = &near; c; c = c->parent())
        if (c->library()) return c->library()->create(symbol);
    return nullptr;
}

// Names the frames the constructor puts scripts on: for Tree_A_Groseille at least 50 frames, with
// actions on 50, 11 and 16. Keep the two in step.
plat::Contract SelfRemovingEffect::contract(const EffectRow& row) {
    plat::Contract c{.minFrames = row.endFrame, .actions = {row.endFrame}};
    for (auto& [frame, sound] : row.sounds) c.actions.push_back(frame);
    return c;
}

SelfRemovingEffect::SelfRemovingEffect(const EffectRow& row) {
    touchable = row.touchable;
    for (auto& [frame, sound] : row.sounds) addFrameScript(frame, sound);
    addFrameScript(row.endFrame, [this] {
        if (plat::Clip* p = parent()) p->removeChild(this);
        stop();
    });
}

FX_Bird::FX_Bird(const BirdRow& row) : feather_(row.feather) {
    addFrameScript(1, [this] { addEventListener(plat::EventType::TouchBegin, this, &FX_Bird::OnTouch); });
    addFrameScript(row.endFrame, [this] {
        removeEventListener(plat::EventType::TouchBegin, this, &FX_Bird::OnTouch);
        if (plat::Clip* p = parent()) p->removeChild(this);
        stop();
    });
}

void FX_Bird::OnTouch(plat::TouchEvent&) {
    P::PlayOneOf({&P::PlayBird_1, &P::PlayBird_2, &P::PlayBird_3});
    plat::DisplayObject* bird = getChildByName("Bird");
    for (int i = 0; i < 5; ++i) {
        auto f = createEffect(*this, feather_);
        if (!f) return;
        f->gotoAndPlay(plat::randomInt(1, 5));
        f->setRotation(plat::randomInt(-30, 29));
        f->setX((bird ? bird->x() : 0) + plat::randomInt(1, 50));
        f->setY((bird ? bird->y() : 0) + plat::randomInt(1, 50));
        double s = 0.5 + plat::random() * 0.5;
        f->setScaleX(s);
        f->setScaleY(s);
        if (plat::randomInt(1, 2) == 1) f->setScaleX(-f->scaleX());
        // Feathers become children of the bird, so they travel with it and disappear with it.
        addChild(f);
    }
}

const plat::PropertyTable& Birds::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"myTimer", &Birds::myTimer}
    });
    return table;
}

// Frame 1 starts seven one-second ticks and stops, so the playhead cannot come round and make a
// second timer. The first bird appears after seven seconds.
Birds::Birds() {
    addFrameScript(1, [this] {
        myTimer = plat::Timer::create(1000, 7);
        myTimer->start();
        myTimer->onComplete(this, &Birds::Timer_Complete);
        stop();
    });
}

// The timer is restarted even when no bird could be made, and its listener stays registered, so
// the cycle goes on. The bird's x is left as created.
void Birds::Timer_Complete() {
    const BirdRow& kind = kBirds[plat::randomInt(1, 4) - 1];
    if (auto bird = createEffect(*this, kind.symbol)) {
        bird->setY(plat::randomInt(100, 599));
        addChild(bird);
    }
    myTimer->reset();
    myTimer->start();
}

const plat::PropertyTable& FX_Bubble::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"LeTemps", &FX_Bubble::LeTemps}, {"myTimer", &FX_Bubble::myTimer}
    });
    return table;
}

FX_Bubble::FX_Bubble() {
    addFrameScript(1, [this] {
        LeTemps = plat::randomInt(2, 6);
        myTimer = plat::Timer::create(1000, LeTemps);
        myTimer->start();
        myTimer->onComplete(this, &FX_Bubble::ExplodeTimer);
        addEventListener(plat::EventType::MouseDown, this, &FX_Bubble::ExplodeTouch);
    });
}

// Detaches both ways of ending, so a popped bubble is not ended again by its timer. myTimer is
// null if frame 1 has not run.
void FX_Bubble::unregister() {
    if (myTimer) myTimer->removeOnComplete(this, &FX_Bubble::ExplodeTimer);
    removeEventListener(plat::EventType::MouseDown, this, &FX_Bubble::ExplodeTouch);
}

void FX_Bubble::ExplodeTouch(plat::TouchEvent&) {
    // Leaving the parent may drop the last owner of the bubble; this reference keeps it alive
    // until unregister has finished.
    auto keep = shared_from_this();
    BubblePopSound();
    if (plat::Clip* p = parent()) p->removeChild(this);
    unregister();
}

void FX_Bubble::ExplodeTimer() {
    auto keep = shared_from_this();
    if (plat::Clip* p = parent()) p->removeChild(this);
    unregister();
}

void FX_Bubble::BubblePopSound() {
    P::PlayOneOf({&P::PlayBubble_Pop_1, &P::PlayBubble_Pop_2, &P::PlayBubble_Pop_3});
}

const plat::PropertyTable& FX_Coconut::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"myTimer", &FX_Coconut::myTimer}
    });
    return table;
}

FX_Coconut::FX_Coconut() {
    // The playhead waits on 14 while the timer counts five seconds. Timer_Complete then jumps to
    // "End", frame 15, which detaches the timer, and the clip plays on to 29 and leaves.
    addFrameScript(14, [this] {
        P::PlayHouse_B();
        myTimer = plat::Timer::create(1000, 5);
        myTimer->start();
        myTimer->onComplete(this, &FX_Coconut::Timer_Complete);
        stop();
    });
    addFrameScript(15, [this] {
        if (myTimer) myTimer->removeOnComplete(this, &FX_Coconut::Timer_Complete);
    });
    addFrameScript(29, [this] {
        if (plat::Clip* p = parent()) p->removeChild(this);
        stop();
    });
}

void FX_Coconut::Timer_Complete() {
    myTimer->reset();
    gotoAndPlay("End");
}

FX_Moteur_invisible::FX_Moteur_invisible() {
    addFrameScript(1, [this] { setVisible(false); });
}

// Boat_Plouf needs only ON on 1 and actions on 1 and 26. A row with a rest frame also needs OFF on
// frame 1, from which the clip plays to its rest.
plat::Contract Emitter::contract(const EmitterRow& row) {
    plat::Contract c{.labels = {{"ON", row.onFrame}}, .actions = {row.spawnFrame}};
    if (row.restFrame) c.labels.push_back({"OFF", 1});
    for (int f : {row.restFrame, row.loopFrame})
        if (f) c.actions.push_back(f);
    return c;
}

Emitter::Emitter(const EmitterRow& row) {
    // Emitted effects are decoration: they never take a touch meant for their owner.
    touchable = row.touchable;
    // The scripts keep this pointer and read the row each time they run, so the row must outlive
    // the emitter; the static tables do.
    const EmitterRow* r = &row;
    if (r->restFrame) addFrameScript(r->restFrame, [this] { stop(); });
    if (r->loopFrame)
        addFrameScript(r->loopFrame, [this, r] { gotoAndPlay(r->loopTo); });
    addFrameScript(r->spawnFrame, [this, r] { r->spawn(*this); });
}

void registerEffects(plat::ClassRegistry& r) {
    r.addRows<SelfRemovingEffect>(kEffects);
    r.addRows<FX_Bird>(kBirds);
    r.add<Birds>("Birds");
    r.add<FX_Bubble>("FX_Bubble");
    r.add<FX_Coconut>("FX_Coconut");
    r.add<FX_Moteur_invisible>("FX_Moteur_invisible");
    r.addRows<Emitter>(kEmitters);
    r.addRows<Factory_FX_Chimney>(kChimney);
}

}  // namespace romp
