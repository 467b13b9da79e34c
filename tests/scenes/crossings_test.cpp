// Level crossings, vehicles and smoke, for every scene's rows.
#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "characters/MecaDropable.h"
#include "characters/MecaLoco.h"
#include "scenes/Crossings.h"
#include "world.h"

using romp::Crossings;
using romp::MecaDropable;
using romp::MecaLoco;
using romp::SceneClip;
using romp::testing::layer;
using romp::testing::square;
using romp::testing::World;
using Sounds = std::vector<std::string>;

namespace {

// A scene clip that only runs the shared rules, so that every scene's rows can be driven.
class RulesScene : public SceneClip {
public:
    // The base gets the fixed name "Rules" whichever scene is under test. The rows are chosen by
    // the scene name that the rig hands to Crossings.
    RulesScene() : SceneClip("Rules") {}
    std::string sceneLabel;
};

// Locomotive, three wagons, every gate, post light and vehicle any scene names.
std::string library() {
    // layer() leaves a comma after its entry so the pieces can be joined freely. The pop_back
    // below drops the last comma, or the JSON array would not be valid.
    std::string layers = layer("Locomotive", "Loco") + layer("Wagon1", "Track") + layer("Wagon2", "Track") +
                         layer("Wagon3", "Track");
    for (const char* g : {"CrossingTop", "CrossingMid1", "CrossingMid2", "CrossingBottom"}) layers += layer(g, "Gate");
    for (const char* l : {"Crossing_Poto_Top_Light", "Crossing_Poto_Mid1_Light", "Crossing_Poto_Mid2_Light",
                          "Crossing_Poto_Bottom_Light"})
        layers += layer(l, "Light");
    for (const char* v : {"Car_A", "Car_B", "Car_C", "Car_D", "Truck_A"}) layers += layer(v, "Road");
    layers.pop_back();
    // Locomotive and wagons are 450 frames long, so once started together they stay on equal
    // frames and wrap together. The Anim child slides from x 0 to 900, which gives the smoke tests
    // a drawing that moves with the train. The gate's closing run starts on frame 2 and its
    // opening run on 17, ending on 30; the tests below rely on these numbers.
    return R"({"FX_Nuage":{"frames":30,"layers":[)" + square("art", 30) + R"(]},
      "Loco":{"frames":450,"class":"ACT1_Loco","layers":[{"instance":"Anim","symbol":"Drawing","keys":[{"frame":1,"x":0,"y":300,"tween":"linear"},{"frame":450,"x":900,"y":300}]}]},
      "Drawing":{"frames":450,"layers":[)" + square("art", 450) + R"(]},
      "Track":{"frames":450,"class":"MecaDropable"},
      "Road":{"frames":300,"class":"MecaDropable"},
      "Gate":{"frames":30,"class":"CrossingGate","labels":{"Open":1,"Closing":2,"Closed":16,"Opening":17}},
      "Light":{"frames":1,"layers":[)" + square() + R"(]},
      "Scene":{"frames":1,"class":"RulesScene","layers":[)" + layers + "]}}";
}

// The static local is initialised on the first call alone, so many rigs in one process still
// register the class once.
bool registerRulesScene() {
    static bool once = [] {
        plat::classes().add<RulesScene>("RulesScene");
        return true;
    }();
    return once;
}

// Members are built in declaration order, and registered has to come before w: the library names
// the class "RulesScene", which must be known when the World builds its scene. s and loco start
// null and are filled in the constructor body, once the World exists.
struct Rig {
    explicit Rig(const std::string& scene) : rules(scene) {
        s = dynamic_cast<RulesScene*>(w.scene);
        loco = w.get<MecaLoco>("Locomotive");
        rules.setUpCrossings(*s);
        rules.setUpVehicles(*s);
        rules.setUpStopFrames(*s);
        // The train is parked after set-up, so a test either starts it with runTrain or places its
        // parts by hand on a chosen frame.
        loco->stop();
        loco->isMoving = false;
        for (const char* n : {"Wagon1", "Wagon2", "Wagon3"}) w.get(n)->stop();
        // sounds() hands over what has played since its last call and empties the record, so this
        // throws away whatever set-up played.
        w.sounds();
    }
    // The frame advances first and the rules run after it, so they judge the frame just reached: a
    // locomotive on 229 is treated as being on 230 within the same tick.
    void tick() {
        w.frames(1);
        rules.holdDrawing(*s);
        rules.crossingsAndVehicles(*s);
    }
    // play() advances the frames, while isMoving marks the train as under way. Both are set so
    // that the two agree, and the wagons start in the same call to keep the locomotive's frame
    // numbers.
    void runTrain() {
        loco->play();
        loco->isMoving = true;
        for (const char* n : {"Wagon1", "Wagon2", "Wagon3"}) w.get(n)->play();
    }
    MecaDropable* car(const char* n) { return w.get<MecaDropable>(n); }
    bool registered = registerRulesScene();
    World w{library()};
    Crossings rules;
    RulesScene* s = nullptr;
    MecaLoco* loco = nullptr;
};

