// The park's own machinery: set-up and tick, the balloon's basket, the colour bridges,
// the ball; and the park's props: the clock, the balloons, the redcurrant trees.
#include <gtest/gtest.h>

#include "characters/MecaDropable.h"
#include "characters/MecaLoco.h"
#include "scenes/ACT1.h"
#include "props/TouchProps.h"
#include "scenes/MecaBalle.h"
#include "scenes/MecaBridge.h"
#include "world.h"

using romp::testing::layer;
using romp::testing::square;
using romp::testing::World;
using Sounds = std::vector<std::string>;

namespace {

// A park with every child its set-up and tick name, in a compact layout.
std::string park() {
    // The second argument names a symbol in the library returned below. Track and Road are both
    // droppable and hold the characters' copies, but run 360 and 240 frames. The tests find
    // children by the first argument, so a renamed layer breaks them.
    std::string layers = layer("Locomotive", "Loco") + layer("Wagon1", "Track") + layer("Wagon2", "Track") +
                         layer("CrossingTop", "Gate") + layer("CrossingBottom", "Gate") + layer("Car_A", "Road");
    // Nine rides stand in a row 100 px apart at y 200: Tourniquet at x 60, Marelle at 160, and so
    // on up to Bush_2 at 860.
    int x = 60;
    for (const char* r : {"Tourniquet", "Marelle", "Balancoire", "Cheval", "Toboggan", "TapeCul_A", "TapeCul_B",
                          "Bush_1", "Bush_2"}) {
        layers += layer(r, "Ride", x, 200);
        x += 100;
    }
    // Basket and balloon share the point (500, 100), and the ball stands at (700, 600) with its
    // shadow 40 px lower. The drag and throw tests take their touch points from these numbers.
    layers += layer("Train_Station", "Station", 300, 300) + layer("Montgolfiere", "Basket", 500, 100) +
              layer("Montgolfiere_Balloon", "Balloon", 500, 100) + layer("Tree_1", "TreeA", 100, 500) +
              layer("Balle", "MecaBalle", 700, 600) + layer("Balle_Shadow", "Plain", 700, 640);
    // Both halves of a bridge share an x, with the top half 10 px higher: bridge 2 gets its Down
    // half at (400, 700) and its Top half at (400, 690).
    for (int p = 1; p <= 3; ++p)
        layers += layer("Bridge_" + std::to_string(p) + "_Down", "BridgeHalf", 200 * p, 700) +
                  layer("Bridge_" + std::to_string(p) + "_Top", "BridgeHalf", 200 * p, 690);
    // The layer entries end in a comma. The last one has to go, or the list they are pasted into
    // would not be valid JSON.
    layers.pop_back();
    // The locomotive's drawing slides from x 0 on frame 1 to x 720 on frame 360, so on frame 150
    // it is at 720 * 149 / 359, about 299. That puts it over the station at x 300, which the
    // station test relies on.
    return R"({"FX_Nuage":{"frames":30},
      "Copy":{"frames":100,"layers":[)" + square("art", 100) + R"(]},
      "Loco":{"frames":360,"class":"ACT1_Loco","layers":[{"instance":"Anim","symbol":"Drawing","keys":[{"frame":1,"x":0,"y":300,"tween":"linear"},{"frame":360,"x":720,"y":300}]}]},
      "Drawing":{"frames":360,"layers":[)" + square("art", 360) + R"(]},
      "Track":{"frames":360,"class":"MecaDropable","layers":[)" + square("art", 360) + romp::testing::characterCopies() + R"(]},
      "Road":{"frames":240,"class":"MecaDropable","layers":[)" + square("art", 240) + romp::testing::characterCopies() + R"(]},
      "Gate":{"frames":30,"class":"CrossingGate","labels":{"Open":1,"Closing":2,"Closed":16,"Opening":17}},
      "Ride":{"frames":60,"class":"MecaDropable","labels":{"ON":2,"Touch":30},"layers":[)" + square("art", 60) + romp::testing::characterCopies() + R"(]},
      )" + romp::testing::declared("Station", "Train_Station0", 0, {}, romp::testing::characterCopies()) + R"(
      "Basket":{"frames":100,"class":"MecaDropable","layers":[)" + square("art", 100) + romp::testing::characterCopies() + R"(]},
      "Balloon":{"frames":100,"layers":[)" + square("art", 100) + R"(]},
      "TreeA":{"frames":1,"class":"Tree_A","layers":[{"instance":"TheTree","symbol":"TreeAnim"}]},
      "TreeAnim":{"frames":20,"class":"TouchAnim","labels":{"Touch":2},"layers":[)" + square("art", 20) +
           R"(,{"instance":"Groseile_1","symbol":"Bunch"},{"instance":"Groseile_2","symbol":"Bunch"},{"instance":"Groseile_3","symbol":"Bunch"},{"instance":"Groseile_4","symbol":"Bunch"},{"instance":"Groseile_5","symbol":"Bunch"}]},
      "Bunch":{"frames":20},
      "Tree_A_Groseille":{"frames":50},
      "MecaBalle":{"frames":1,"layers":[)" + square() + R"(]},
      "Plain":{"frames":1},
      "BridgeHalf":{"frames":6,"class":"MecaBridge","layers":[)" + square("art", 6) + R"(]},
      "ACT1":{"frames":1,"layers":[)" + layers + "]}}";
}

