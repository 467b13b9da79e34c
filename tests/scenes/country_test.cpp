// The countryside's own machinery: its arrival state, the table, and the factory with its
// screws, gears and chimneys.
#include <gtest/gtest.h>

#include "characters/MecaDropable.h"
#include "props/Effects.h"
#include "scenes/ACT4.h"
#include "scenes/Factory.h"
#include "world.h"

using romp::testing::layer;
using romp::testing::square;
using romp::testing::World;
using Sounds = std::vector<std::string>;

namespace {

// Screws 150 px apart from (400, 200), the building at (100, 200), free gears along y 600.
std::string country() {
    std::string screws, factory;
    // Screw n is placed relative to the factory clip, which itself sits at (400, 200). Screw 2 is
    // therefore at 400 + 150 = 550 and screw 3 at 700, the positions that the gears are dropped on
    // in the tests. Each screw holds its own mounted gear, named Gear1 to Gear3 like the free ones
    // in the scene.
    for (int n = 1; n <= 3; ++n) {
        std::string id = std::to_string(n);
        screws += R"("Screw)" + id + R"(":{"frames":1,"layers":[)" + square() + R"(,{"instance":"Gear)" + id +
                  R"(","symbol":"Mounted"}]},)";
        factory += layer("Vis" + id, "Screw" + id, 150 * (n - 1), 0);
    }
    factory.pop_back();
    return "{" + screws + R"(
      "Mounted":{"frames":20,"layers":[)" + square("art", 20) + R"(]},
      "Building":{"frames":30,"layers":[)" + square("art", 30) + R"(]},
      "FX_Bubble":{"frames":60},
      "Factory_FX_Chimney":{"frames":10,"labels":{"OFF":1,"ON":5}},
      "FactoryW":{"frames":1,"class":"Factory","layers":[)" + layer("Factory", "Building", -300, 0) +
           layer("Chimney1", "Factory_FX_Chimney", -320, -80) + layer("Chimney2", "Factory_FX_Chimney", -280, -80) + factory + R"(]},
      "FreeGear":{"frames":20,"class":"MecaGear","labels":{"Draging":1,"Dropped":10},"layers":[)" + square("art", 20) + R"(]},
      "Copy":{"frames":10},
      "Chair":{"frames":10,"class":"MecaDropable","layers":[)" + square("art", 10) + romp::testing::characterCopies() + R"(]},
      "TableW":{"frames":3,"class":"Table","labels":{"OFF":2,"ON":3},"layers":[)" + square("art", 3) + R"(]},
      "ACT4":{"frames":1,"layers":[)" + layer("Factory", "FactoryW", 400, 200) + layer("Chaise1", "Chair", 100, 400) +
           layer("Chaise2", "Chair", 300, 400) + layer("Table", "TableW", 200, 400) + layer("Gear1", "FreeGear", 100, 600) +
           layer("Gear2", "FreeGear", 300, 600) + layer("Gear3", "FreeGear", 500, 600) + R"({"picture":"sq","keys":[{"x":-500}]}]}})";
}

struct Country {
    // Members are initialised in the order they are declared, so the world has to come before
    // `factory`, which looks itself up in it.
    World w{country(), "ACT4"};
    romp::Factory* factory = w.get<romp::Factory>("Factory");
    // The mounted gear and the free gear share a name but are two clips: this one belongs to a
    // screw inside the factory, while free() finds the one lying in the scene. Fitting a gear
    // shows the first and hides the second.
    plat::Clip* mounted(int n) { return factory->mountedGear("Gear" + std::to_string(n)); }
    plat::Clip* free(int n) { return w.get("Gear" + std::to_string(n)); }
    plat::Clip* chimney(int n) { return factory->clip("Chimney" + std::to_string(n)); }
    // Carries a gear by one finger from (x0, y0) and lets it go at (x1, y1).
    void carry(double x0, double y0, double x1, double y1) {
        w.stage->touchBegin(0, x0, y0);
        w.stage->touchMove(0, x1, y1);
        w.stage->touchEnd(0, x1, y1);
    }
    // Takes gear n from its starting place to its own screw; gear 2 goes from (300, 600) to (550,
    // 200). It works only while the gear still lies where it started. A gear moved before needs
    // carry() from its present position.
    void fit(int n) { carry(100 + 200 * (n - 1), 600, 400 + 150 * (n - 1), 200); }
    // True only when the building turns, all three mounted gears are both shown and turning, and
    // both chimneys are on their "ON" label. Since the label is read directly, call it before
    // further frames carry the chimneys on.
    bool working() {
        bool all = factory->clip("Factory")->isPlaying();
        for (int n = 1; n <= 3; ++n) all = all && mounted(n)->visible() && mounted(n)->isPlaying();
        return all && chimney(1)->currentLabel() == "ON" && chimney(2)->currentLabel() == "ON";
    }
};

TEST(Countryside, ArrivesWithGear3MountedAndTheFactoryIdle) {
    Country c;
    c.w.frames(5);
    EXPECT_FALSE(c.mounted(1)->visible());
    EXPECT_FALSE(c.mounted(2)->visible());
    EXPECT_TRUE(c.mounted(3)->visible());
    EXPECT_TRUE(c.free(1)->visible() && c.free(2)->visible());
    EXPECT_FALSE(c.free(3)->visible());
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(c.mounted(n)->isPlaying());
    EXPECT_FALSE(c.factory->clip("Factory")->isPlaying());
    // Frame 4 is the last one before "ON" at frame 5, so an idle chimney comes to rest at the end
    // of its "OFF" stretch and not on the label's first frame.
    EXPECT_EQ(c.chimney(1)->currentFrame(), 4);
    for (const char* chair : {"Chaise1", "Chaise2"})
        for (const char* who : romp::kCharacterNames) EXPECT_FALSE(c.w.get(chair)->getChildByName(who)->visible());
    auto* scene = dynamic_cast<romp::ACT4*>(c.w.scene);
    ASSERT_NE(scene, nullptr);
    // The two chairs account for both entries: the free gears and the table are not listed.
    EXPECT_EQ(scene->listeMeca.size(), 2u);
    EXPECT_TRUE(scene->CrossingTopOpen);
    EXPECT_FALSE(scene->CrossingBottomOpen);
}

TEST(Countryside, TheTableIsSetExactlyWhileBothChairsAreTaken) {
    Country c;
    auto* c1 = c.w.get<romp::MecaDropable>("Chaise1");
    auto* c2 = c.w.get<romp::MecaDropable>("Chaise2");
    auto* table = c.w.get("Table");
    struct Case {
        bool one, two;
        const char* look;
    };
    // The cases run on one world in this order, so the table is seen being set and also cleared
    // again when chair 1 is left. `one` and `two` mean taken, hence the negation for IsEmpty. The
    // last case leaves the table on "OFF", which the touch below must not change.
    for (Case k : {Case{false, false, "OFF"}, Case{true, false, "OFF"}, Case{true, true, "ON"}, Case{false, true, "OFF"}}) {
        c1->IsEmpty = !k.one;
        c2->IsEmpty = !k.two;
        c.w.frames(1);
        EXPECT_EQ(table->currentLabel(), k.look) << k.one << k.two;
        EXPECT_FALSE(table->isPlaying());
    }
    // Its own touch only sounds.
    c.w.stage->touchBegin(0, 200, 400);
    EXPECT_EQ(c.w.sounds(), (Sounds{"Bongos_2"}));
    EXPECT_EQ(table->currentLabel(), "OFF");
}

TEST(Factory, GearsFitOnlyTheirOwnScrewAndTheSecondFittingInEitherOrderStartsIt) {
    for (int first : {1, 2}) {
        SCOPED_TRACE(first);
        Country c;
        int second = 3 - first;
        // Gear `first` dropped on the other free screw stays where it was let go.
        double wrongX = 400 + 150 * (second - 1);
        c.carry(100 + 200 * (first - 1), 600, wrongX, 200);
        EXPECT_EQ(c.w.sounds(), (Sounds{"Gear_Drag", "Gear_Drop"}));
        EXPECT_TRUE(c.free(first)->visible());
        EXPECT_EQ(c.free(first)->x(), wrongX);
        EXPECT_EQ(c.free(first)->currentLabel(), "Dropped");
        EXPECT_FALSE(c.mounted(second)->visible());
        // On its own screw it mounts; the factory waits for the last gear.
        c.carry(wrongX, 200, 400 + 150 * (first - 1), 200);
        EXPECT_TRUE(c.mounted(first)->visible());
        EXPECT_FALSE(c.free(first)->visible());
        EXPECT_FALSE(c.working());
        // Empties the record of the two carries above, so that the next check sees only the sounds
        // of the second fitting.
        c.w.sounds();
        c.fit(second);
        EXPECT_EQ(c.w.sounds(), (Sounds{"Gear_Drag", "Gear_Drop", "Factory_On"}));
        EXPECT_TRUE(c.working());
    }
}

TEST(Factory, AGearOnAnOccupiedScrewLiesThereAndTakingOneOffStopsEverythingIntoTheFinger) {
    Country c;
    c.carry(100, 600, 700, 200);  // gear 1 onto screw 3, which holds gear 3
    EXPECT_TRUE(c.free(1)->visible());
    c.fit(2);
    // Gear 1 lies over mounted gear 3 at the same point, and this touch must take the free one.
    // Had gear 3 come off instead, working() would fail below, as it needs all three mounted.
    c.carry(700, 200, 400, 200);
    ASSERT_TRUE(c.working());
    c.w.sounds();
    // Gear 3 off the working factory: all stops; the free gear is under the finger and follows it.
    c.w.stage->touchBegin(3, 700, 200);
    EXPECT_EQ(c.w.sounds(), (Sounds{"Gear_Drag", "House_B"}));
    EXPECT_FALSE(c.mounted(3)->visible());
    // Gears 1 and 2 stay mounted and merely stop. Only gear 3 leaves its screw.
    for (int n = 1; n <= 2; ++n) EXPECT_FALSE(c.mounted(n)->isPlaying());
    EXPECT_FALSE(c.factory->clip("Factory")->isPlaying());
    EXPECT_EQ(c.chimney(1)->currentLabel(), "OFF");
    EXPECT_TRUE(c.free(3)->visible());
    EXPECT_EQ(c.free(3)->x(), 700);
    EXPECT_EQ(c.free(3)->currentLabel(), "Draging");
    c.w.stage->touchMove(3, 760, 320);
    EXPECT_EQ(c.free(3)->x(), 760);
    // Back on its screw, it starts the factory again.
    c.w.stage->touchMove(3, 700, 200);
    c.w.stage->touchEnd(3, 700, 200);
    EXPECT_TRUE(c.working());
    // A touch on the building or a screw only knocks.
    c.w.sounds();
    c.w.stage->touchBegin(4, 100, 200);
    EXPECT_EQ(c.w.sounds(), (Sounds{"House_B"}));
}

TEST(Factory, AWorkingChimneyReleasesABubbleOnADrawOfOneOnItsSpawnFrame) {
    Country c;
    auto* ch = c.chimney(1);
    for (double draw : {0.05, 0.15, 0.95}) {
        size_t before = ch->numChildren();
        plat::rng().queue(draw);
        if (draw == 0.15) plat::rng().queue(0.5), plat::rng().queue(0.5);  // its scale and rotation
        ch->gotoAndPlay("ON");
        c.w.frames(1);
        EXPECT_EQ(ch->numChildren() - before, draw == 0.15 ? 1u : 0u) << draw;
    }
    auto* bubble = ch->getChildAt(ch->numChildren() - 1);
    EXPECT_EQ(bubble->scaleX(), 1.0);
    // The chimney keeps its latest bubble and that bubble's scale.
    auto* chimney = dynamic_cast<romp::Factory_FX_Chimney*>(ch);
    ASSERT_NE(chimney, nullptr);
    EXPECT_EQ(chimney->Bubble_FX.lock().get(), bubble);
    EXPECT_EQ(chimney->LeScale, 1.0);
    EXPECT_EQ(bubble->x(), 0);
    EXPECT_TRUE(ch->touchable);
    // Working, it smokes on frames 5 to 9 again and again.
    ch->gotoAndPlay("ON");
    c.w.frames(4);
    EXPECT_EQ(ch->currentFrame(), 9);
    c.w.frames(1);
    EXPECT_EQ(ch->currentFrame(), 5);
    // Sent off, it plays on to its rest.
    ch->gotoAndPlay("OFF");
    c.w.frames(6);
    EXPECT_EQ(ch->currentFrame(), 4);
    EXPECT_FALSE(ch->isPlaying());
}

}  // namespace
