// Props that come back after a pause: the nail, the regrowing tree, the sand heap, the firework.
#include <gtest/gtest.h>

#include "props/ComeBackProps.h"
#include "world.h"

using romp::testing::square;
using romp::testing::World;
using Sounds = std::vector<std::string>;

namespace {

// Builds a small scene around one prop at a time, touches it and counts frames until it has come
// back. Pauses are checked from both sides: one frame before the end nothing has changed, one
// frame later the prop moves on. Labels in the inline JSON fix where each animation rests,
// normally the last frame before the next label, so the frame numbers expected here change with
// them. Asking a World for its sounds also empties its list, so a check sees just what was played
// since the last one.
constexpr int kFps = 30;

void tap(World& w, double x, double y) {
    w.stage->touchBegin(0, x, y);
    w.stage->touchEnd(0, x, y);
}

// Used where a sound's name has a varying ending, so that the tests do not depend on which variant
// was played.
bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

std::string nail() {
    // The nail rests on the last frame of a stretch: 9 before Etat_1 at 10, and 80, driven fully
    // in, before 3_to_0 at 81.
    return R"({"Clou_1_Anim":{"frames":100,"labels":{"Etat_0":1,"Etat_1":10,"1_to_0":20,"Etat_2":40,"2_to_0":50,"Etat_3":70,"3_to_0":81},"layers":[)" +
           square("art", 100) + R"(]},
        "Nail":{"frames":2,"class":"Clou_1","layers":[{"instance":"Clou","symbol":"Clou_1_Anim","to":2}]},
        "Scene":{"frames":1,"layers":[{"instance":"Clou_1","symbol":"Nail","keys":[{"x":200,"y":200}]}]}})";
}

TEST(Nails, TheStartingDepthDecidesHowManyTouchesDriveItInAndItSpringsBack5sAfterTheLast) {
    struct Case {
        double draw;
        const char* start;
        int touches;
    };
    // The draw is split into thirds: 0.5 * 3 = 1.5 gives depth 1 and 0.9 * 3 = 2.7 gives depth 2.
    // The touches needed are 3 less the depth.
    for (Case k : {Case{0.0, "Etat_0", 3}, Case{0.5, "Etat_1", 2}, Case{0.9, "Etat_2", 1}}) {
        SCOPED_TRACE(k.start);
        World n(nail());
        auto* wrapper = n.get<romp::Clou_1>("Clou_1");
        // The depth is drawn on the wrapper's frame 1: enter it again with a known draw.
        plat::rng().queue(k.draw);
        wrapper->gotoAndStop(1);
        auto* clou = wrapper->clip("Clou");
        EXPECT_EQ(clou->currentLabel(), k.start);
        EXPECT_FALSE(wrapper->isPlaying());
        // Longer than any starting stretch, the longest being ten frames, so the nail is at rest
        // before the first touch.
        n.frames(12);
        // No frame passes between the touches, so each one must count at once, without waiting for
        // the nail to finish moving.
        for (int t = 1; t <= k.touches; ++t) {
            tap(n, 200, 200);
            Sounds s = n.sounds();
            ASSERT_EQ(s.size(), 1u);
            EXPECT_TRUE(startsWith(s[0], "Clou_Touch_")) << s[0];
        }
        n.frames(15);
        EXPECT_EQ(clou->currentFrame(), 80);
        // Driven all the way in, a touch only sounds.
        tap(n, 200, 200);
        EXPECT_EQ(n.sounds().size(), 1u);
        EXPECT_EQ(clou->currentFrame(), 80);
        // The 5 s run from the touch that drove the nail home: 15 frames above, 134 here and 1
        // below make 150. The extra touch after the first 15 did not start the pause again.
        n.frames(5 * kFps - 16);
        EXPECT_EQ(clou->currentLabel(), "Etat_3");
        n.frames(1);
        EXPECT_EQ(clou->currentLabel(), "3_to_0");
        n.frames(12);
        EXPECT_EQ(n.sounds(), (Sounds{"Clou_Spawn"}));
        n.frames(20);
        EXPECT_EQ(clou->currentFrame(), 9);
        EXPECT_FALSE(clou->isPlaying());
    }
}

TEST(Trees, ATreeTouchedEveryTwoSecondsStaysUsedUpAndGrowsBack5sAfterTheLastTouch) {
    World w(R"({"Tree_B_Anim":{"frames":40,"labels":{"Touch":5,"Inflate":27},"layers":[)" + square("art", 40) + R"(]},
        "Tree":{"frames":1,"class":"Tree_B","layers":[{"instance":"TheTree","symbol":"Tree_B_Anim"}]},
        "Scene":{"frames":1,"layers":[{"instance":"Tree_1","symbol":"Tree","keys":[{"x":200,"y":200}]}]}})");
    auto* tree = w.get("Tree_1")->clip("TheTree");
    w.frames(5);
    EXPECT_EQ(tree->currentFrame(), 4);
    // The four touches are spread over 6 s, longer than the pause of 5 s. The tree stays on frame
    // 26 because each touch starts the pause again.
    for (int t = 0; t < 4; ++t) {
        tap(w, 200, 200);
        EXPECT_EQ(w.sounds(), (Sounds{"Sapin_Touch"}));
        EXPECT_EQ(tree->currentLabel(), "Touch");
        w.frames(2 * kFps);
        EXPECT_EQ(tree->currentFrame(), 26);
    }
    // 60 frames have passed since the last touch in the loop. These 89 make 149, and the single
    // frame below completes the 150 of 5 s.
    w.frames(3 * kFps - 1);
    EXPECT_EQ(tree->currentFrame(), 26);
    w.frames(1);
    EXPECT_EQ(tree->currentLabel(), "Inflate");
    EXPECT_EQ(w.sounds(), (Sounds{"Wood_Drop"}));
    w.frames(20);
    EXPECT_EQ(tree->currentFrame(), 4);
}

