// Characters: drag, drop resolution, boarding, and the timeline runs with the idle timer.
#include <gtest/gtest.h>

#include "characters/MecaDropable.h"
#include "characters/Perso.h"
#include "world.h"

using romp::MecaDropable;
using romp::Perso;
using romp::testing::square;
using romp::testing::World;
using Sounds = std::vector<std::string>;

namespace {

// Rides on a row at y = 100 (x = 100, 250, 400, ...), characters on a row at y = 600.
std::string scene(const std::vector<std::pair<std::string, std::string>>& things) {
    // Every ride carries a copy of each character, and hideCopies and the boarding checks look
    // these copies up by character name.
    const std::string copies = romp::testing::characterCopies(40, 40);
    std::string layers;
    int x = 100;
    for (auto& [instance, symbol] : things) {
        layers += R"({"instance":")" + instance + R"(","symbol":")" + symbol + R"(","keys":[{"x":)" +
                  std::to_string(x) + R"(,"y":100}]},)";
        x += 150;
    }
    // Each piece so far ends in a comma, so the characters' row goes last and a single pop_back
    // leaves a valid list, even when there are no things.
    layers += romp::testing::characterRow(100, 150, 600);
    layers.pop_back();
    return "{" + romp::testing::characterSymbols() + R"("Copy":{"frames":1,"layers":[)" + square() + R"(]},
      "Ride":{"frames":60,"class":"MecaDropable","labels":{"OFF":1,"ON":2,"Touch":30},"layers":[)" + square("art", 60) + copies + R"(]},
      "Plain":{"frames":1,"layers":[)" + square() + R"(]},
      "Ripe":{"frames":10,"labels":{"ON":1,"OFF":5},"layers":[)" + square("art", 10) + R"(]},
      "FruitHolder":{"frames":1,"layers":[{"instance":"Fruit","symbol":"Ripe"}]},
      "Scene":{"frames":1,"layers":[)" + layers + "]}}";
}

// The scenes hide every copy at their start; the fixture does it here.
void hideCopies(World& w) {
    // Only the rides hold copies, so the cast skips plain things and the characters themselves.
    // The copies are looked up without a null check: a ride symbol that lacks one of the names
    // would crash here.
    for (int i = 0; i < w.scene->numChildren(); ++i)
        if (auto* r = dynamic_cast<MecaDropable*>(w.scene->getChildAt(i)))
            for (const char* n : romp::kCharacterNames) r->getChildByName(n)->setVisible(false);
}

// Drags a character from its place to (x, y) with touch point `id` and releases it there.
void dragTo(World& w, const std::string& who, double x, double y, int id = 0) {
    // The drag starts from wherever the character stands now, so a second drag of the same one
    // works after it has landed elsewhere. A frame runs after the press and after the move but
    // none after the release: callers see the state that the drop itself left.
    auto* p = w.get<Perso>(who);
    plat::Point from = p->localToGlobal({0, 0});
    w.stage->touchBegin(id, from.x, from.y);
    w.frames(1);
    w.stage->touchMove(id, x, y);
    w.frames(1);
    w.stage->touchEnd(id, x, y);
}

TEST(Perso, ATouchBringsItToTheFrontAndDragsIt) {
    World w(scene({}));
    auto* lapin = w.get<Perso>("Lapin");
    // Lapin is third in the row: 100 + 2 * 150 = 400.
    w.stage->touchBegin(0, 400, 600);
    EXPECT_EQ(w.scene->getChildIndex(lapin), w.scene->numChildren() - 1);
    EXPECT_EQ(lapin->currentLabel(), "Draging");
    EXPECT_TRUE(lapin->isPlaying());
    EXPECT_EQ((Sounds{"Perso_Drag"}), w.sounds());
    w.stage->touchMove(0, 700, 300);
    EXPECT_EQ(lapin->x(), 700);
    EXPECT_EQ(lapin->y(), 300);
    // The dragged run loops.
    w.frames(40);
    EXPECT_EQ(lapin->currentLabel(), "Draging");
}

TEST(Perso, ReleaseOverAnEmptyRideBoardsIt) {
    World w(scene({{"Balancoire", "Ride"}, {"Bush_1", "Ride"}, {"Wagon1", "Ride"}}));
    hideCopies(w);
    struct Case {
        const char* ride;
        double x;
        const char* sound;
        bool animated;
    } cases[] = {{"Balancoire", 100, "Wood_Drop", true}, {"Bush_1", 250, "Bush", true}, {"Wagon1", 400, "Train_Under_Bridge", false}};
    // A different character for each ride, because one that has boarded is hidden and moved to (0,
    // 0).
    const char* who[] = {"Lapin", "Mirou", "Renard"};
    int i = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.ride);
        auto* r = w.get<MecaDropable>(c.ride);
        auto* p = w.get<Perso>(who[i++]);
        // Reading the sounds also empties the list, so this drops what earlier cases played.
        w.sounds();
        dragTo(w, p->name, c.x, 100);
        EXPECT_FALSE(p->visible());
        EXPECT_EQ(p->currentLabel(), "NoVisible");
        EXPECT_FALSE(p->isPlaying());
        // The character itself is put away at the origin, and from here on its copy inside the
        // ride stands for it.
        EXPECT_EQ(p->x(), 0);
        EXPECT_EQ(p->y(), 0);
        EXPECT_FALSE(r->IsEmpty);
        EXPECT_TRUE(r->getChildByName(p->name)->visible());
        // The ride's flag is named after its passenger, such as LapinInside.
        EXPECT_EQ(r->field(p->name + "Inside"), plat::Value(true));
        EXPECT_EQ((Sounds{"Perso_Drag", c.sound}), w.sounds());
        if (c.animated) {
            // Exactly 2 can be expected because no frame has run since the release.
            EXPECT_EQ(r->currentFrame(), 2);  // "ON"
            EXPECT_TRUE(r->isPlaying());
        }
    }
}

