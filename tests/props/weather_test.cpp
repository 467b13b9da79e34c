// The countryside's weather: clouds and their storm, the raindrop's landing, flowers, fruits.
#include <gtest/gtest.h>

#include "props/RainClouds.h"
#include "world.h"

using romp::testing::characterSymbols;
using romp::testing::layer;
using romp::testing::square;
using romp::testing::World;
using Sounds = std::vector<std::string>;

namespace {

// The countryside, as the child ACT4 of a root: three clouds in the sky, a flower, two fruits
// and the five characters on the ground.
std::string country(const std::string& ground) {
    // The ground text goes between the last cloud and the closing picture, so it must be empty or
    // end in a comma. The raindrop's "Colision" part is the picture at a tenth of its size, which
    // keeps a landing from reaching neighbours. Both fruit wrappers are of class Fruit_A and
    // differ in the animation they hold.
    return "{" + characterSymbols() + R"(
      "Cloud_Bolt":{"frames":32,"labels":{"OFF":1,"ON":5}},
      "Body":{"frames":40,"labels":{"Touch":1,"Touch_Dark":20},"layers":[)" + square("art", 40) + R"(,{"instance":"Bolt","symbol":"Cloud_Bolt"}]},
      "Cloud_Drop":{"frames":12,"labels":{"OFF":1,"ON":5}},
      "Drift":{"frames":500,"layers":[{"instance":"Anim","symbol":"Body"},{"instance":"Drop","symbol":"Cloud_Drop"}]},
      "CloudW":{"frames":1,"class":"Cloud","layers":[{"instance":"Cloud","symbol":"Drift"}]},
      "Cloud_Drop_FX_Colision":{"frames":1,"layers":[{"picture":"sq","keys":[{"scaleX":0.1,"scaleY":0.1}]}]},
      "Cloud_Drop_FX":{"frames":32,"layers":[{"instance":"Colision","symbol":"Cloud_Drop_FX_Colision"}]},
      "Flower_A_Anim":{"frames":60,"labels":{"OFF":1,"Grow":10,"ON":44,"Shrink":45},"layers":[)" + square("art", 60) + R"(]},
      "FlowerW":{"frames":1,"class":"Flower_A","layers":[{"instance":"Flower","symbol":"Flower_A_Anim"}]},
      "Fruit_A_Anim":{"frames":12,"labels":{"ON":1,"Eaten":7},"layers":[)" + square("art", 12) + R"(]},
      "Fruit_B_Anim":{"frames":12,"labels":{"ON":1,"Eaten":7},"layers":[)" + square("art", 12) + R"(]},
      "FruitA":{"frames":1,"class":"Fruit_A","layers":[{"instance":"Fruit","symbol":"Fruit_A_Anim"}]},
      "FruitB":{"frames":1,"class":"Fruit_A","layers":[{"instance":"Fruit","symbol":"Fruit_B_Anim"}]},
      "Country":{"frames":1,"layers":[)" + layer("Cloud1", "CloudW", 150, 100) + layer("Cloud2", "CloudW", 450, 100) +
           layer("Cloud3", "CloudW", 750, 100) + ground + R"({"picture":"sq","keys":[{"x":-500}]}]},
      "Root":{"frames":1,"layers":[{"instance":"ACT4","symbol":"Country"}]}})";
}

// Things stand 300 apart across and 200 apart down, so a tap or a drop aimed at one does not reach
// another.
const std::string kGround = layer("Flower_1", "FlowerW", 150, 400) + layer("Fruit_1", "FruitA", 450, 400) +
                            layer("Fruit_2", "FruitB", 750, 400) + layer("Mirou", "PersoMirou", 150, 600) +
                            layer("Lapin", "PersoLapin", 450, 600);

