// Rides: the touch rules by instance name, the ride classes' frame actions, the locomotive.
#include <gtest/gtest.h>

#include "characters/MecaDropable.h"
#include "characters/MecaLoco.h"
#include "characters/Perso.h"
#include "world.h"

using romp::MecaDropable;
using romp::MecaLoco;
using romp::Perso;
using romp::testing::square;
using romp::testing::World;
using Sounds = std::vector<std::string>;

namespace {

// A scene with plain rides of the given names side by side, and the five free characters.
std::string sceneWithRides(const std::vector<std::string>& names, int rideFrames = 10) {
    std::string layers;
    int x = 60;
    for (auto& n : names) {
        // Rides stand at x 60, 180, 300 and so on, all at y 100, so the first one is under a touch
        // at (60, 100). Each entry ends in a comma.
        layers += R"({"instance":")" + n + R"(","symbol":"Ride","keys":[{"x":)" + std::to_string(x) + R"(,"y":100}]},)";
        x += 120;
    }
    layers += romp::testing::characterRow(60, 120, 600);
    // Drops the comma after the last layer, which would make the JSON invalid.
    layers.pop_back();
    // All rides share one symbol, so only the instance name can make them behave differently.
    // "Touch" is on frame 5, so rideFrames must be at least 5. Each ride also holds its own copies
    // of the characters, which stand in for a passenger.
    return "{" + romp::testing::characterSymbols() + R"("Copy":{"frames":1,"layers":[)" + square() + R"(]},
        "Ride":{"frames":)" + std::to_string(rideFrames) + R"(,"class":"MecaDropable","labels":{"ON":2,"Touch":5},"layers":[)" +
           square("art", rideFrames) + romp::testing::characterCopies() + R"(]},
        "Scene":{"frames":1,"layers":[)" + layers + "]}}";
}

// Builds an event to hand straight to a handler. This bypasses the stage's hit test, so the point
// need not lie on the ride.
plat::TouchEvent touchAt(double x, double y, int id = 0) {
    plat::TouchEvent e;
    e.touchPointID = id;
    e.stageX = x, e.stageY = y;
    return e;
}

// Puts a character aboard a ride as a drop would.
void board(World& w, const std::string& who, MecaDropable& ride) {
    w.get<Perso>(who)->TestPerso(ride);
}

// The four flags on one line are the state before the touch, and the two "After" flags are what it
// must leave. Whether the ride plays beforehand is not listed, because it follows from `moving`.
struct VehicleCase {
    const char* name;
    bool empty, moving, blocked, clickable;
    bool movingAfter, playingAfter;
    Sounds sounds;
};

TEST(RideTouch, VehiclesStartStopOrStandByTheirFlags) {
    const VehicleCase cases[] = {
        {"Car_A", true, false, false, true, true, true, {"Car_klaxon_A"}},
        {"Car_A", true, true, false, true, false, false, {"Car_Stop_A"}},
        {"Car_A", true, false, true, true, false, false, {"Car_klaxon_A"}},  // blocked stays standing
        {"Car_A", true, true, false, false, true, true, {"Car_klaxon_A"}},   // at a crossing: untouched
        {"Car_A", false, true, false, true, false, false, {"Car_Stop_A"}},   // occupied: stops, passenger out
        {"Car_A", false, true, false, false, true, true, {"Car_klaxon_A"}},  // occupied, not clickable: rolls on
        {"Car_B", true, false, false, true, true, true, {"Car_klaxon_B"}},
        {"Car_C", true, true, false, true, false, false, {"Car_Stop_C"}},
        {"Car_D", true, false, false, true, true, true, {"Car_klaxon_A"}},
        {"Truck_A", true, true, false, true, false, false, {"Truck_Stop_A"}},
        {"Boat", true, false, false, true, true, true, {"Boat_Start"}},
        {"Elevator", true, false, false, true, true, true, {"House_Max"}},
        {"Elevator", true, true, false, true, false, false, {"House_Min"}},
        {"Elevator", true, false, true, true, false, false, {"House_Min"}},  // blocked plays no part
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.empty ? " empty" : " occupied") + (c.moving ? " moving" : "") +
                     (c.blocked ? " blocked" : "") + (c.clickable ? "" : " not clickable"));
        // A new world for each row, so no flag, passenger or sound carries over from the row
        // before.
        World w(sceneWithRides({c.name}));
        auto* r = w.get<MecaDropable>(c.name);
        r->isMoving = true;
        if (!c.empty) board(w, "Lapin", *r);
        // Set after boarding, so that nothing boarding does to these flags can alter the case
        // under test.
        r->isMoving = c.moving, r->isBlocked = c.blocked, r->isClickable = c.clickable;
        // The playhead starts out in step with isMoving. The fourth row, for example, enters
        // playing and must still be playing after the touch.
        c.moving ? r->play() : r->stop();
        // Reading the sounds also empties the log, so what boarding played is not counted against
        // the touch.
        w.sounds();
        auto e = touchAt(300, 400);
        r->onTouch(e);
        EXPECT_EQ(r->isMoving, c.movingAfter);
        EXPECT_EQ(r->isPlaying(), c.playingAfter);
        // Holds for every row: an occupied vehicle gives up its passenger even when the touch does
        // not stop it.
        EXPECT_TRUE(r->IsEmpty);
        Sounds s = w.sounds();
        if (!c.empty) s.erase(s.begin(), s.begin() + 1);  // the hand-back's Perso_Drag comes first
        EXPECT_EQ(s, c.sounds);
    }
}