// Builds a fresh park for each test, so nothing carries over between them. The scene pointer is
// read out of the world, and members are initialised in the order they are declared, so w must
// stay above s.
struct Park {
    World w{park(), "ACT1"};
    romp::ACT1* s = dynamic_cast<romp::ACT1*>(w.scene);
    // Without a type argument the child comes back as a plain clip, enough for frames, labels and
    // position. Fields and methods of a derived class, such as isMoving or OnTouch, need that
    // class named.
    template <class T = plat::Clip>
    T* get(const std::string& n) {
        return w.get<T>(n);
    }
};

TEST(Park, ArrivesWithEveryRideEmptyAndTheTrafficStanding) {
    Park p;
    // The layout has fourteen droppables: two wagons, Car_A, the nine rides, the station and the
    // basket. Adding a ride to the layout changes this number. ASSERT ends the test here if the
    // list is wrong.
    ASSERT_EQ(p.s->listeMeca.size(), 14u);
    for (auto& weak : p.s->listeMeca) {
        // The list holds weak references, so the ride is locked once and kept alive while its
        // copies are checked.
        auto ride = weak.lock();
        for (const char* c : romp::kCharacterNames)
            EXPECT_FALSE(ride->getChildByName(c)->visible()) << ride->name << "/" << c;
    }
    auto* loco = p.get<romp::MecaLoco>("Locomotive");
    EXPECT_EQ(loco->currentFrame(), 50);
    EXPECT_FALSE(loco->isMoving);
    // The train is parked as a spaced column on one shared track: locomotive on 50, first wagon on
    // 25, second on 1.
    EXPECT_EQ(p.get("Wagon1")->currentFrame(), 25);
    EXPECT_EQ(p.get("Wagon2")->currentFrame(), 1);
    auto* car = p.get<romp::MecaDropable>("Car_A");
    // The car waits on frame 130, between its two marked frames, 80 and 172.
    EXPECT_EQ(car->currentFrame(), 130);
    EXPECT_FALSE(car->isMoving);
    EXPECT_EQ(car->Frame01, 80);
    EXPECT_EQ(car->Frame02, 172);
    EXPECT_TRUE(p.s->CrossingTopOpen && p.s->CrossingBottomOpen);
    EXPECT_EQ(p.get("CrossingTop")->currentLabel(), "Open");
    EXPECT_TRUE(p.s->FX_NuageColorTransform.isIdentity());
    // Ten ticks show that the parked state holds, and is not just the first frame before something
    // starts to play.
    p.w.frames(10);
    EXPECT_FALSE(p.get("TapeCul_A")->isPlaying());
    EXPECT_EQ(loco->currentFrame(), 50);
    EXPECT_EQ(car->currentFrame(), 130);
    EXPECT_TRUE(p.w.sounds().empty());
}

