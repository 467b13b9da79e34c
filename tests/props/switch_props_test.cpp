// Switch props: two-state props, the windmill, bumpers, balls in the water and bricks.
#include <gtest/gtest.h>

#include "props/SwitchProps.h"
#include "world.h"

using romp::testing::square;
using romp::testing::World;
using Sounds = std::vector<std::string>;

namespace {

// A switched child: off on 1, rising over 2-5, on from 6, falling over 7-10 back into frame 1.
const std::string kSwitchAnim = R"("Sw":{"frames":10,"class":"SwitchAnim","labels":{"OFF":1,"toON":2,"ON":6,"toOFF":7},"layers":[)" +
                                square("art", 10) + "]},";
// A tile's look: "OFF" runs 1-5, "ON" runs 6-10, each ending in its resting look.
const std::string kTileAnim =
    R"("Tile":{"frames":10,"class":"Dancefloor_Anim","labels":{"OFF":1,"ON":6},"layers":[)" + square("art", 10) + "]},";

// Presses and releases at one point with no frame in between, so checks made right after a tap see
// the state the touch itself caused. The default point is where most scenes here place their prop.
void tap(World& w, int id = 0, double x = 300, double y = 300) {
    w.stage->touchBegin(id, x, y);
    w.stage->touchEnd(id, x, y);
}

TEST(TwoStateProps, ParasolOpensAgainWhileMovingAndFenceIgnoresTouchesWhileMoving) {
    struct Case {
        const char* cls;
        const char* child;
        Sounds open, close;
        bool opensWhileMoving;
    };
    // Both props use the same ten-frame switch and differ in their sounds and in whether a touch
    // during a move counts, so a single run of steps covers both behaviours.
    for (const Case& c : {Case{"Parasol_A", "Parasol", {"Parasol_Open"}, {"Parasol_Close"}, true},
                          Case{"Fence", "Anim", {"Rope_1"}, {"Rope_2"}, false}}) {
        SCOPED_TRACE(c.cls);
        World w("{" + kSwitchAnim + R"("Prop":{"frames":1,"class":")" + c.cls + R"(","layers":[{"instance":")" + c.child +
                R"(","symbol":"Sw"}]},"Scene":{"frames":1,"layers":[{"instance":"P","symbol":"Prop","keys":[{"x":300,"y":300}]}]}})");
        plat::Clip* anim = w.get("P")->clip(c.child);
        w.frames(1);
        EXPECT_EQ(anim->currentLabel(), "OFF");
        EXPECT_FALSE(anim->isPlaying());
        tap(w);
        EXPECT_EQ(w.sounds(), c.open);
        EXPECT_EQ(anim->currentLabel(), "toON");
        w.frames(1);
        tap(w);  // still rising
        EXPECT_EQ(w.sounds(), c.opensWhileMoving ? c.open : Sounds{});
        // One frame after the first tap the switch is on frame 3. The parasol's second tap sends
        // it back to the start of "toON" on 2, while the fence's leaves it on 3.
        EXPECT_EQ(anim->currentFrame(), c.opensWhileMoving ? 2 : 3);
        // Eight frames bring either prop to rest on "ON": the parasol needs four from frame 2, the
        // fence three from frame 3.
        w.frames(8);
        EXPECT_EQ(anim->currentLabel(), "ON");
        EXPECT_FALSE(anim->isPlaying());
        tap(w);
        EXPECT_EQ(w.sounds(), c.close);
        EXPECT_EQ(anim->currentLabel(), "toOFF");
        w.frames(1);
        tap(w);  // falling: the parasol opens again, the fence goes on closing
        EXPECT_EQ(w.sounds(), c.opensWhileMoving ? c.open : Sounds{});
        EXPECT_EQ(anim->currentLabel(), c.opensWhileMoving ? "toON" : "toOFF");
        // The two now head opposite ways: the parasol rises again from 2 to 6, while the fence
        // runs from 8 through 10 and round to frame 1. Ten frames cover both.
        w.frames(10);
        EXPECT_EQ(anim->currentLabel(), c.opensWhileMoving ? "ON" : "OFF");
        EXPECT_FALSE(anim->isPlaying());
    }
}