// A crossing's flag changing as the train passes: closed by the locomotive on its frame,
// opened by the last wagon on its own (the rig's wagons run on the locomotive's frames).
struct GateEvent {
    // The locomotive's frame at the moment of the change, also for an opening that a wagon causes.
    int frame;
    std::string flag;
    bool open;
    bool operator==(const GateEvent&) const = default;
};

// gtest prints through this operator, so a mismatch reads like "CrossingTopOpen closes at 230"
// instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const GateEvent& e) {
    return o << e.flag << (e.open ? " opens" : " closes") << " at " << e.frame;
}

const char* const kFlags[] = {"CrossingTopOpen", "CrossingMidOpen", "CrossingBottomOpen"};

// One flag can stand for two gates that must move together, so callers loop over the result. A
// name that is neither the top nor the middle flag falls through to the bottom gate.
std::vector<std::string> gatesOf(const std::string& flag) {
    if (flag == "CrossingMidOpen") return {"CrossingMid1", "CrossingMid2"};
    return {flag == "CrossingTopOpen" ? "CrossingTop" : "CrossingBottom"};
}

// The town lights its posts while a crossing is closed.
std::vector<std::string> postLightsOf(const std::string& scene, const std::string& flag) {
    // An empty list makes the callers' light checks drop out for the other scenes.
    if (scene != "ACT3") return {};
    if (flag == "CrossingMidOpen") return {"Crossing_Poto_Mid1_Light", "Crossing_Poto_Mid2_Light"};
    return {flag == "CrossingTopOpen" ? "Crossing_Poto_Top_Light" : "Crossing_Poto_Bottom_Light"};
}