TEST(Park, TheTickHoldsCopiesOnTheirRidesFrameButNotTheBasketsOrTheCars) {
    Park p;
    p.get("Balancoire")->gotoAndStop(17);
    p.get("Car_A")->gotoAndStop(33);
    p.get("Montgolfiere_Balloon")->gotoAndStop(40);
    // Frame 5 is well away from the balloon's 40, so a copy that wrongly took the basket's frame
    // would be caught by the last check.
    p.get("Montgolfiere")->clip("Lapin")->gotoAndStop(5);
    p.w.frames(1);
    EXPECT_EQ(p.get("Balancoire")->clip("Lapin")->currentFrame(), 17);
    EXPECT_EQ(p.get("Car_A")->clip("Lapin")->isPlaying(), true);
    // The basket takes the balloon's frame and place; its copies run on their own.
    EXPECT_EQ(p.get("Montgolfiere")->currentFrame(), 40);
    EXPECT_NE(p.get("Montgolfiere")->clip("Lapin")->currentFrame(), 40);
}

TEST(Park, TheBasketFollowsTheDraggedBalloon) {
    Park p;
    auto* balloon = p.get("Montgolfiere_Balloon");
    auto* basket = p.get("Montgolfiere");
    // A few ticks move the balloon off its first frame, so the checks on the held and resumed
    // frame mean something.
    p.w.frames(3);
    // The finger lands 20 px right of and 10 px below the balloon's origin. Moving it to (820,
    // 160) must therefore put the balloon at (800, 150).
    p.w.stage->touchBegin(0, 520, 110);
    EXPECT_EQ(p.w.sounds(), (Sounds{"Montgolfiere_Drag"}));
    EXPECT_FALSE(balloon->isPlaying());
    // Picking up the balloon raises the pair to the front: the balloon is last in the child list,
    // with the basket directly behind it.
    EXPECT_EQ(p.s->getChildIndex(balloon), p.s->numChildren() - 1);
    EXPECT_EQ(p.s->getChildIndex(basket), p.s->numChildren() - 2);
    int frame = balloon->currentFrame();
    p.w.stage->touchMove(0, 820, 160);  // keeps its offset to the finger
    EXPECT_EQ(balloon->x(), 800);
    EXPECT_EQ(balloon->y(), 150);
    // The balloon follows the finger at once, but the basket catches up only in the scene's tick,
    // so one has to pass before its place is checked.
    p.w.frames(1);
    EXPECT_EQ(basket->x(), 800);
    EXPECT_EQ(basket->currentFrame(), frame);
    p.w.stage->touchEnd(0, 820, 160);
    EXPECT_EQ(p.w.sounds(), (Sounds{"Montgolfiere_Drop"}));
    EXPECT_TRUE(balloon->isPlaying());
    p.w.frames(1);
    // Play resumes from the frame held during the drag, so a single tick after the drop gives
    // frame + 1.
    EXPECT_EQ(balloon->currentFrame(), frame + 1);
}

TEST(Park, TheStationCallsAMovingTrainOnceWhileItWaitsOnOn) {
    Park p;
    auto* station = p.get<romp::MecaDropable>("Train_Station");
    auto* loco = p.get<romp::MecaLoco>("Locomotive");
    // Sets by hand the state a passenger would leave: the station is occupied and waits on "ON".
    station->IsEmpty = false;
    station->gotoAndPlay("ON");
    // The locomotive's drawing stands over the station but the train does not run.
    loco->gotoAndStop(150);
    p.w.frames(2);
    EXPECT_EQ(station->currentLabel(), "ON");
    plat::TouchEvent e;
    // Starting the train is the only thing that changes here, so the call that follows must come
    // from its movement. A default event is enough for this method.
    loco->MoveLocomotive(e);
    // sounds() returns what was played since its last call. Reading it here throws away the noise
    // of the train starting, leaving the station's own sound for the next check.
    p.w.sounds();
    p.w.frames(1);
    EXPECT_EQ(station->currentLabel(), "LocoInside");
    EXPECT_EQ(p.w.sounds(), (Sounds{"Train_In_Station"}));
    // The train is still running, yet the call is not repeated, because the station has left "ON"
    // for "LocoInside".
    p.w.frames(3);
    EXPECT_TRUE(p.w.sounds().empty());
}