TEST(Perso, ReleaseOverAnythingElseLandsIt) {
    World w(scene({{"Balancoire", "Ride"}, {"Thing", "Plain"}}));
    hideCopies(w);
    auto* swing = w.get<MecaDropable>("Balancoire");
    // Cochon boards by a direct call, with no drag, so that the swing is occupied before the first
    // case.
    w.get<Perso>("Cochon")->TestPerso(*swing);
    // Stopped far from "ON", so that a restart shows both in the frame and in the playing state.
    swing->gotoAndStop(40);
    struct Case {
        const char* what;
        double x, y;
    } cases[] = {{"an occupied ride, beside its passenger", 70, 70}, {"a clip that is no ride", 250, 100},
                 {"another character", 550, 600}, {"nothing at all", 900, 400}};
    // Lapin is dragged in every case, each time from where the previous one left it.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* lapin = w.get<Perso>("Lapin");
        w.sounds();
        dragTo(w, "Lapin", c.x, c.y);
        EXPECT_TRUE(lapin->visible());
        EXPECT_EQ(lapin->currentLabel(), "Dropped");
        EXPECT_EQ(lapin->x(), c.x);
        EXPECT_EQ((Sounds{"Perso_Drag", "Perso_Drop"}), w.sounds());
        if (c.x == 70) {
            // An occupied animated ride restarts its occupied run.
            EXPECT_EQ(swing->currentFrame(), 2);
            EXPECT_TRUE(swing->isPlaying());
        }
        // The landing run is over within 13 frames, which also puts Lapin back at rest for the
        // next case.
        w.frames(13);
        EXPECT_EQ(lapin->currentLabel(), "Normal");
    }
}

TEST(Perso, BoardingStartsAStoppedRideUnlessBlocked) {
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "blocked" : "stopped");
        World w(scene({{"Car_A", "Ride"}}));
        hideCopies(w);
        auto* car = w.get<MecaDropable>("Car_A");
        car->stop();
        car->isMoving = false;
        car->isBlocked = blocked;
        dragTo(w, "Ecureuil", 100, 100);
        EXPECT_EQ(car->isPlaying(), !blocked);
        EXPECT_EQ(car->isMoving, !blocked);
        // A block holds back only the motion: the passenger is taken aboard either way.
        EXPECT_TRUE(car->EcureuilInside);
    }
}

TEST(Perso, TheSeesawMovesOnceBothHalvesAreTaken) {
    World w(scene({{"TapeCul_A", "Ride"}, {"TapeCul_B", "Ride"}}));
    hideCopies(w);
    auto* a = w.get<MecaDropable>("TapeCul_A");
    auto* b = w.get<MecaDropable>("TapeCul_B");
    // Both halves are stopped first, so that one playing later can only have been started by a
    // boarding.
    a->stop(), b->stop();
    dragTo(w, "Mirou", 250, 100);  // the second half first
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    // The second passenger must start both halves, not just the one it lands on.
    dragTo(w, "Lapin", 100, 100);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
}

TEST(Perso, AFruitReactsAndOnlyRipeOverlappingFruitsPlay) {
    World w(scene({{"Fruit_1", "FruitHolder"}, {"Fruit_2", "FruitHolder"}}));
    auto* ripe = w.get("Fruit_1")->clip("Fruit");
    auto* far = w.get("Fruit_2")->clip("Fruit");
    // Both rest on the first frame of "ON", the ripe state, so only a bite can set them playing.
    ripe->gotoAndStop("ON");
    far->gotoAndStop("ON");
    // Queued before the drop so that the random choice of bite sound is fixed.
    plat::rng().queue(0.5);
    dragTo(w, "Renard", 100, 100);
    auto* renard = w.get<Perso>("Renard");
    EXPECT_EQ(renard->currentLabel(), "Normal");
    // Fruit_2 is here the name of a sound, not the tree of that name, which is out of reach at x =
    // 250.
    EXPECT_EQ((Sounds{"Perso_Drag", "Fruit_2"}), w.sounds());
    EXPECT_TRUE(ripe->isPlaying());
    EXPECT_FALSE(far->isPlaying());
}