TEST(TwoStateProps, DanceFloorTilesPlayTheirSoundAndSwitchOnEveryTouch) {
    const std::pair<const char*, const char*> tiles[] = {
        {"Dancefloor_Blanc", "Bongos_4"}, {"Dancefloor_Bleu", "Bongos_3"},
        {"Dancefloor_Jaune", "Bongos_2"}, {"Dancefloor_Rouge", "Bongos_1"}};
    for (auto [cls, sound] : tiles) {
        SCOPED_TRACE(cls);
        World w("{" + kTileAnim + R"("Prop":{"frames":1,"class":")" + cls +
                R"(","layers":[{"instance":"Dalle","symbol":"Tile"},{"instance":"Light","symbol":"Tile"}]},
                "Scene":{"frames":1,"layers":[{"instance":"Dancefloor1","symbol":"Prop","keys":[{"x":300,"y":300}]}]}})");
        plat::Clip* tile = w.get("Dancefloor1")->clip("Dalle");
        plat::Clip* light = w.get("Dancefloor1")->clip("Light");
        w.frames(6);
        EXPECT_EQ(tile->currentFrame(), 5);  // rests at the end of "OFF"
        // a hidden glow (by day) still switches with its tile
        light->setVisible(false);
        // The tile starts at rest in "OFF", so the expected labels alternate from "ON". The sound
        // is the same whichever way it switches.
        for (const char* expected : {"ON", "OFF", "ON"}) {
            tap(w);
            EXPECT_EQ(w.sounds(), (Sounds{sound}));
            EXPECT_EQ(tile->currentLabel(), expected);
            EXPECT_EQ(light->currentLabel(), expected);
            w.frames(2);  // still animating when the next touch comes
        }
        // The last touch started "ON" at frame 6 and two frames have passed, so the tile is on 8.
        // Five more take it to its resting look on 10, where it must stay.
        w.frames(5);
        EXPECT_EQ(tile->currentFrame(), 10);
        EXPECT_FALSE(tile->isPlaying());
    }
}

TEST(Windmill, StartsAndStopsOnlyWhileStillOrTurningWithItsLeaves) {
    World w(R"({"Sails":{"frames":40,"class":"Moulin_Anim","labels":{"OFF":1,"Start":5,"Loop":15,"Stop":30},"layers":[)" +
            square("art", 40) + R"(]},"Leaves":{"frames":17,"class":"Moulin_FX","labels":{"OFF":1,"ON":6},"layers":[]},
        "Mill":{"frames":1,"class":"Moulin","layers":[{"instance":"Moulin","symbol":"Sails"},{"instance":"FX","symbol":"Leaves"}]},
        "Scene":{"frames":1,"layers":[{"instance":"WindMill","symbol":"Mill","keys":[{"x":300,"y":300}]}]}})");
    plat::Clip* sails = w.get("WindMill")->clip("Moulin");
    plat::Clip* leaves = w.get("WindMill")->clip("FX");
    // "OFF" covers frames 1 to 4, and the sails must stop on 4 instead of running on into "Start"
    // at 5.
    w.frames(5);
    EXPECT_EQ(sails->currentFrame(), 4);
    tap(w);
    EXPECT_EQ(w.sounds(), (Sounds{"House_A", "WindMill_On"}));
    EXPECT_EQ(leaves->currentLabel(), "ON");
    w.frames(3);
    tap(w);  // starting: only the knock
    EXPECT_EQ(w.sounds(), (Sounds{"House_A"}));
    // The sails were sent to 5 and three frames have passed. Being on 8 shows that the touch
    // neither restarted nor stopped them.
    EXPECT_EQ(sails->currentFrame(), 8);
    // Without the jump back, 30 frames from 8 would reach 38, inside "Stop", so finding the label
    // "Loop" proves that the sails keep turning.
    w.frames(30);  // turning: 15 to 29 over and over
    EXPECT_EQ(sails->currentLabel(), "Loop");
    tap(w);
    EXPECT_EQ(w.sounds(), (Sounds{"House_A", "WindMill_Off"}));
    EXPECT_EQ(leaves->currentLabel(), "OFF");
    w.frames(3);
    tap(w);  // stopping: only the knock
    EXPECT_EQ(w.sounds(), (Sounds{"House_A"}));
    // Stopping began at 30 and has reached 33. The sails still have to play up to 40, go round to
    // 1 and rest on 4, which takes 11 frames.
    w.frames(20);
    EXPECT_EQ(sails->currentFrame(), 4);
    EXPECT_FALSE(sails->isPlaying());
}