TEST(Park, BridgesStartOnRandomColoursAndAMatchTintsTheSmoke) {
    // The seed must be set before the park is built, since the bridges draw their colours during
    // set-up.
    plat::rng().seed(7);
    Park p;
    for (int n = 1; n <= 3; ++n) {
        std::string i = std::to_string(n);
        EXPECT_EQ(p.get("Bridge_" + i + "_Top")->currentFrame(), p.get("Bridge_" + i + "_Down")->currentFrame());
    }
    // Puts the three bridges on frame 1, so the rest of the test does not depend on the colours
    // drawn.
    for (int n = 1; n <= 3; ++n) p.get("Bridge_" + std::to_string(n) + "_Top")->gotoAndStop(1);
    for (int n = 1; n <= 3; ++n) p.get("Bridge_" + std::to_string(n) + "_Down")->gotoAndStop(1);
    p.w.sounds();
    // Only the Down half is touched, but the checks below expect the Top half to move with it.
    auto touchPair = [&](int n) {
        plat::TouchEvent e;
        p.get<romp::MecaBridge>("Bridge_" + std::to_string(n) + "_Down")->OnTouch(e);
    };
    touchPair(1);
    EXPECT_EQ(p.get("Bridge_1_Top")->currentFrame(), 2);
    EXPECT_EQ(p.get("Bridge_1_Down")->currentFrame(), 2);
    touchPair(2);
    // Bridges 1 and 2 are now on frame 2 while bridge 3 is still on 1, so there is no match and
    // only the touch sounds are heard.
    EXPECT_EQ(p.w.sounds(), (Sounds{"Bridge_1", "Bridge_2"}));
    touchPair(3);
    EXPECT_EQ(p.w.sounds(), (Sounds{"Bridge_3", "Bridge_ChangeColor"}));
    // The tint belongs to the matched frame: this value goes with frame 2, and the one at the end
    // of the test with frame 6.
    EXPECT_EQ(p.s->FX_NuageColorTransform, plat::ColorTransform::tint(0x35A1C5));
    // On the last frame a pair stays, but the sound and the match still follow each touch.
    for (int i = 0; i < 6; ++i) touchPair(1), touchPair(2), touchPair(3);
    // From frame 2, four of the six touches reach 6, the last frame of BridgeHalf, and the other
    // two leave the pair there.
    EXPECT_EQ(p.get("Bridge_1_Top")->currentFrame(), 6);
    p.w.sounds();
    touchPair(2);
    EXPECT_EQ(p.w.sounds(), (Sounds{"Bridge_2", "Bridge_ChangeColor"}));
    EXPECT_EQ(p.s->FX_NuageColorTransform, plat::ColorTransform::tint(0x769422));
}