TEST(Perso, AFruitTreeStillBehindItsBlockIsNotBitten) {
    World w(scene({{"Fruit_1", "FruitHolder"}, {"Fruit_2", "FruitHolder"}}));
    auto* shown = w.get("Fruit_1")->clip("Fruit");
    auto* hidden = w.get("Fruit_2")->clip("Fruit");
    shown->gotoAndStop("ON");
    hidden->gotoAndStop("ON");
    // the hidden tree stands where the shown one is, as behind a block in front of it
    w.get("Fruit_2")->setX(100);
    // With both trees at x = 100, visibility is all that tells them apart.
    w.get("Fruit_2")->setVisible(false);
    plat::rng().queue(0.5);
    dragTo(w, "Renard", 100, 100);
    EXPECT_TRUE(shown->isPlaying());
    EXPECT_FALSE(hidden->isPlaying());
}

TEST(Perso, TheSeaMakesItSwim) {
    // The symbol is the same as that of the plain clip on which a character merely lands, so the
    // instance name is what makes this the sea.
    World w(scene({{"Sea", "Plain"}}));
    dragTo(w, "Cochon", 100, 100);
    auto* c = w.get<Perso>("Cochon");
    EXPECT_EQ(c->currentLabel(), "Swimming");
    EXPECT_EQ((Sounds{"Perso_Drag", "Perso_Drop"}), w.sounds());
    // A splash on frame 99 of every pass.
    w.frames(57 * 2);
    // The 114 frames make two passes of 57, with one splash in each.
    EXPECT_EQ((Sounds{"Water_Splash_1", "Water_Splash_1"}), w.sounds());
}

TEST(Perso, UntouchedCharactersFidgetByTheirOwnClocks) {
    World w(scene({}));
    std::map<std::string, std::vector<long>> fidgets;
    // 30 * 32 = 960 frames, or 32 seconds at 30 frames a second. Frame 20 serves as the mark of a
    // fidget, being passed once in each.
    for (long f = 1; f <= 30 * 32; ++f) {
        w.frames(1);
        for (const char* n : romp::kCharacterNames)
            if (w.get<Perso>(n)->currentFrame() == 20) fidgets[n].push_back(f);
    }
    // The waits are 15, 17, 19, 21 and 23 seconds: 15 * 30 = 450 for Cochon, 23 * 30 = 690 for
    // Renard. Cochon's clock starts again after its fidget, hence 916 = 450 + 16 + 450. The next
    // shortest wait, 510, would need at least 1020 frames for a second fidget, beyond the 960 run
    // here.
    EXPECT_EQ(fidgets["Cochon"], (std::vector<long>{450, 916}));
    EXPECT_EQ(fidgets["Ecureuil"], (std::vector<long>{510}));
    EXPECT_EQ(fidgets["Lapin"], (std::vector<long>{570}));
    EXPECT_EQ(fidgets["Mirou"], (std::vector<long>{630}));
    EXPECT_EQ(fidgets["Renard"], (std::vector<long>{690}));
}

TEST(Perso, ADraggedCharacterDoesNotFidgetOnItsOldTimer) {
    World w(scene({}));
    w.frames(30 * 10);
    dragTo(w, "Cochon", 900, 400);  // lands at ten seconds, rests again 13 frames later
    std::vector<long> at;
    // Counting starts after the drag, and 900 frames leave room for the landing and a full wait of
    // 450.
    for (long f = 1; f <= 30 * 30; ++f) {
        w.frames(1);
        if (w.get<Perso>("Cochon")->currentFrame() == 20) at.push_back(f);
    }
    // Not at 15 s on the old timer: 15 s after coming to rest.
    ASSERT_FALSE(at.empty());
    // Adding the 300 frames before the drag gives the time since the start. The old timer would
    // give about 450 and fail; a wait begun at rest gives about 300 + 13 + 450 = 763. The 30 spare
    // frames absorb the few that the drag takes.
    EXPECT_GT(at[0] + 300, 450 + 30);
}

TEST(Perso, LoopingRunsRepeatTheirSounds) {
    struct Case {
        const char* who;
        const char* label;
        int frames;
        Sounds sounds;
    } cases[] = {
        {"Lapin", "Wet", 28 * 2, {"Water_Splash_Puddle", "Water_Splash_Puddle"}},
        {"Renard", "Sleeping", 68, {"Perso_Sleep_5", "Perso_Sleep_5"}},
        {"Mirou", "Sleeping", 78, {"Perso_Sleep_4", "Perso_Sleep_4"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " " + c.label);
        // A new world for each case, so the list holds only this run's sounds.
        World w(scene({}));
        w.get<Perso>(c.who)->gotoAndPlay(c.label);
        w.frames(c.frames);
        EXPECT_EQ(w.sounds(), c.sounds);
        // Still on the same label after two sounds: the run has looped and not fallen back to
        // rest.
        EXPECT_EQ(w.get<Perso>(c.who)->currentLabel(), c.label);
    }
}

}  // namespace