TEST(Bumpers, OneIsAlwaysDownAndTouchingAnUpOnePutsItDown) {
    const std::string bumper =
        R"({"frames":10,"class":"Bumber_Anim","labels":{"ON":1,"OFF":6},"layers":[)" + square("art", 10) + "]}";
    World w(R"({"Bump":)" + bumper + R"(,"Set":{"frames":1,"class":"Bumbers","layers":[
        {"instance":"Red","symbol":"Bump","keys":[{"x":-150}]},{"instance":"Blue","symbol":"Bump"},
        {"instance":"Green","symbol":"Bump","keys":[{"x":150}]}]},
        "Scene":{"frames":1,"layers":[{"instance":"B","symbol":"Set","keys":[{"x":300,"y":300}]}]}})");
    const char* names[] = {"Red", "Blue", "Green"};
    // Lists the bumpers whose label is "OFF", in the order of names. The test never assumes which
    // one starts down; it reads that afresh each round.
    auto downs = [&] {
        std::vector<std::string> out;
        for (const char* n : names)
            if (w.get("B")->clip(n)->currentLabel() == "OFF") out.push_back(n);
        return out;
    };
    // This has to be an ASSERT, because the loop takes downs()[0] and an empty list would make
    // that access invalid.
    ASSERT_EQ(downs().size(), 1u);
    for (int round = 0; round < 4; ++round) {
        const std::string down = downs()[0];
        // Stage positions of the three bumpers: the set stands at x 300, with Red 150 to its left
        // and Green 150 to its right.
        const int at = down == "Red" ? 150 : down == "Blue" ? 300 : 450;
        tap(w, 0, at, 300);
        EXPECT_EQ(w.sounds(), (Sounds{"House_B"}));
        EXPECT_EQ(downs(), (std::vector<std::string>{down}));
        // Picks the next bumper to the right, going from Green at 450 round to Red at 150, so the
        // touched one is sure to be up.
        const int up = at == 450 ? 150 : at + 150;
        tap(w, 0, up, 300);
        EXPECT_EQ(w.sounds(), (Sounds{"House_A"}));
        w.frames(2);
        ASSERT_EQ(downs().size(), 1u);
        EXPECT_NE(downs()[0], down);
        // The bumper that was down starts again on frame 1, and the two frames just played bring
        // it to 3.
        EXPECT_EQ(w.get("B")->clip(down)->currentFrame(), 3);  // its "ON" run restarted
    }
}