// The World has to stay the first member: members are initialised in the order they are declared,
// and scene is looked up in w.
struct Country {
    World w{country(kGround), "Root"};
    plat::Clip* scene = w.get("ACT4");
    romp::Cloud* cloud(int n) { return scene->child<romp::Cloud>("Cloud" + std::to_string(n)); }
    // The wrapper holds the drifting clip under the name "Cloud", and that clip holds both "Anim",
    // the body, and "Drop", the rain. The bolt sits one level deeper, inside the body.
    plat::Clip* part(int n, const char* p) { return cloud(n)->clip("Cloud")->clip(p); }
    plat::Clip* bolt(int n) { return part(n, "Anim")->clip("Bolt"); }
    void tap(double x, double y) {
        w.stage->touchBegin(0, x, y);
        w.stage->touchEnd(0, x, y);
    }
    // Clouds are 300 apart starting at 150, so cloud 3 is tapped at 150 + 300 * 2 = 750.
    void tapCloud(int n) { tap(150 + 300 * (n - 1), 100); }
    // A raindrop landing at (x, y): its frame 25 is the landing.
    void drop(double x, double y) {
        // A new drop is on frame 1, so 24 steps put it on 25. Those frames pass for the whole
        // scene too, and the flower and fruit tests have to count them in.
        auto fx = w.lib->create("Cloud_Drop_FX");
        fx->setX(x), fx->setY(y);
        scene->addChild(fx);
        w.frames(24);
    }
};

// Searching backwards from position 0 can match at the very start only. It serves for sounds whose
// ending is drawn at random.
bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

TEST(Clouds, ATouchTogglesRainAndThreeRainingCloudsMakeAStormThatAnyTouchEnds) {
    Country c;
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(c.cloud(n)->CloudIsRaining);
    for (int n = 1; n <= 2; ++n) {
        c.tapCloud(n);
        Sounds s = c.w.sounds();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_TRUE(startsWith(s[0], "Cloud_Touch_")) << s[0];
        EXPECT_TRUE(c.cloud(n)->CloudIsRaining);
        EXPECT_EQ(c.part(n, "Drop")->currentLabel(), "ON");
        EXPECT_EQ(c.part(n, "Anim")->currentLabel(), "Touch_Dark");
        // With one or two clouds raining, none of the three bolts may be started.
        for (int b = 1; b <= 3; ++b) EXPECT_EQ(c.bolt(b)->currentLabel(), "OFF");
    }
    // The third: the storm, with the cloud's own sound and the dark one.
    c.tapCloud(3);
    Sounds s = c.w.sounds();
    // The order matters as well: the touched cloud sounds first, then the storm.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(startsWith(s[0], "Cloud_Touch_")) << s[0];
    EXPECT_EQ(s[1], "Cloud_Dark");
    for (int b = 1; b <= 3; ++b) {
        EXPECT_EQ(c.bolt(b)->currentLabel(), "ON");
        EXPECT_TRUE(c.bolt(b)->isPlaying());
    }
    EXPECT_EQ(c.part(3, "Anim")->currentLabel(), "Touch_Dark");
    // One cloud stops: the storm ends for all three, silently; the other two rain on.
    c.tapCloud(2);
    // The single sound is the tapped cloud's own; stopping the bolts adds none.
    EXPECT_EQ(c.w.sounds().size(), 1u);
    EXPECT_FALSE(c.cloud(2)->CloudIsRaining);
    EXPECT_EQ(c.part(2, "Drop")->currentLabel(), "OFF");
    EXPECT_EQ(c.part(2, "Anim")->currentLabel(), "Touch");
    EXPECT_TRUE(c.cloud(1)->CloudIsRaining && c.cloud(3)->CloudIsRaining);
    // Sent to "OFF", a bolt plays on from frame 1 and stops on 4, so it is given a few frames to
    // settle.
    c.w.frames(10);
    for (int b = 1; b <= 3; ++b) {
        EXPECT_EQ(c.bolt(b)->currentFrame(), 4);
        EXPECT_FALSE(c.bolt(b)->isPlaying());
    }
}

