// The beach's tick: copies held on their rides' frames (not the towels'), the locomotive's
// drawing, and its removal.
#include <gtest/gtest.h>

#include "scenes/ACT2.h"
#include "world.h"

using romp::testing::layer;
using romp::testing::square;
using romp::testing::World;

namespace {

// The fourteen rides share one symbol and stand 60 px apart, from Bench at x 60 to Towel3 at x
// 840. The copies have 500 frames against the rides' 420, so a copy can be held on whichever frame
// its ride shows.
std::string beach() {
    std::string layers = layer("Locomotive", "Loco") + layer("CrossingTop", "Gate");
    int x = 60;
    for (const char* r : {"Bench", "Liane_1", "Bush_1", "Bush_2", "Boat", "Bouee1", "Bouee2", "Car_B", "Plane", "Wagon1",
                          "Wagon2", "Towel1", "Towel2", "Towel3"}) {
        layers += layer(r, "Ride", x, 200);
        x += 60;
    }
    layers += layer("Plane_Helice", "Helice", 500, 100) + layer("Sea", "SeaClip", 0, 0);
    // Each layer ends with a comma; the last one would break the JSON array.
    layers.pop_back();
    return R"({"Copy":{"frames":500,"layers":[)" + square("art", 500) + R"(]},
      "Loco":{"frames":420,"class":"ACT2_Loco","layers":[{"instance":"Anim","symbol":"Drawing"}]},
      "Drawing":{"frames":420,"layers":[)" + square("art", 420) + R"(]},
      "Gate":{"frames":30,"class":"CrossingGate","labels":{"Open":1,"Closing":2,"Closed":16,"Opening":17}},
      "Ride":{"frames":420,"class":"MecaDropable","layers":[)" + square("art", 420) + romp::testing::characterCopies() + R"(]},
      "Helice":{"frames":120,"layers":[)" + square("art", 120) + R"(]},
      "SeaClip":{"frames":1,"layers":[{"instance":"Plouf","symbol":"Splash"}]},
      "Splash":{"frames":8,"labels":{"ON":5}},
      "ACT2":{"frames":1,"layers":[)" + layers + "]}}";
}

TEST(Beach, TheTickHoldsTheCopiesOfTheVineTheBushesTheCarAndTheWagonsOnly) {
    World w(beach(), "ACT2");
    auto* s = dynamic_cast<romp::ACT2*>(w.scene);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->listeMeca.size(), 14u);
    EXPECT_TRUE(s->FX_NuageColorTransform.isIdentity());
    // All the rides stop on the same frame, those that must not hold their copies included, so
    // only the tick can make the difference below.
    for (auto& weak : s->listeMeca) weak.lock()->gotoAndStop(17);
    // Not 17, so the drawing is seen to follow the locomotive and not a ride.
    w.scene->clip("Locomotive")->gotoAndStop(33);
    w.frames(1);
    EXPECT_EQ(w.scene->clip("Locomotive")->clip("Anim")->currentFrame(), 33);
    for (const char* r : {"Liane_1", "Bush_1", "Bush_2", "Car_B", "Wagon1", "Wagon2"})
        for (const char* c : romp::kCharacterNames) EXPECT_EQ(w.get(r)->clip(c)->currentFrame(), 17) << r << "/" << c;
    for (const char* r : {"Bench", "Boat", "Bouee1", "Towel1", "Towel3", "Plane"})
        EXPECT_TRUE(w.get(r)->clip("Lapin")->isPlaying()) << r << " lets its copies run";
    // Removed, the tick no longer runs.
    s->invoke("ACT2_Remove");
    // The last tick left the copy stopped on 17; one more would take it to 40.
    w.get("Wagon1")->gotoAndStop(40);
    w.frames(1);
    EXPECT_EQ(w.get("Wagon1")->clip("Lapin")->currentFrame(), 17);
}

TEST(Beach, DraggedByItsPropellerThePlaneComesToTheFrontUnderItsPropeller) {
    World w(beach(), "ACT2");
    plat::TouchEvent e;
    e.touchPointID = 2;
    // Sent straight to the propeller, so neither position nor hit testing plays a part.
    w.get("Plane_Helice")->dispatch(e);
    // The last child is drawn in front. Wagons and towels lie between the two in the fixture, so
    // being neighbours here takes a move.
    const int n = w.scene->numChildren();
    EXPECT_EQ(w.scene->getChildAt(n - 1)->name, "Plane_Helice");
    EXPECT_EQ(w.scene->getChildAt(n - 2)->name, "Plane");
    EXPECT_EQ(w.sounds(), (std::vector<std::string>{"Plane_Drag"}));
}

}  // namespace