TEST(Park, TheRedcurrantTreeGrowsABunchPerTouchAndDropsThemOnTheSixth) {
    Park p;
    auto* tree = p.get<romp::Tree_A>("Tree_1");
    plat::TouchEvent e;
    Sounds expected;
    for (int n = 1; n <= 5; ++n) {
        tree->OnTouch(e);
        EXPECT_EQ(tree->numGroseille, n);
        EXPECT_TRUE(tree->clip("TheTree")->getChildByName("Groseile_" + std::to_string(n))->visible());
        expected.push_back("Tree_Touch_" + std::to_string(n));
    }
    EXPECT_EQ(p.w.sounds(), expected);
    // Counted just before the sixth touch, so that the difference is exactly the five falling
    // bunches. They are added to the tree itself, not to TheTree.
    int before = tree->numChildren();
    tree->OnTouch(e);
    EXPECT_EQ(tree->numGroseille, 0);
    EXPECT_EQ(tree->numChildren(), before + 5);
    EXPECT_EQ(p.w.sounds(), (Sounds{"Tree_Touch_6"}));
    EXPECT_EQ(tree->clip("TheTree")->currentLabel(), "Touch");
    // The berries sway with their tree.
    p.w.frames(3);
    // Bunch and TreeAnim both have 20 frames, so every frame of the tree has a matching one in the
    // berries.
    EXPECT_EQ(tree->clip("TheTree")->clip("Groseile_2")->currentFrame(), tree->clip("TheTree")->currentFrame());
}

TEST(Ball, FallsKnocksOnHardBouncesAndSettlesSilently) {
    Park p;
    auto* ball = p.get<romp::MecaBalle>("Balle");
    // The floor is the height at which the ball was placed, y 600. y grows downwards, so a lifted
    // ball has a smaller y.
    EXPECT_EQ(ball->limiteB, 600);
    EXPECT_EQ(ball->limiteG, 50);
    EXPECT_EQ(ball->limiteD, 1024 - 50);
    EXPECT_EQ(ball->limiteH, 50);
    // Picked up, lifted 300 px and let go without a throw.
    p.w.stage->touchBegin(0, 700, 600);
    EXPECT_EQ(p.w.sounds(), (Sounds{"Ball_Catch_01"}));
    p.w.stage->touchMove(0, 700, 300);
    // Both ticks pass before the release, and the finger is still during the second, so the last
    // dragged tick covers no distance and adds no speed.
    p.w.frames(2);
    p.w.stage->touchEnd(0, 700, 300);
    int knocks = 0;
    for (int i = 0; i < 300; ++i) {
        p.w.frames(1);
        // rfind with position 0 tests whether the name starts with the prefix, and the result adds
        // 0 or 1. Sounds are read every tick because reading also empties the list.
        for (auto& s : p.w.sounds()) knocks += s.rfind("Ball_Bounce0", 0) == 0;
        EXPECT_LE(ball->y(), 600);
    }
    EXPECT_GE(knocks, 3);
    EXPECT_EQ(ball->y(), 600);
    EXPECT_EQ(p.get("Balle_Shadow")->x(), ball->x());
    // A ball lying on the floor must not go on knocking; another 60 ticks would reveal it.
    p.w.frames(60);
    EXPECT_TRUE(p.w.sounds().empty());
}

TEST(Ball, AThrowToTheRightComesBackWithHalfItsSpeed) {
    Park p;
    auto* ball = p.get<romp::MecaBalle>("Balle");
    p.w.stage->touchBegin(0, 700, 600);
    // One tick with the finger still lets the drag start from x 700, so the next tick measures the
    // whole move to 900.
    p.w.frames(1);
    p.w.stage->touchMove(0, 900, 600);
    p.w.frames(1);  // a dragged tick: 200 px in one tick
    p.w.stage->touchEnd(0, 900, 600);
    p.w.sounds();
    p.w.frames(1);
    // At 200 px per tick the ball would go from 900 to 1100, past the right limit of 974. It is
    // held at the limit and its speed turns negative.
    EXPECT_EQ(ball->x(), ball->limiteD);
    EXPECT_LT(ball->vit_x, 0);
    EXPECT_FALSE(p.w.sounds().empty());
    // The transition's tear-down: the ball no longer moves nor reacts.
    ball->DestroyMecaBalle();
    double x = ball->x();
    p.w.frames(5);
    EXPECT_EQ(ball->x(), x);
    // A new finger touches the ball exactly where it lies. The sounds were last read before the
    // tear-down, so the empty list also covers the five ticks.
    p.w.stage->touchBegin(1, x, ball->y());
    EXPECT_TRUE(p.w.sounds().empty());
}

}  // namespace