TEST(Clouds, TheBoltWaitsInItsLoopAndStrikesOnlyOnADrawOfOne) {
    World w(R"({"Cloud_Bolt":{"frames":32,"labels":{"OFF":1,"ON":5}},
        "Scene":{"frames":1,"layers":[{"instance":"Bolt","symbol":"Cloud_Bolt"}]}})");
    auto* bolt = w.get("Bolt");
    w.frames(5);
    EXPECT_EQ(bolt->currentFrame(), 4);
    bolt->gotoAndPlay("ON");
    // Queued before the clip reaches the frame that draws. Four steps from 5 lead to that frame,
    // which sends the clip straight back to 5 when the draw is not 1.
    plat::rng().queue(0.5);  // 26: no strike, back to "ON"
    w.frames(4);
    EXPECT_EQ(bolt->currentFrame(), 5);
    EXPECT_TRUE(w.sounds().empty());
    plat::rng().queue(0.0), plat::rng().queue(0.99);  // 1: the strike, with the third thunder
    // Four steps reach the draw again; this time it is 1, so the fifth step goes on to frame 10
    // and the thunder plays.
    w.frames(5);
    EXPECT_EQ(bolt->currentFrame(), 10);
    EXPECT_EQ(w.sounds(), (Sounds{"Thunder_3"}));
    // 22 steps from 10 reach the last frame, 32, which returns at once to the waiting loop at 5.
    w.frames(22);
    EXPECT_EQ(bolt->currentFrame(), 5);
}

TEST(Raindrops, ALandingOpensClosedFlowersGrowsSmallFruitsAndWetsIdleCharacters) {
    Country c;
    auto* flower = c.scene->clip("Flower_1")->clip("Flower");
    auto* fruit = c.scene->clip("Fruit_1");
    auto* ripe = c.scene->clip("Fruit_2");
    // The size belongs to the wrapper, not to the animation inside, so that is where growth is set
    // and measured.
    fruit->setScaleX(0.5), fruit->setScaleY(0.5);
    c.w.sounds();
    // A drop on nothing only makes its sound.
    c.drop(-300, 700);
    EXPECT_EQ(c.w.sounds().size(), 1u);

    c.drop(150, 400);
    Sounds s = c.w.sounds();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(startsWith(s[0], "Water_Drop_")) << s[0];
    EXPECT_EQ(flower->currentLabel(), "Grow");
    // Opening, then open: further drops leave the flower alone.
    c.drop(150, 400);
    // The first drop sent the flower to frame 10, and the 24 frames of the second bring it to 34,
    // still short of 44. Had the second drop started it again, it would be on 10.
    EXPECT_EQ(flower->currentLabel(), "Grow");
    c.w.frames(20);
    // 34 + 20 would be 54, but the open flower stops on 44.
    EXPECT_EQ(flower->currentFrame(), 44);
    c.drop(150, 400);
    EXPECT_EQ(flower->currentFrame(), 44);

    // A half-size fruit reaches full size on exactly the fifth drop; a full one does nothing.
    c.w.sounds();
    for (int hit = 1; hit <= 6; ++hit) {
        c.drop(450, 400);
        Sounds got = c.w.sounds();
        // Two sounds are the landing and the growth; the sixth drop finds the fruit at full size
        // and leaves the landing alone.
        EXPECT_EQ(got.size(), hit <= 5 ? 2u : 1u) << "drop " << hit;
        if (hit <= 5) {
            EXPECT_TRUE(startsWith(got[1], "Fruit_Scale_")) << got[1];
        }
    }
    // Compared exactly on purpose. Adding 0.1 to 0.5 five times in doubles ends just below 1, and
    // a fruit left there would still count as small on the sixth drop.
    EXPECT_EQ(fruit->scaleX(), 1.0);
    EXPECT_EQ(fruit->scaleY(), 1.0);
    c.drop(750, 400);
    EXPECT_EQ(c.w.sounds().size(), 1u);
    EXPECT_EQ(ripe->scaleX(), 1.0);

    // An idle character gets wet; one carried by a finger does not.
    auto* mirou = c.scene->clip("Mirou");
    auto* lapin = c.scene->clip("Lapin");
    // "Draging" is the state of a character carried by a finger; setting it directly spares the
    // test a real drag.
    lapin->gotoAndPlay("Draging");
    c.drop(150, 600);
    EXPECT_EQ(mirou->currentLabel(), "Wet");
    c.drop(450, 600);
    EXPECT_EQ(lapin->currentLabel(), "Draging");
}