TEST(RideTouch, HandBackPutsThePassengerIntoTheSameTouchPoint) {
    World w(sceneWithRides({"Marelle"}));
    auto* r = w.get<MecaDropable>("Marelle");
    auto* lapin = w.get<Perso>("Lapin");
    board(w, "Lapin", *r);
    EXPECT_FALSE(lapin->visible());
    // Boarding swaps two objects of the same name: the character on the scene is hidden and the
    // ride's own copy is shown.
    EXPECT_TRUE(r->getChildByName("Lapin")->visible());
    EXPECT_TRUE(r->LapinInside);
    w.sounds();

    // Sent through the stage rather than to onTouch, so the stage knows finger 3 and can tell
    // afterwards what it drags.
    w.stage->touchBegin(3, 60, 100);
    EXPECT_TRUE(r->IsEmpty);
    EXPECT_FALSE(r->LapinInside);
    EXPECT_FALSE(r->getChildByName("Lapin")->visible());
    EXPECT_TRUE(lapin->visible());
    EXPECT_EQ(lapin->currentLabel(), "Draging");
    EXPECT_EQ(w.stage->draggedBy(3), lapin);
    // The order matters: the passenger is handed back before the ride makes its own sound.
    EXPECT_EQ((Sounds{"Perso_Drag", "Bongos_2"}), w.sounds());
    // The same finger carries it on.
    w.stage->touchMove(3, 500, 450);
    // The character sits exactly at the finger, with no offset kept from where it was picked up.
    EXPECT_DOUBLE_EQ(lapin->x(), 500);
    EXPECT_DOUBLE_EQ(lapin->y(), 450);
}

// The contrast is with an occupied car, which stops when touched while moving and clickable. A
// wagon returns its passenger and stays in motion.
TEST(RideTouch, OccupiedWagonKeepsRollingAndGivesItsPassengerBack) {
    World w(sceneWithRides({"Wagon1"}));
    auto* r = w.get<MecaDropable>("Wagon1");
    r->play();
    board(w, "Mirou", *r);
    w.sounds();
    auto e = touchAt(60, 100);
    r->onTouch(e);
    EXPECT_TRUE(r->isPlaying());
    EXPECT_TRUE(r->isMoving);
    EXPECT_TRUE(r->IsEmpty);
    EXPECT_TRUE(w.get<Perso>("Mirou")->visible());
    EXPECT_EQ((Sounds{"Perso_Drag", "Wagon_A"}), w.sounds());
}

TEST(RideTouch, TowelsStepWhenEmptyAndMatchBeforeTheirTouchSound) {
    World w(sceneWithRides({"Towel1", "Towel2", "Towel3"}));
    auto* t1 = w.get<MecaDropable>("Towel1");
    auto* t2 = w.get<MecaDropable>("Towel2");
    auto* t3 = w.get<MecaDropable>("Towel3");
    // One step from a match: touching the first towel takes it from 3 to 4, level with the other
    // two, so the colour sound plays first.
    t1->gotoAndStop(3), t2->gotoAndStop(4), t3->gotoAndStop(4);
    auto e = touchAt(0, 0);
    t1->onTouch(e);
    EXPECT_EQ(t1->currentFrame(), 4);
    EXPECT_EQ((Sounds{"Towel_Color", "Towel_Touch"}), w.sounds());
    // An occupied towel does not step, but the match is looked at all the same.
    board(w, "Cochon", *t1);
    t1->stop();
    w.sounds();
    t1->onTouch(e);
    EXPECT_EQ(t1->currentFrame(), 4);
    // The towels still stand at 4, 4 and 4, so the match sounds again, this time ahead of the
    // hand-back and the touch sound.
    EXPECT_EQ((Sounds{"Towel_Color", "Perso_Drag", "Towel_Touch"}), w.sounds());
    t2->onTouch(e);
    // The second towel is now on 5 while the others are on 4, so only the touch sound is left.
    EXPECT_EQ(t2->currentFrame(), 5);
    EXPECT_EQ((Sounds{"Towel_Touch"}), w.sounds());
}

