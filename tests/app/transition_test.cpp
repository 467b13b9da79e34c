// The transition's covering moment: the tear-down of the scene being left, by label.
#include <gtest/gtest.h>

#include "app/MainTimeline.h"
#include "scenes/ACT1.h"
#include "scenes/ACT2.h"
#include "world.h"

using romp::testing::layer;
using romp::testing::square;
using romp::testing::World;

namespace {

std::string mainLibrary() {
    std::string chars = romp::testing::characterRow(0, 0, 0);
    std::string act1 = chars;
    for (const char* n : {"Locomotive", "Car_A", "Balancoire", "Toboggan", "TapeCul_A", "Cheval", "Tourniquet",
                          "Train_Station", "Bush_1", "Bush_2", "Other"})
        act1 += layer(n, "Loop");
    for (const char* b : {"Baloon1", "Baloon2", "Baloon3", "Baloon4"}) act1 += layer(b, "Holder");
    act1.pop_back();
    std::string act2 = chars;
    for (const char* n : {"Liane_1", "Bush_1", "Bush_2", "Boat"}) act2 += layer(n, "Loop");
    act2.pop_back();
    std::string act4 = chars + layer("WindMill", "Holder") + layer("Cloud1", "CloudHolder") + layer("Cloud3", "CloudHolder");
    act4.pop_back();
    chars.pop_back();
    return "{" + romp::testing::characterSymbols() + R"(
      "Loop":{"frames":40,"labels":{"OFF":30},"layers":[)" + square("art", 40) + R"(]},
      "Holder":{"frames":1,"layers":[{"instance":"Baloon","symbol":"Loop"},{"instance":"FX","symbol":"Loop"}]},
      "CloudHolder":{"frames":1,"layers":[{"instance":"Cloud","symbol":"CloudBody"}]},
      "CloudBody":{"frames":1,"layers":[{"instance":"Drop","symbol":"Loop"},{"instance":"Anim","symbol":"BoltHolder"}]},
      "BoltHolder":{"frames":1,"layers":[{"instance":"Bolt","symbol":"Loop"}]},
      "Transition":{"frames":30},
      "ACT1":{"frames":1,"layers":[)" + act1 + R"(]},
      "ACT2":{"frames":1,"layers":[)" + act2 + R"(]},
      "ACT3":{"frames":1,"layers":[)" + chars + R"(]},
      "ACT4":{"frames":1,"layers":[)" + act4 + R"(]},
      "MainTimeline":{"frames":60,"labels":{"Title":20,"ACT1":30,"ACT2":40,"ACT3":50,"ACT4":60},"layers":[
        {"instance":"ACT1","symbol":"ACT1","from":30,"to":39},{"instance":"ACT2","symbol":"ACT2","from":40,"to":49},
        {"instance":"ACT3","symbol":"ACT3","from":50,"to":59},
        {"instance":"ACT4","symbol":"ACT4","from":60,"to":60},{"instance":"Transition","symbol":"Transition","from":20,"to":60}]}})";
}

struct Fixture {
    World w{mainLibrary(), "MainTimeline"};
    romp::MainTimeline* main = dynamic_cast<romp::MainTimeline*>(w.scene);
    // Enters a scene and returns it, kept alive past its removal.
    std::shared_ptr<plat::Clip> enter(const char* label) {
        main->gotoAndStop(label);
        return std::static_pointer_cast<plat::Clip>(main->clip(label)->shared_from_this());
    }
    void cover(const std::string& to) {
        main->SelectedLevel = to;
        main->clip("Transition")->gotoAndPlay(15);
    }
};

