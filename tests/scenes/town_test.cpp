// The night town's own machinery: set-up, day and night, the railway switch and the two
// circuits, the rocket's drag and landing, its flames.
#include <gtest/gtest.h>

#include <set>

#include "characters/MecaDropable.h"
#include "characters/MecaLoco.h"
#include "scenes/ACT3.h"
#include "scenes/DayNight.h"
#include "world.h"

using romp::testing::layer;
using romp::testing::square;
using romp::testing::World;
using Sounds = std::vector<std::string>;

namespace {

// Every child the set-up and the lists name; the props' wrappers share one plain symbol
// holding all the parts the lists reach into.
std::string town() {
    // Some props borrow a symbol: the elevator is built from Car, and the houses and the rocket
    // from Ride. They need its frame count and its copies of the characters, not a drawing of
    // their own.
    std::string layers = layer("Sky", "SkyClip") + layer("Fond", "FondClip") + layer("Lune", "Moon", 900, 100) +
                         layer("Locomotive", "Loco") + layer("Locomotive_Light", "LocoLight") +
                         layer("Wagon1", "Wagon") + layer("Wagon2", "Wagon") + layer("Wagon1_Light", "Lit") +
                         layer("Wagon2_Light", "Lit") + layer("Car_C", "Car") + layer("Car_D", "Car") +
                         layer("Car_C_Light", "Lit") + layer("Car_D_Light", "Lit") +
                         layer("Elevator", "Car", 700, 300) + layer("House_1", "Ride", 100, 300) +
                         layer("House_2", "Ride", 250, 300) + layer("Aiguillage", "Switch", 400, 400) +
                         layer("Rocket_Bld", "Plain", 600, 200) + layer("Rocket_Bld_Light", "OnOff", 600, 200) +
                         layer("Rocket_Base", "Base", 300, 600) + layer("Rocket", "Ride", 300, 600) +
                         layer("Rocket_Light", "Plain", 300, 600) + layer("Light_Mini_Halo", "OnOff") +
                         layer("Circuit", "Plain");
    for (const char* g : {"CrossingTop", "CrossingMid1", "CrossingMid2", "CrossingBottom"})
        layers += layer(g, "Gate");
    // Each post is paired with a clip of the same name plus _Light, which the set-up switches
    // separately.
    for (const char* p : {"Top", "Mid1", "Mid2", "Bottom"})
        layers += layer(std::string("Crossing_Poto_") + p, "Plain") +
                  layer(std::string("Crossing_Poto_") + p + "_Light", "Plain");
    for (int i = 1; i <= 9; ++i) layers += layer("Dancefloor" + std::to_string(i), "Wrap");
    for (const char* w : {"Panneau_1", "Panneau_2", "FireWork_1", "FireWork_2", "FireWork_3", "Rainbow", "Sapin",
                          "Lamp1", "Lamp2", "Lamp3"})
        layers += layer(w, "Wrap");
    for (const char* b : {"Block_Rainbow", "Block_Sapin", "Block_Panneau_1", "Block_Panneau_2", "Block_House_1",
                          "Block_House_2", "Block_Elevator", "Block_FireWork_1", "Block_FireWork_2",
                          "Block_FireWork_3"})
        layers += layer(b, "Plain");
    layers += romp::testing::characterRow(100, 150, 700);
    layers.pop_back();
    std::string parts;
    for (const char* c : {"Dalle", "Light", "Panneau", "Fire", "Rainbow", "Arbre", "Lamp", "Halo"})
        parts += R"({"instance":")" + std::string(c) + R"(","symbol":"Plain"},)";
    parts.pop_back();
    // Locomotive, its light and the wagons share one set of labels, so a frame number means the
    // same place on the line for each. Frames 1 to 400 are common to both routes, 401 to 597 the
    // long one, and 598 to 700 the short one.
    const std::string train = R"("labels":{"Aiguillage":1,"Circuit_Maxi":401,"Circuit_Mini":598},)";
    return R"({"FX_Flame":{"frames":21},)" + romp::testing::characterSymbols() + R"(
      "Copy":{"frames":300,"layers":[)" + square("art", 300) + R"(]},
      "Plain":{"frames":1,"layers":[)" + square() + R"(]},
      "Lit":{"frames":700},
      "Wrap":{"frames":1,"layers":[)" + parts + R"(]},
      "SkyClip":{"frames":31,"class":"Sky_Anim","labels":{"Day":1,"toON":2,"toOFF":17}},
      "FondClip":{"frames":31,"class":"Fond_Anim","labels":{"Day":1,"toNight":2,"toDay":17}},
      "Moon":{"frames":42,"class":"Lune_Anim","labels":{"Night":1,"toDay":3,"Day":15,"toNight":24},"layers":[)" +
           square("art", 42) + R"(,{"instance":"Light","symbol":"Glow"}]},
      "Glow":{"frames":42,"class":"Lune_Glow","labels":{"Night":1,"toDay":3,"Day":15,"toNight":24}},
      "Loco":{"frames":700,"class":"ACT3_Loco0",)" + train + R"("layers":[)" + square("art", 700) + R"(]},
      "LocoLight":{"frames":700,"class":"ACT3_Loco_Light",)" + train + R"("layers":[]},
      "Wagon":{"frames":700,"class":"ACT3_Wagon0",)" + train + R"("layers":[)" + square("art", 700) +
           romp::testing::characterCopies() + R"(]},
      "Car":{"frames":260,"class":"MecaDropable","layers":[)" + square("art", 260) + romp::testing::characterCopies() + R"(]},
      "Ride":{"frames":40,"class":"MecaDropable","layers":[)" + square("art", 40) + romp::testing::characterCopies() + R"(]},
      "Gate":{"frames":30,"class":"CrossingGate","labels":{"Open":1,"Closing":2,"Closed":16,"Opening":17}},
      "Switch":{"frames":45,"class":"Aiguillage","labels":{"to_ON":2,"to_Normal":27},"layers":[)" + square("art", 45) + R"(]},
      "OnOff":{"frames":20,"labels":{"OFF":1,"ON":10},"layers":[)" + square("art", 20) + R"(]},
      "Base":{"frames":40,"layers":[)" + square("art", 40) + R"(]},
      "ACT3":{"frames":1,"layers":[)" + layers + "]}}";
}

struct Town {
    // w must be declared before s, whose initialiser reads the scene out of it.
    World w{town(), "ACT3"};
    romp::ACT3* s = dynamic_cast<romp::ACT3*>(w.scene);
    // The default type is enough for frames, labels and visibility. A test names the class when it
    // needs fields such as isMoving or Frame01.
    template <class T = plat::Clip>
    T* get(const std::string& n) {
        return w.get<T>(n);
    }
    plat::Clip* moon() { return get("Lune"); }
    void touchMoon() {
        plat::TouchEvent e;
        moon()->dispatch(e);
    }
    void touchSwitch() {
        plat::TouchEvent e;
        get("Aiguillage")->dispatch(e);
    }
};

TEST(Town, ArrivesByDayWithTheTrafficStandingAndEveryRideEmpty) {
    Town t;
    EXPECT_FALSE(t.s->isNight);
    EXPECT_FALSE(t.s->Aiguillage_On);
    // These lists hold weak references. The scene keeps the clips alive as long as t exists, which
    // is why the loops below can use lock() without a null test.
    EXPECT_EQ(t.s->listeMecaNuit.size(), 55u);
    EXPECT_EQ(t.s->listeMecaLight.size(), 24u);
    for (auto& o : t.s->listeMecaLight) EXPECT_FALSE(o.lock()->visible()) << o.lock()->name;
    // No filter at all on arrival. After a first night the same clips carry dayFilter() instead,
    // as the next test shows, so an empty list means that no change has happened yet.
    for (auto& o : t.s->listeMecaNuit) EXPECT_TRUE(o.lock()->filters().empty()) << o.lock()->name;
    // The train stands strung out on frames 60, 30 and 1, and the lights share their owners'
    // frames, so they are in place when night makes them visible.
    for (auto [n, f] : {std::pair{"Locomotive", 60}, {"Locomotive_Light", 60}, {"Wagon1", 30}, {"Wagon1_Light", 30},
                        {"Wagon2", 1}, {"Wagon2_Light", 1}, {"Car_C", 90}, {"Car_D", 90}, {"Car_C_Light", 90},
                        {"Car_D_Light", 90}, {"Elevator", 50}, {"Aiguillage", 1}}) {
        EXPECT_EQ(t.get(n)->currentFrame(), f) << n;
        EXPECT_FALSE(t.get(n)->isPlaying()) << n;
    }
    EXPECT_FALSE(t.get<romp::MecaLoco>("Locomotive")->isMoving);
    EXPECT_FALSE(t.get<romp::MecaDropable>("Elevator")->isMoving);
    auto* c = t.get<romp::MecaDropable>("Car_C");
    auto* d = t.get<romp::MecaDropable>("Car_D");
    // Frame01 is where each car waits for the middle crossing, 105 for Car_C and 200 for Car_D,
    // the same stops that the crossing tests use.
    EXPECT_EQ(std::pair(c->Frame01, c->Frame02), std::pair(105, 185));
    EXPECT_EQ(std::pair(d->Frame01, d->Frame02), std::pair(200, 105));
    EXPECT_TRUE(t.s->CrossingTopOpen && t.s->CrossingMidOpen && t.s->CrossingBottomOpen);
    for (const char* g : {"CrossingTop", "CrossingMid1", "CrossingMid2", "CrossingBottom"})
        EXPECT_EQ(t.get(g)->currentLabel(), "Open");
    for (const char* p : {"Top", "Mid1", "Mid2", "Bottom"})
        EXPECT_FALSE(t.get(std::string("Crossing_Poto_") + p + "_Light")->visible());
    // Two wagons, two cars, the elevator, two houses and the rocket make eight. Each holds a copy
    // of every character, hidden until that character rides.
    EXPECT_EQ(t.s->listeMeca.size(), 8u);
    for (auto& weak : t.s->listeMeca)
        for (const char* n : romp::kCharacterNames) EXPECT_FALSE(weak.lock()->getChildByName(n)->visible());
    EXPECT_EQ(t.get("Light_Mini_Halo")->currentLabel(), "OFF");
    // The moon plays from "Day" to its day rest.
    t.w.frames(10);
    EXPECT_EQ(t.moon()->currentFrame(), 23);
    EXPECT_FALSE(t.moon()->isPlaying());
}

TEST(Town, TheMoonBringsTheNightAndTheDayBack) {
    Town t;
    t.w.frames(10);
    // Lapin is aboard a ride: invisible, he neither sleeps nor wakes.
    t.get("Lapin")->gotoAndStop("NoVisible");
    // Label and visibility are both set, as for a character on a ride. Sleeping depends on
    // visibility, and the label is checked again at daybreak to show that it was left alone.
    t.get("Lapin")->setVisible(false);
    t.w.sounds();
    // The touch sends the moon from 23 to 24. Six frames bring it to 30, where a second touch puts
    // it back on 24, and seven more reach 31.
    t.touchMoon();
    t.w.frames(6);  // frame 30
    t.touchMoon();  // early in the change: restarts it
    EXPECT_EQ(t.moon()->currentFrame(), 24);
    t.w.frames(7);  // frame 31
    EXPECT_TRUE(t.s->isNight);
    // Two touches were made, yet the sound is heard once, so it belongs to the frame reached and
    // not to the touch.
    EXPECT_EQ(t.w.sounds(), (Sounds{"Bongos_1"}));
    EXPECT_EQ(t.get("Sky")->currentLabel(), "toON");
    t.touchMoon();  // later: ignored
    // Had the last touch restarted the change, the moon would be on 26 here instead of 33.
    t.w.frames(2);  // frame 33: the night falls on the next
    EXPECT_EQ(t.moon()->currentFrame(), 33);
    EXPECT_TRUE(t.w.sounds().empty());
    EXPECT_TRUE(t.s->listeMecaNuit.front().lock()->filters().empty());
    // The look of the night arrives on frame 34, three frames after isNight was set. The sleep
    // sounds are 1, 2, 4 and 5; the missing 3 is Lapin's.
    t.w.frames(1);  // frame 34
    // Everyone visible falls asleep, Lapin aboard his ride does not.
    EXPECT_EQ(t.w.sounds(), (Sounds{"Perso_Sleep_1", "Perso_Sleep_2", "Perso_Sleep_4", "Perso_Sleep_5", "Lune_Night"}));
    for (auto& o : t.s->listeMecaNuit) EXPECT_EQ(o.lock()->filters(), std::vector{romp::nightFilter()});
    for (auto& o : t.s->listeMecaLight) EXPECT_TRUE(o.lock()->visible());
    EXPECT_EQ(t.get("Fond")->currentLabel(), "toNight");
    EXPECT_EQ(t.get("Mirou")->currentLabel(), "Sleeping");
    EXPECT_NE(t.get("Lapin")->currentLabel(), "Sleeping");
    // The night rest, the glow and the vehicles' lights on their owners.
    t.get("Car_C")->gotoAndPlay(120);
    // The moon has 42 frames, so from 34 it needs eight to reach the end, one to wrap to 1 and one
    // more to reach its night rest on 2. Two of the twelve are spare and prove that it stops.
    t.w.frames(12);
    EXPECT_EQ(t.moon()->currentFrame(), 2);
    EXPECT_FALSE(t.moon()->isPlaying());
    EXPECT_EQ(t.moon()->clip("Light")->currentFrame(), 2);
    EXPECT_EQ(t.get("Car_C_Light")->currentFrame(), t.get("Car_C")->currentFrame());
    EXPECT_EQ(t.get("Locomotive_Light")->currentFrame(), 60);
    // Daybreak: one sleeper woken by a drag stays as he is.
    t.get("Cochon")->gotoAndPlay("Normal");
    t.w.sounds();
    // The change to day starts on frame 3. Four frames lead to 7, the second touch goes back to 3,
    // and eight more reach 11.
    t.touchMoon();
    t.w.frames(4);  // frame 7
    t.touchMoon();  // early in the change: restarts it
    EXPECT_EQ(t.moon()->currentFrame(), 3);
    t.w.frames(8);  // frame 11
    EXPECT_TRUE(t.s->isNight);
    EXPECT_EQ(t.w.sounds(), (Sounds{"Bongos_1"}));
    t.w.frames(1);  // frame 12
    t.touchMoon();  // later: ignored
    EXPECT_EQ(t.moon()->currentFrame(), 12);
    t.w.frames(1);  // frame 13: the day breaks on the next
    EXPECT_TRUE(t.w.sounds().empty());
    t.w.frames(1);  // frame 14
    // Waking is silent; the day's own sound is the one thing heard, whereas nightfall had a sound
    // for each sleeper.
    EXPECT_EQ(t.w.sounds(), (Sounds{"Lune_Day"}));
    EXPECT_EQ(t.get("Lapin")->currentLabel(), "NoVisible");
    for (auto& o : t.s->listeMecaNuit) EXPECT_EQ(o.lock()->filters(), std::vector{romp::dayFilter()});
    for (auto& o : t.s->listeMecaLight) EXPECT_FALSE(o.lock()->visible());
    EXPECT_EQ(t.get("Mirou")->currentLabel(), "Normal");
    // isNight outlasts the look of the night. Filters and lights change on frame 14, but the flag
    // stays true until the moon has moved on, and is false by frame 22. At nightfall it was set
    // ahead of the filters, so the flag and the picture disagree for a few frames in both changes.
    EXPECT_TRUE(t.s->isNight);
    t.w.frames(8);  // frame 22
    EXPECT_FALSE(t.s->isNight);
    // By day the lights stay where they were.
    int lit = t.get("Car_C_Light")->currentFrame();
    // The lights follow their owners at night alone. Five more frames by day must leave the car's
    // light on the frame it had.
    t.w.frames(5);
    EXPECT_EQ(t.get("Car_C_Light")->currentFrame(), lit);
    EXPECT_EQ(t.moon()->currentFrame(), 23);
}

TEST(Town, TheSwitchListensOnlyAtItsRestsAndEarlyInEachChange) {
    Town t;
    auto* sw = t.get("Aiguillage");
    // The first touch moves the switch from its rest on 1 to frame 2. Five frames lead to 7, and
    // the second touch starts again from 2, with its sound.
    t.touchSwitch();
    EXPECT_EQ(t.w.sounds(), (Sounds{"Aiguillage_1"}));
    t.w.frames(5);  // frame 7
    t.touchSwitch();
    EXPECT_EQ(sw->currentFrame(), 2);
    EXPECT_EQ(t.w.sounds(), (Sounds{"Aiguillage_1"}));
    t.w.frames(8);  // frame 10: no longer listening
    t.touchSwitch();
    // Still on 10: a touch that was heard would have put the switch back on 2.
    EXPECT_EQ(sw->currentFrame(), 10);
    t.w.frames(5);  // 15
    EXPECT_FALSE(t.s->Aiguillage_On);
    t.w.frames(1);
    // The flag flips on frame 16, in the middle of the movement, which ends on 26. A train that
    // reaches the points in between already gets the new route.
    EXPECT_TRUE(t.s->Aiguillage_On);
    // Ten frames would do to get from 16 to 26; the other ten show that the switch rests there.
    t.w.frames(20);
    EXPECT_EQ(sw->currentFrame(), 26);
    t.w.sounds();
    t.touchSwitch();
    EXPECT_EQ(t.w.sounds(), (Sounds{"Aiguillage_2"}));
    t.w.frames(2);  // 29: still listening, the change back restarts
    t.touchSwitch();
    EXPECT_EQ(sw->currentFrame(), 27);
    EXPECT_EQ(t.w.sounds(), (Sounds{"Aiguillage_2"}));
    t.w.frames(6);  // 33: no longer listening
    t.touchSwitch();
    EXPECT_EQ(sw->currentFrame(), 33);
    EXPECT_TRUE(t.w.sounds().empty());
    t.w.frames(3);  // 36
    EXPECT_TRUE(t.s->Aiguillage_On);
    // Going back, the flag drops on frame 37, again before the movement has ended.
    t.w.frames(1);
    EXPECT_FALSE(t.s->Aiguillage_On);
    // Frame 37 to the end on 45 takes eight frames and the wrap to 1 one more. The remaining
    // frames show that it stops on 1 and doesn't start over.
    t.w.frames(20);
    EXPECT_EQ(sw->currentFrame(), 1);
    EXPECT_FALSE(sw->isPlaying());
}

TEST(Town, TheWagonsFollowTheLocomotivesRouteNotTheSwitch) {
    for (bool thrown : {false, true}) {
        Town t;
        t.s->Aiguillage_On = thrown;
        plat::TouchEvent e;
        t.get<romp::MecaLoco>("Locomotive")->MoveLocomotive(e);
        // The locomotive starts on 60, so 340 frames bring it to the end of the common stretch at
        // 400, where it jumps to 401 or 598 according to the switch.
        t.w.frames(340);  // the locomotive takes its route
        const char* route = thrown ? "Circuit_Mini" : "Circuit_Maxi";
        EXPECT_EQ(t.get("Locomotive")->currentLabel(), route);
        // The wagons haven't reached the points yet. If they read the switch for themselves they
        // would now leave the locomotive and take the other route.
        t.s->Aiguillage_On = !thrown;  // thrown behind the locomotive
        // Wagon1 starts on 30 and needs 370 frames to reach 400, Wagon2 starts on 1 and needs 399.
        // The total of 400 is just enough for both to have taken their route.
        t.w.frames(60);
        EXPECT_EQ(t.get("Wagon2")->currentLabel(), route);
        EXPECT_EQ(t.get("Wagon1")->currentLabel(), route);
    }
    // The long route rejoins at frame 597; the short one wraps to frame 1.
    Town t;
    // One frame leads to 597, the last of the long route, which must send the train to 1. Running
    // on would carry it into the short route's frames at 598.
    t.get("Locomotive")->gotoAndPlay(596);
    t.w.frames(1);
    EXPECT_EQ(t.get("Locomotive")->currentFrame(), 1);
}

TEST(Town, TheRocketLandsOnItsBuildingOrElsewhere) {
    Town t;
    auto* base = t.get("Rocket_Base");
    plat::TouchEvent e;
    e.touchPointID = 3;
    base->dispatch(e);
    EXPECT_EQ(t.w.sounds(), (Sounds{"Rocket_Drag"}));
    EXPECT_FALSE(base->isPlaying());
    EXPECT_EQ(t.s->getChildAt(t.s->numChildren() - 1)->name, "Rocket_Light");
    // The test moves the base itself in place of a finger, because the landing is judged by where
    // the base lies when the touch ends. (600, 200) is the building's own position.
    base->setX(600), base->setY(200);
    // The same event object is used again, so the touch that ends has the id 3 of the one that
    // began the drag.
    e.type = plat::EventType::TouchEnd;
    base->dispatch(e);
    EXPECT_EQ(t.w.sounds(), (Sounds{"Rocket_Drop", "Rocket_On"}));
    EXPECT_EQ(t.get("Rocket_Bld_Light")->currentLabel(), "ON");
    EXPECT_TRUE(base->isPlaying());
    base->setX(100), base->setY(600);
    base->dispatch(e);
    EXPECT_EQ(t.w.sounds(), (Sounds{"Rocket_Drop", "Rocket_Off"}));
    EXPECT_EQ(t.get("Rocket_Bld_Light")->currentLabel(), "OFF");
    // The base hasn't moved and was already off the building, so it plays the drop alone: on and
    // off sound when that state changes, not at each landing.
    base->dispatch(e);
    EXPECT_EQ(t.w.sounds(), (Sounds{"Rocket_Drop"}));
    // The rocket and its light ride on the base; a flame per tick under it, on top.
    t.w.frames(1);
    for (const char* n : {"Rocket", "Rocket_Light"}) {
        EXPECT_EQ(t.get(n)->x(), 100);
        EXPECT_FALSE(t.get(n)->isPlaying());
    }
    auto* flame = t.s->getChildAt(t.s->numChildren() - 1);
    EXPECT_EQ(flame->name, "");
    // The base is at x 100 and y 600, so a flame appears 8 to the left up to 7 to the right of it,
    // and 80 to 99 below.
    EXPECT_GE(flame->x(), 92);
    EXPECT_LE(flame->x(), 107);
    EXPECT_GE(flame->y(), 680);
    EXPECT_LE(flame->y(), 699);
    EXPECT_TRUE(flame->filters().empty());
    // The count leaves out the flame already burning. With one new flame a tick and 21 frames of
    // life the number levels off, and after 30 frames it is 20 or 21, depending on whether the
    // oldest has just gone.
    int before = t.s->numChildren() - 1;
    t.w.frames(30);
    // Each flame lives its 21 frames and removes itself.
    EXPECT_GE(t.s->numChildren() - before, 20);
    EXPECT_LE(t.s->numChildren() - before, 21);
}

}  // namespace