TEST(RideTouch, EitherSeesawHalfStopsBoth) {
    World w(sceneWithRides({"TapeCul_A", "TapeCul_B"}));
    auto* a = w.get<MecaDropable>("TapeCul_A");
    auto* b = w.get<MecaDropable>("TapeCul_B");
    a->play(), b->play();
    auto e = touchAt(0, 0);
    // Only one half is touched, yet both must stop, and the sound must play once rather than once
    // for each half.
    b->onTouch(e);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    EXPECT_EQ((Sounds{"Bongos_5"}), w.sounds());
}

TEST(RideTouch, EmptyAnimatedRidePlaysItsTouchRunAndAnUnknownNameStaysSilent) {
    World w(sceneWithRides({"Balancoire", "Somewhere"}));
    auto* swing = w.get<MecaDropable>("Balancoire");
    auto* other = w.get<MecaDropable>("Somewhere");
    // Both rides come from the same symbol and differ only in name, so isAnimated must depend on
    // the name.
    EXPECT_TRUE(swing->isAnimated);
    EXPECT_FALSE(other->isAnimated);
    auto e = touchAt(0, 0);
    swing->onTouch(e);
    EXPECT_EQ(swing->currentLabel(), "Touch");
    EXPECT_TRUE(swing->isPlaying());
    other->onTouch(e);
    // The log covers both touches, so a single entry shows that the second ride added nothing.
    EXPECT_EQ((Sounds{"Bongos_3"}), w.sounds());
}

TEST(Locomotive, ATouchStartsAndStopsTheWholeTrainWhichKeepsItsSpacing) {
    // Run with and without the third wagon, because the locomotive has to work in a scene that
    // lacks it.
    for (bool third : {false, true}) {
        SCOPED_TRACE(third ? "with Wagon3" : "two wagons");
        std::vector<std::string> rides = {"Wagon1", "Wagon2"};
        if (third) rides.push_back("Wagon3");
        std::string sym = sceneWithRides(rides, 100);
        // A locomotive beside the wagons.
        sym.insert(1, R"("ACT1_Loco":{"frames":100,"layers":[{"instance":"Anim","symbol":"Copy"}]},)");
        // This must match the text written by sceneWithRides character for character, since the
        // insertion point is found by searching for it. The locomotive goes in as the first layer,
        // hence the comma after its entry.
        const std::string key = R"("Scene":{"frames":1,"layers":[)";
        sym.replace(sym.find(key) + key.size(), 0,
                    R"({"instance":"Locomotive","symbol":"ACT1_Loco","keys":[{"x":800,"y":300}]},)");
        World w(sym);
        auto* loco = w.get<MecaLoco>("Locomotive");
        loco->gotoAndStop(50);
        loco->isMoving = false;
        for (auto& r : rides) w.get(r)->gotoAndStop(r == "Wagon1" ? 25 : 1);
        auto e = touchAt(0, 0);
        loco->MoveLocomotive(e);
        EXPECT_EQ((Sounds{"Train_Choo"}), w.sounds());
        // Ten frames move every part by ten: 50 to 60, 25 to 35 and 1 to 11. Equal steps are what
        // keep the spacing.
        w.frames(10);
        EXPECT_EQ(loco->currentFrame(), 60);
        EXPECT_EQ(w.get("Wagon1")->currentFrame(), 35);
        EXPECT_EQ(w.get("Wagon2")->currentFrame(), 11);
        if (third) {
            EXPECT_EQ(w.get("Wagon3")->currentFrame(), 11);
        }
        loco->MoveLocomotive(e);
        EXPECT_FALSE(loco->isMoving);
        EXPECT_EQ((Sounds{"Train_Stop"}), w.sounds());
        // Frames go on running after the stop, so unchanged numbers show that the train really
        // stands still.
        w.frames(5);
        EXPECT_EQ(loco->currentFrame(), 60);
        EXPECT_EQ(w.get("Wagon2")->currentFrame(), 11);
        // A touch on a wagon neither starts nor stops the train.
        w.get<MecaDropable>("Wagon1")->onTouch(e);
        w.frames(5);
        EXPECT_EQ(w.get("Wagon1")->currentFrame(), 35);
        EXPECT_EQ((Sounds{"Wagon_A"}), w.sounds());
    }
}

}  // namespace