TEST(Transition, LeavingTheParkTearsDownEveryNameOfItsRow) {
    Fixture f;
    auto park = f.enter("ACT1");
    auto* scene = dynamic_cast<romp::ACT1*>(park.get());
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(f.w.stage->hasTick(scene, &romp::ACT1::ACT1_Update));
    // Everything the row names is running when the child leaves.
    for (const char* n : {"Locomotive", "Car_A", "Balancoire", "Toboggan", "TapeCul_A", "Cheval", "Tourniquet", "Train_Station"})
        park->clip(n)->gotoAndPlay(1);
    f.w.frames(3);
    f.cover("Title");
    EXPECT_EQ(f.main->currentLabel(), "Title");
    EXPECT_FALSE(f.w.stage->hasTick(scene, &romp::ACT1::ACT1_Update));
    for (const char* n : {"Locomotive", "Car_A", "Balancoire", "Toboggan", "TapeCul_A", "Cheval", "Tourniquet", "Train_Station"}) {
        EXPECT_FALSE(park->clip(n)->isPlaying()) << n;
        EXPECT_EQ(park->clip(n)->currentFrame(), 4) << n << " stops where it is";
    }
    for (const char* b : {"Baloon1", "Baloon2", "Baloon3", "Baloon4"}) EXPECT_FALSE(park->clip(b)->clip("Baloon")->isPlaying());
    for (const char* b : {"Bush_1", "Bush_2"}) {
        EXPECT_EQ(park->clip(b)->currentFrame(), 1) << b;
        EXPECT_FALSE(park->clip(b)->isPlaying()) << b;
    }
    EXPECT_TRUE(park->clip("Other")->isPlaying());
    for (const char* c : romp::kCharacterNames) {
        EXPECT_EQ(park->clip(c)->currentLabel(), "NoVisible") << c;
        EXPECT_FALSE(park->clip(c)->isPlaying()) << c;
    }
}

TEST(Transition, LeavingTheBeachPutsTheVineAndTheBushesBackOnTheirFirstFrame) {
    Fixture f;
    auto beach = f.enter("ACT2");
    auto* scene = dynamic_cast<romp::ACT2*>(beach.get());
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(f.w.stage->hasTick(scene, &romp::ACT2::ACT2_Update));
    f.w.frames(3);
    f.cover("Title");
    EXPECT_FALSE(f.w.stage->hasTick(scene, &romp::ACT2::ACT2_Update));
    for (const char* n : {"Liane_1", "Bush_1", "Bush_2"}) {
        EXPECT_EQ(beach->clip(n)->currentFrame(), 1) << n;
        EXPECT_FALSE(beach->clip(n)->isPlaying()) << n;
    }
    EXPECT_TRUE(beach->clip("Boat")->isPlaying()) << "the row names nothing else";
    EXPECT_EQ(beach->clip("Renard")->currentLabel(), "NoVisible");
}

TEST(Transition, LeavingTheCountrysideSendsItsEmittersOffAndSkipsWhatIsNotThere) {
    Fixture f;
    auto country = f.enter("ACT4");
    f.cover("Title");
    EXPECT_EQ(country->clip("WindMill")->clip("FX")->currentLabel(), "OFF");
    EXPECT_TRUE(country->clip("WindMill")->clip("FX")->isPlaying());
    for (const char* c : {"Cloud1", "Cloud3"}) {
        auto* body = country->clip(c)->clip("Cloud");
        EXPECT_EQ(body->clip("Drop")->currentLabel(), "OFF") << c;
        EXPECT_EQ(body->clip("Anim")->clip("Bolt")->currentLabel(), "OFF") << c;
    }
    EXPECT_EQ(country->clip("Lapin")->currentLabel(), "NoVisible");
}

TEST(Transition, GoingFromTheTitleToASceneTearsNothingDown) {
    Fixture f;
    f.main->gotoAndStop("Title");
    f.cover("ACT3");
    EXPECT_EQ(f.main->currentLabel(), "ACT3");
    auto* town = f.main->clip("ACT3");
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->clip("Mirou")->currentLabel(), "Normal");
    // And leaving the town: its characters are hidden, nothing else is asked of it.
    auto keep = std::static_pointer_cast<plat::Clip>(town->shared_from_this());
    f.cover("Title");
    EXPECT_EQ(keep->clip("Mirou")->currentLabel(), "NoVisible");
}

}  // namespace