TEST(SandHeaps, ATouchLeavesGrainsAndHidesTheHeapFor10sDuringWhichItTakesNoTouch) {
    World w(R"({"FX_Sand_Graine":{"frames":13},"Heap":{"frames":1,"layers":[)" + square() + R"(]},
        "Sand":{"frames":1,"class":"Sand_A","layers":[{"instance":"Sand","symbol":"Heap"}]},
        "Scene":{"frames":1,"layers":[{"instance":"Sand_1","symbol":"Sand","keys":[{"x":200,"y":200}]}]}})");
    auto* wrapper = w.get("Sand_1");
    auto* heap = wrapper->getChildByName("Sand");
    tap(w, 200, 200);
    Sounds s = w.sounds();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(startsWith(s[0], "Sand_Touch_")) << s[0];
    EXPECT_FALSE(heap->visible());
    // The heap stays a child while hidden; the second child is the grains.
    ASSERT_EQ(wrapper->numChildren(), 2);
    // The grains are placed in the wrapper's own coordinates, so 0 here is 200 on the stage.
    EXPECT_EQ(wrapper->getChildAt(1)->x(), 0);
    tap(w, 200, 200);
    EXPECT_TRUE(w.sounds().empty());
    w.frames(10 * kFps - 1);
    EXPECT_FALSE(heap->visible());
    w.frames(1);
    EXPECT_TRUE(heap->visible());
    tap(w, 200, 200);
    EXPECT_EQ(w.sounds().size(), 1u);
}

TEST(Fireworks, ARocketLaunchesOnlyWhenReadyBurstsInItsColourAndANewOneDrawsAColourAfter3s) {
    World w(R"({"FX_FireWorks_Little":{"frames":31},
        "FX_FireWorks":{"frames":10,"labels":{"OFF":1,"ON":6}},
        "FireWorks_Anim":{"frames":30,"labels":{"OFF":1,"ON":5,"Reborn":22},"layers":[)" + square("art", 30) + R"(]},
        "Firework":{"frames":1,"class":"FireWorks","layers":[{"instance":"Fire","symbol":"FireWorks_Anim"},{"instance":"FX_FireWorks","symbol":"FX_FireWorks"}]},
        "Scene":{"frames":1,"layers":[{"instance":"FireWork_1","symbol":"Firework","keys":[{"x":200,"y":400}]}]}})");
    auto* wrapper = w.get<romp::FireWorks>("FireWork_1");
    auto* fire = wrapper->clip("Fire");
    auto* burst = wrapper->clip("FX_FireWorks");
    plat::rng().queue(1.0 / 6);  // the rocket drawn again on its frame 1: draw 2
    fire->gotoAndPlay(1);
    EXPECT_EQ(wrapper->FX_FireWorksColorTransform.redOffset, 0x33);
    EXPECT_EQ(wrapper->FX_FireWorksColorTransform.blueOffset, 0xFF);
    // The rocket comes to rest on frame 4, just before ON at 5, and takes a touch there.
    w.frames(5);
    EXPECT_EQ(fire->currentFrame(), 4);
    tap(w, 200, 400);
    Sounds s = w.sounds();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(startsWith(s[0], "FireWorks_Start_")) << s[0];
    tap(w, 200, 400);  // flying: nothing
    // Still the first frame of the flight: the second touch neither sounded nor moved it. 14 more
    // frames lead to 19, one short of the burst.
    EXPECT_EQ(fire->currentFrame(), 5);
    w.frames(14);
    EXPECT_EQ(burst->numChildren(), 0);  // it bursts on frame 20
    w.frames(1);
    EXPECT_EQ(fire->currentFrame(), 20);
    ASSERT_EQ(burst->numChildren(), 20);
    // The sparks carry the colour drawn for the rocket, here the green part that goes with the red
    // 0x33 and blue 0xFF checked above.
    EXPECT_EQ(burst->getChildAt(0)->colorTransform().greenOffset, 0xCC);
    // Throws away the sounds so far, so that the check after the next touch sees that touch alone.
    w.sounds();
    w.frames(1);
    tap(w, 200, 400);  // bursting and pausing: nothing
    EXPECT_TRUE(w.sounds().empty());
    // The 3 s start on frame 21, reached by the single frame stepped above: 89 frames here and 1
    // below make 90.
    w.frames(3 * kFps - 1);
    EXPECT_EQ(fire->currentFrame(), 21);
    w.frames(1);
    EXPECT_EQ(fire->currentLabel(), "Reborn");
    // Queued before the rocket returns to frame 1, since its colour is drawn on entering that
    // frame. From Reborn at 22 it takes 8 frames to reach 30, and the ninth wraps round to 1.
    plat::rng().queue(0.0);  // the next rocket: red
    w.frames(9);
    EXPECT_EQ(fire->currentFrame(), 1);
    EXPECT_EQ(wrapper->FX_FireWorksColorTransform.redOffset, 0xFF);
    EXPECT_EQ(wrapper->FX_FireWorksColorTransform.greenOffset, 0);
}

}  // namespace