TEST(WaterBalls, OneBallIsUpAndOnlyItReactsUntilItSplashesAway) {
    std::string balls;
    for (int i = 1; i <= 5; ++i)
        balls += R"({"instance":"Ball)" + std::to_string(i) + R"(","symbol":"Ball","keys":[{"x":)" +
                 std::to_string(i * 150) + "}]}" + (i < 5 ? "," : "");
    World w(R"({"Ball":{"frames":79,"class":"WaterBall_Anim","labels":{"OFF":1,"toON":6,"ON":20,"toOFF":48},"layers":[)" +
            square("art", 79) + R"(]},"Balls":{"frames":6,"class":"WaterBall_Manager","labels":{"Choice":1,"Wait":2},"layers":[)" +
            balls + R"(]},"Scene":{"frames":1,"layers":[{"instance":"M","symbol":"Balls","keys":[{"y":300}]}]}})");
    // Gives the number of the first ball whose label isn't "OFF", or 0 when all are under water. A
    // ball that is rising or splashing away therefore counts as up too.
    auto up = [&]() -> int {
        for (int i = 1; i <= 5; ++i)
            if (w.get("M")->clip("Ball" + std::to_string(i))->currentLabel() != "OFF") return i;
        return 0;
    };
    for (int round = 0; round < 3; ++round) {
        const int b = up();
        ASSERT_NE(b, 0);
        for (int i = 1; i <= 5; ++i) {  // the balls under water take no part
            if (i == b) continue;
            tap(w, 0, i * 150, 300);
        }
        EXPECT_TRUE(w.sounds().empty());
        w.frames(2);
        tap(w, 0, b * 150, 300);  // rising: only the bounce
        auto s = w.sounds();
        // Stops the test unless there is exactly one sound, since the next line reads s[0]. That
        // line compares just the start of the name, leaving open which bounce is played.
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].rfind("Ball_Bounce0", 0), 0u);
        // "toON" lasts 14 frames, from 6 to 19, and "ON" another 28, so 20 frames later the ball
        // is up and not yet due to leave.
        w.frames(20);
        EXPECT_EQ(w.get("M")->clip("Ball" + std::to_string(b))->currentLabel(), "ON");
        tap(w, 0, b * 150, 300);
        EXPECT_EQ(w.sounds().size(), 2u);  // the bounce, then the splash on entering "toOFF"
        tap(w, 0, b * 150, 300);  // hit already: nothing more
        w.frames(5);
        EXPECT_TRUE(w.sounds().empty());
        // "toOFF" spans frames 48 to 79, which is 32 frames. Together with the five above, 35 have
        // passed since the hit, enough for the old ball to sink and the manager to choose again.
        w.frames(30);  // the splash ends and a new ball rises
        EXPECT_NE(up(), 0);
        EXPECT_EQ(w.get("M")->currentLabel(), "Wait");
    }
}

TEST(Bricks, ReactToTheirFirstTouchOnlyWithTheirSound) {
    for (auto [cls, sound] : {std::pair{"Brick_Big_Anim", "Bongos_3"}, {"Brick_Small_Anim", "Bongos_4"},
                              {"Brick_Tiny_Anim", "Bongos_5"}}) {
        SCOPED_TRACE(cls);
        World w(R"({"Body":{"frames":1,"layers":[)" + square() + R"(]},"Brick":{"frames":12,"class":")" + cls +
                R"(","labels":{"OFF":5},"layers":[{"instance":"Block","symbol":"Body"}]},
            "Scene":{"frames":1,"layers":[{"instance":"K","symbol":"Brick","keys":[{"x":300,"y":300}]}]}})");
        plat::Clip* brick = w.get("K");
        tap(w);  // still appearing
        EXPECT_TRUE(w.sounds().empty());
        // The brick stops on frame 4, just before "OFF" at 5; this is the rest in which it accepts
        // its one touch.
        w.frames(4);
        EXPECT_EQ(brick->currentFrame(), 4);
        tap(w);
        EXPECT_EQ(w.sounds(), (Sounds{sound}));
        // The touch plays "OFF" from 5, and the brick must halt on 9 although the symbol has 12
        // frames. It is still there after the next tap, so a used brick does not start over.
        w.frames(10);
        EXPECT_EQ(brick->currentFrame(), 9);
        tap(w);
        EXPECT_TRUE(w.sounds().empty());
        EXPECT_EQ(brick->currentFrame(), 9);
    }
}

}  // namespace