TEST(Raindrops, AFlowerOrAFruitStillBehindItsBlockIgnoresTheRain) {
    Country c;
    plat::Clip* wrapper = c.scene->clip("Flower_1");
    auto* flower = wrapper->clip("Flower");
    auto* fruit = c.scene->clip("Fruit_1");
    // Hides the wrapper while the flower inside keeps its own visible flag, so the rain has to
    // look at the wrapper as well.
    wrapper->setVisible(false);
    fruit->setVisible(false);
    fruit->setScaleX(0.5), fruit->setScaleY(0.5);
    c.w.sounds();
    c.drop(150, 400);
    c.drop(450, 400);
    EXPECT_EQ(flower->currentLabel(), "OFF");
    EXPECT_EQ(fruit->scaleX(), 0.5);
    // only the two drops' own sounds
    EXPECT_EQ(c.w.sounds().size(), 2u);
    // revealed, they answer the rain
    wrapper->setVisible(true);
    c.drop(150, 400);
    EXPECT_EQ(flower->currentLabel(), "Grow");
}

TEST(Flowers, ATouchPlaysItsSoundAndClosesOnlyAnOpenFlower) {
    Country c;
    auto* flower = c.scene->clip("Flower_1")->clip("Flower");
    // Enough for the closed flower to run from frame 1 to its rest on 9.
    c.w.frames(12);
    c.tap(150, 400);
    EXPECT_EQ(c.w.sounds(), (Sounds{"Flower_Touch"}));
    EXPECT_EQ(flower->currentFrame(), 9);
    flower->gotoAndPlay("Grow");
    c.w.frames(1);
    EXPECT_EQ(c.w.sounds(), (Sounds{"Flower_Grow"}));
    // 11 + 40 is past 44, so the flower is fully open and at rest when it is tapped.
    c.w.frames(40);
    c.tap(150, 400);
    EXPECT_EQ(c.w.sounds(), (Sounds{"Flower_Touch", "Flower_Shrink"}));
    EXPECT_EQ(flower->currentLabel(), "Shrink");
    // Shrinking from 45 to 60 and going by frame 1 to 9 takes 24 frames at most, so 30 are enough
    // to see it closed and still.
    c.w.frames(30);
    EXPECT_EQ(flower->currentFrame(), 9);
    EXPECT_FALSE(flower->isPlaying());
}

TEST(Fruits, AnEatenFruitIsSilentAndGrowsBackAtHalfSizeOnItsOwnWrapperAfterTenSeconds) {
    Country c;
    auto* fruitB = c.scene->clip("Fruit_2")->clip("Fruit");
    c.w.frames(2);
    c.tap(750, 400);
    EXPECT_EQ(c.w.sounds(), (Sounds{"Fruit_Touch"}));
    // Three bites: rest on 3 and 5, then eaten on 7.
    for (int rest : {3, 5, 7}) {
        // The test plays the part of the eater: each play() runs two frames to the next rest, 1 to
        // 3, 3 to 5 and 5 to 7.
        fruitB->play();
        c.w.frames(2);
        EXPECT_EQ(fruitB->currentFrame(), rest);
        EXPECT_FALSE(fruitB->isPlaying());
    }
    c.tap(750, 400);
    EXPECT_TRUE(c.w.sounds().empty());
    // Ten seconds are 300 frames. After 299 the fruit is still eaten and its wrapper still at full
    // size.
    c.w.frames(10 * 30 - 1);
    EXPECT_EQ(fruitB->currentFrame(), 7);
    EXPECT_EQ(c.scene->clip("Fruit_2")->scaleX(), 1.0);
    // The first of these frames completes the ten seconds, and the second gives the fruit time to
    // be on frame 8.
    c.w.frames(2);
    // Fruit_B_Anim resizes Fruit_2, whatever else is around.
    EXPECT_EQ(c.scene->clip("Fruit_2")->scaleX(), 0.5);
    EXPECT_EQ(c.scene->clip("Fruit_1")->scaleX(), 1.0);
    EXPECT_EQ(fruitB->currentFrame(), 8);
    EXPECT_EQ(c.w.sounds(), (Sounds{"Fruit_Grow"}));
    // From 8 to 12 and round to 1 takes five frames; the sixth shows that the fruit rests there,
    // ready to be touched again.
    c.w.frames(6);
    EXPECT_EQ(fruitB->currentFrame(), 1);
    EXPECT_FALSE(fruitB->isPlaying());
    c.tap(750, 400);
    EXPECT_EQ(c.w.sounds(), (Sounds{"Fruit_Touch"}));
}

}  // namespace