TEST(Crossings, EachCrossingClosesAtItsLocomotiveFrameAndOpensAtItsLastWagonFrame) {
    struct Case {
        const char* scene;
        std::vector<std::string> startClosed;
        std::vector<GateEvent> loop;  // one whole circuit from frame 1
    };
    // In ACT4 the bottom crossing's closed spell straddles the wrap: it closes at 405 and opens at
    // 35 of the next circuit. A circuit begun on frame 1 therefore starts with it closed and meets
    // the opening first.
    const Case cases[] = {
        {"ACT1", {}, {{60, "CrossingBottomOpen", false}, {120, "CrossingBottomOpen", true},
                      {230, "CrossingTopOpen", false}, {300, "CrossingTopOpen", true}}},
        {"ACT2", {}, {{340, "CrossingTopOpen", false}, {410, "CrossingTopOpen", true}}},
        {"ACT3", {}, {{75, "CrossingBottomOpen", false}, {145, "CrossingBottomOpen", true},
                      {155, "CrossingMidOpen", false}, {250, "CrossingMidOpen", true},
                      {285, "CrossingTopOpen", false}, {350, "CrossingTopOpen", true}}},
        {"ACT4", {"CrossingBottomOpen"}, {{35, "CrossingBottomOpen", true}, {300, "CrossingTopOpen", false},
                                          {395, "CrossingTopOpen", true}, {405, "CrossingBottomOpen", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        Rig r{c.scene};
        std::map<std::string, bool> was;
        // The null check keeps names without a flag out of the map, so the later loops can
        // dereference crossingFlag for whatever the map holds.
        for (const char* f : kFlags)
            if (bool* flag = r.s->crossingFlag(f)) was[f] = *flag;
        for (auto& [flag, open] : was) {
            bool closed = std::find(c.startClosed.begin(), c.startClosed.end(), flag) != c.startClosed.end();
            if (!closed && !open) continue;  // a flag the scene has no crossing for
            EXPECT_EQ(open, !closed) << flag;
            for (auto& g : gatesOf(flag)) EXPECT_EQ(r.w.get(g)->currentLabel(), open ? "Open" : "Closed") << g;
            for (auto& l : postLightsOf(c.scene, flag)) EXPECT_FALSE(r.w.scene->getChildByName(l)->visible()) << l;
        }
        r.runTrain();
        std::vector<GateEvent> seen;
        // From frame 1, 450 ticks visit each frame once and end back on 1, so every trigger of the
        // circuit is met a single time.
        for (int tick = 0; tick < 450; ++tick) {
            r.tick();
            // Emptying the sounds on each tick ties a sound to the tick in which its flag changed.
            Sounds sounds = r.w.sounds();
            for (auto& [flag, before] : was) {
                bool now = *r.s->crossingFlag(flag);
                if (now == before) continue;
                // before refers to the map entry itself. Without this write the same change would
                // be recorded again on the following ticks.
                before = now;
                seen.push_back({r.loco->currentFrame(), flag, now});
                const char* sound = now ? "Crossing_opened" : "Crossing_closed";
                EXPECT_NE(std::find(sounds.begin(), sounds.end(), sound), sounds.end()) << seen.back();
                for (auto& g : gatesOf(flag)) EXPECT_EQ(r.w.get(g)->currentLabel(), now ? "Opening" : "Closing") << g;
                for (auto& l : postLightsOf(c.scene, flag))
                    EXPECT_EQ(r.w.scene->getChildByName(l)->visible(), !now) << l;
            }
        }
        // Comparing the whole sequence also catches extra, missing or reordered changes, not just
        // wrong frames.
        EXPECT_EQ(seen, c.loop);
        // Each gate rests at the end of its last run.
        for (auto& e : c.loop)
            for (auto& g : gatesOf(e.flag)) {
                EXPECT_FALSE(r.w.get(g)->isPlaying()) << g;
                // Frame 30 is the end of the opening run, so it is expected where the circuit ends
                // open. ACT4's bottom crossing ends closed, its last change being the closing at
                // 405.
                if (*r.s->crossingFlag(e.flag)) {
                    EXPECT_EQ(r.w.get(g)->currentFrame(), 30) << g;
                }
            }
    }
}

// Frame 230 closes ACT1's top crossing. Each tick moves the gate on by one frame, then the rules
// send it back to the start of Closing, frame 2. Without that restart, five ticks would leave it
// on 6. The flag still goes false, but with the train standing there is no sound.
TEST(Crossings, AStandingTrainOnATriggerRestartsTheGateSilently) {
    Rig r{"ACT1"};
    r.loco->gotoAndStop(230);
    for (int i = 0; i < 5; ++i) r.tick();
    EXPECT_EQ(r.w.get("CrossingTop")->currentFrame(), 2);
    EXPECT_FALSE(r.s->CrossingTopOpen);
    EXPECT_TRUE(r.w.sounds().empty());
}

struct VehicleCase {
    const char* scene;
    const char* vehicle;
    int stopFrame;
    const char* flag;
    std::vector<int> clickable, notClickable;
};

TEST(Crossings, VehiclesWaitAtClosedGatesAndDriveOnWithTheirHorn) {
    // The probed frames are edges of the stretches where a vehicle can't be touched. Car_A is
    // untouchable from 79 to 120 and from 171 to 212, so 78, 121, 170 and 213 lie just outside. In
    // the ACT3 and ACT4 rows the stop frame is still clickable and the stretch begins one frame
    // later. Empty lists belong to rows whose vehicle was already probed by the row before.
    const VehicleCase cases[] = {
        {"ACT1", "Car_A", 80, "CrossingTopOpen", {78, 121, 170, 213}, {79, 80, 120, 171, 172, 212}},
        {"ACT1", "Car_A", 172, "CrossingBottomOpen", {}, {}},
        {"ACT2", "Car_B", 230, "CrossingTopOpen", {228, 271, 172}, {229, 230, 270}},
        {"ACT3", "Car_C", 105, "CrossingMidOpen", {105, 161, 185}, {106, 160, 186, 240}},
        {"ACT3", "Car_D", 200, "CrossingMidOpen", {200, 256}, {201, 255, 106, 160}},
        {"ACT4", "Truck_A", 230, "CrossingTopOpen", {230, 291, 120}, {231, 290, 121, 180}},
        {"ACT4", "Truck_A", 120, "CrossingBottomOpen", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.vehicle + " at " + std::to_string(c.stopFrame));
        Rig r{c.scene};
        auto* v = r.car(c.vehicle);
        EXPECT_FALSE(v->isMoving);
        EXPECT_FALSE(v->isPlaying());
        for (int f : c.clickable) {
            // A stopped vehicle isn't advanced by the tick, so the rules judge exactly frame f.
            v->gotoAndStop(f);
            r.tick();
            EXPECT_TRUE(v->isClickable) << f;
        }
        for (int f : c.notClickable) {
            v->gotoAndStop(f);
            r.tick();
            EXPECT_FALSE(v->isClickable) << f;
        }
        // Driving up to a closed crossing: held with its stop sound.
        *r.s->crossingFlag(c.flag) = false;
        // One frame short of the stop, so the next tick lands on it: Car_A goes from 79 to 80.
        v->gotoAndPlay(c.stopFrame - 1);
        v->isMoving = true;
        r.w.sounds();
        r.tick();
        EXPECT_EQ(v->currentFrame(), c.stopFrame);
        EXPECT_TRUE(v->isBlocked);
        EXPECT_FALSE(v->isMoving);
        EXPECT_FALSE(v->isPlaying());
        Sounds held = r.w.sounds();
        ASSERT_EQ(held.size(), 1u);
        // A touch while waiting neither starts nor stops it, and sounds its horn.
        plat::TouchEvent e;
        v->onTouch(e);
        EXPECT_FALSE(v->isPlaying());
        // The horn is kept and compared with the sound at release, which spares the table a column
        // of horn names.
        Sounds horn = r.w.sounds();
        ASSERT_EQ(horn.size(), 1u);
        r.tick();
        EXPECT_TRUE(v->isBlocked);
        EXPECT_TRUE(r.w.sounds().empty());  // waiting is silent
        // The crossing opens: it drives on with its horn.
        const romp::CrossingRow* row = nullptr;
        // Wagon and opening frame come from the rules' own rows, so the test follows them if they
        // are retimed.
        for (auto* cr : r.rules.crossings())
            if (cr->openFlag == c.flag) row = cr;
        ASSERT_NE(row, nullptr);
        // Placing the last wagon is enough; the locomotive stays parked. The crossing opens and
        // the vehicle is released within the one tick that follows.
        r.w.get(std::string(row->lastWagon))->gotoAndStop(row->opensAt);
        r.tick();
        EXPECT_TRUE(v->isMoving);
        EXPECT_FALSE(v->isBlocked);
        Sounds s = r.w.sounds();
        EXPECT_NE(std::find(s.begin(), s.end(), horn[0]), s.end());
        // The release happens on the stop frame itself. One more tick must carry the vehicle off
        // it, which shows that it isn't caught there again.
        r.tick();
        EXPECT_EQ(v->currentFrame(), c.stopFrame + 1);
    }
}

TEST(Crossings, TheMiddleCrossingOfTheTownHoldsAndReleasesBothCars) {
    Rig r{"ACT3"};
    r.s->CrossingMidOpen = false;
    r.car("Car_C")->gotoAndStop(105);
    r.car("Car_D")->gotoAndStop(200);
    r.tick();
    EXPECT_TRUE(r.car("Car_C")->isBlocked);
    EXPECT_TRUE(r.car("Car_D")->isBlocked);
    // A single wagon on frame 250 sets the flag that both cars wait for, so one tick has to
    // release the two of them.
    r.w.get("Wagon2")->gotoAndStop(250);
    r.tick();
    // The sounds of the earlier tick were not emptied, so this exact list also proves that holding
    // a standing car is silent, and that the crossing opens without a sound while the train is
    // parked.
    EXPECT_EQ(r.w.sounds(), (Sounds{"Car_klaxon_C", "Car_klaxon_A"}));
    EXPECT_TRUE(r.car("Car_C")->isMoving);
    EXPECT_TRUE(r.car("Car_D")->isMoving);
}

TEST(Crossings, AVehicleArrivingAsItsGateClosesIsHeld) {
    Rig r{"ACT1"};
    auto* car = r.car("Car_A");
    car->gotoAndPlay(79);
    car->isMoving = true;
    // One tick takes the locomotive from 229 to 230, where the gate closes, and the car from 79 to
    // 80, where it must wait. The crossing has to be worked before the vehicles, or the car would
    // find the gate open and drive on. The order of the two sounds shows the same sequence.
    r.loco->gotoAndStop(229);
    r.runTrain();
    r.tick();
    EXPECT_FALSE(r.s->CrossingTopOpen);
    EXPECT_EQ(car->currentFrame(), 80);
    EXPECT_TRUE(car->isBlocked);
    EXPECT_EQ(r.w.sounds(), (Sounds{"Crossing_closed", "Car_Stop_A"}));
}

TEST(Smoke, PuffsOnlyFromAMovingTrainAndTakeTheColourOfTheirMoment) {
    Rig r{"ACT1"};
    int children = r.w.scene->numChildren();
    // Five winning draws in a row give no puff, so the standing train is what prevents them, not
    // chance.
    for (int i = 0; i < 5; ++i) {
        plat::rng().queue(0.0);  // a 1 of 1..7
        r.rules.smoke(*r.s);
    }
    EXPECT_EQ(r.w.scene->numChildren(), children);
    r.runTrain();
    r.tick();
    plat::rng().queue(0.0), plat::rng().queue(0.5);  // puff, rotation 1 + 22
    r.rules.smoke(*r.s);
    ASSERT_EQ(r.w.scene->numChildren(), children + 1);
    auto* first = r.w.scene->getChildAt(r.w.scene->numChildren() - 1);
    auto* anim = r.loco->getChildByName("Anim");
    EXPECT_EQ(first->x(), anim->x());
    EXPECT_EQ(first->y(), anim->y() - 50);
    EXPECT_EQ(first->rotation(), 23);
    EXPECT_TRUE(first->colorTransform().isIdentity());
    // A puff takes the scene's colour when it is made. Changing the scene's transform afterwards
    // must tint the next puff and leave the first one as it was.
    r.s->FX_NuageColorTransform.setColor(0x35A1C5);
    plat::rng().queue(0.0), plat::rng().queue(0.0);
    r.rules.smoke(*r.s);
    auto* second = r.w.scene->getChildAt(r.w.scene->numChildren() - 1);
    EXPECT_EQ(second->colorTransform(), plat::ColorTransform::tint(0x35A1C5));
    EXPECT_TRUE(first->colorTransform().isIdentity());
    // 0.2 of seven is 1.4, which rounds down to 1, plus 1 gives 2; a puff needs a 1.
    plat::rng().queue(0.2);  // a 2: no puff
    r.rules.smoke(*r.s);
    EXPECT_EQ(r.w.scene->numChildren(), children + 2);
}

TEST(Smoke, TheTownHasNoneAndTheCountrysidePuffsLower) {
    {
        Rig r{"ACT3"};
        r.runTrain();
        int n = r.w.scene->numChildren();
        // This draw makes a puff in the other scenes tested, so the unchanged count is the scene's
        // doing.
        plat::rng().queue(0.0);
        r.rules.smoke(*r.s);
        EXPECT_EQ(r.w.scene->numChildren(), n);
    }
    {
        Rig r{"ACT4"};
        r.runTrain();
        r.tick();
        // The first value wins the puff and the second feeds its rotation, as in the test above.
        plat::rng().queue(0.0), plat::rng().queue(0.0);
        r.rules.smoke(*r.s);
        auto* puff = r.w.scene->getChildAt(r.w.scene->numChildren() - 1);
        EXPECT_EQ(puff->y(), r.loco->getChildByName("Anim")->y() - 30);
    }
}

}  // namespace
